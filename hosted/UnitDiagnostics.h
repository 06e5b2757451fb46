#pragma once
// Readable dumps of what the platform reports about a hosted audio unit: the
// engine node, its AUAudioUnit, and each bus. One formatter serves every class
// that prints them; the caller gives the header text and where lines go.
// Thread contract: the caller's thread; every value is read when its line is built.

#include "platform/audio/AUAudioUnit.h"
#include "platform/engine/AVAudioNode.h"

#include <functional>
#include <string>

struct UnitDiagnosticsOutput {
    std::string header;                              // "AudioUnitBase::nodeDiagnostics(): ---..."
    std::function<void(const std::string&)> print;   // one call per line
};

// Writes nothing for a null node.
void printNodeDiagnostics(AVAudioNode* node, const UnitDiagnosticsOutput& out);
void printUnitDiagnostics(AUAudioUnit& unit, const UnitDiagnosticsOutput& out);
void printBusDiagnostics(AUAudioUnitBus& bus, NSInteger index, const UnitDiagnosticsOutput& out);

// The value forms of the dumps, exposed for the tests.
namespace diagnosticsform {
std::string real(double value);
std::string text(const std::optional<std::string>& value);
std::string truth(bool value);
std::string structure(const AudioComponentDescription& d);
std::string pointer(const void* p);
std::string numberList(const std::vector<NSNumber>& values);
} // namespace diagnosticsform
