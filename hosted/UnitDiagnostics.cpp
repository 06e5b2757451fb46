/*
 * Turns what the platform reports about an engine node, its AUAudioUnit and each of its buses into
 * labelled lines, passing each line separately to out.print. printNodeDiagnostics frames the
 * output with the header, prints the node's name and unit, calls printUnitDiagnostics, which calls
 * printBusDiagnostics for each input and output bus, and then adds the node's timing and per-bus
 * formats and names. The diagnosticsform functions render single values; the helpers in the
 * unnamed namespace render lists, callbacks, formats and times. Some labels print a fixed type
 * name in place of a value.
 */
#include "hosted/UnitDiagnostics.h"

#include "platform/foundation/CLocale.h"
#include "support/DoubleText.h"

namespace diagnosticsform {

// This listing writes small magnitudes (latencies) in exponent form: 2.5e-05.
std::string real(double value) { return doubleText(value, 1e-4); }
// An absent string prints as "none".
std::string text(const std::optional<std::string>& value) { return value ? *value : "none"; }
std::string truth(bool value) { return value ? "true" : "false"; }

// Each field is printed with std::to_string, so the four-character codes come out as decimal
// integers, not letters.
std::string structure(const AudioComponentDescription& d) {
    return "AudioComponentDescription(componentType: " + std::to_string(d.componentType) +
           ", componentSubType: " + std::to_string(d.componentSubType) +
           ", componentManufacturer: " + std::to_string(d.componentManufacturer) +
           ", componentFlags: " + std::to_string(d.componentFlags) +
           ", componentFlagsMask: " + std::to_string(d.componentFlagsMask) + ")";
}

// Always 0x followed by 16 zero-padded hex digits; a null pointer prints as 0x0000000000000000.
std::string pointer(const void* p) {
    return foundation::formatC("0x%016llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
}

// Comma-space separated in brackets; an empty vector gives "[]".
std::string numberList(const std::vector<NSNumber>& values) {
    std::string s = "[";
    for (std::size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + std::to_string(values[i]);
    return s + "]";
}

} // namespace diagnosticsform

namespace {
using namespace diagnosticsform;

// An absent list prints "nil"; a present one prints "Optional([...])", and this holds even when
// the list is empty.
template <class T> std::string optionalList(const std::optional<T>& list) {
    return list ? "Optional(" + numberList(*list) + ")" : "nil";
}

// Every entry is quoted: the first gets only an opening quote as its prefix, and later ones get ",
// \"" instead, so {a, b} gives ["a", "b"].
std::string textList(const std::vector<std::string>& values) {
    std::string s = "[";
    for (std::size_t i = 0; i < values.size(); ++i) s += (i ? ", \"" : "\"") + values[i] + "\"";
    return s + "]";
}

std::string presetList(const std::vector<AUAudioUnitPreset>& presets) {
    std::string s = "[";
    for (std::size_t i = 0; i < presets.size(); ++i) s += (i ? ", " : "") + presets[i].description();
    return s + "]";
}

// Only tests whether the callable is set; it is never invoked.
template <class F> std::string block(const F& f) { return f ? "Optional((Function))" : "nil"; }

// An empty dictionary prints "[:]". Whole-number values print as integers and the rest go through
// real, so 44100.0 gives "44100" while 0.5 takes the real() form.
std::string settings(const AVAudioFormat& format) {
    const auto pairs = format.settings();
    if (pairs.empty()) return "[:]";
    std::string s = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double v = pairs[i].second;
        const bool whole = v == static_cast<double>(static_cast<long long>(v));
        s += (i ? ", \"" : "\"") + pairs[i].first + "\": " + (whole ? std::to_string(static_cast<long long>(v)) : real(v));
    }
    return s + "]";
}

// An absent time is shown as the description of host time 0, not as nil.
std::string timeText(const std::optional<AVAudioTime>& t) {
    return (t ? *t : AVAudioTime::timeWithHostTime(0)).description();
}

std::string formatText(const std::shared_ptr<AVAudioFormat>& f) { return f ? f->description() : "nil"; }
} // namespace

// Each line carries the prefix " --- bus <index>". When the bus has no format, the format lines
// fall back to 0, false, "nil" and "[:]".
void printBusDiagnostics(AUAudioUnitBus& bus, NSInteger index, const UnitDiagnosticsOutput& out) {
    const std::string p = " --- bus " + std::to_string(index);
    // Fixed text: the bus type itself is not read.
    out.print(p + " type: AUAudioUnitBusType");
    out.print(p + " representation latency: " + real(bus.contextPresentationLatency()));
    out.print(p + " format: " + formatText(bus.format()));
    const auto format = bus.format();
    out.print(p + " format channel count: " + std::to_string(format ? format->channelCount() : 0));
    out.print(p + " format common format: AVAudioCommonFormat");
    const auto layout = format ? format->channelLayout() : std::nullopt;
    out.print(p + " format channel layout: " + (layout ? "Optional(" + layout->description() + ")" : "nil"));
    out.print(p + " format interleaved: " + truth(format && format->isInterleaved()));
    out.print(p + " format standard: " + truth(format && format->isStandard()));
    out.print(p + " format samplerate: " + real(format ? format->sampleRate() : 0.0));
    out.print(p + " format settings: " + (format ? settings(*format) : "[:]"));
    out.print(p + " index: " + std::to_string(bus.index()));
    out.print(p + " enabled: " + truth(bus.isEnabled()));
    out.print(p + " max. channel count: " + std::to_string(bus.maximumChannelCount()));
    // An empty name is shown as "none", the same as an absent one.
    out.print(p + " name: " + text(bus.name().empty() ? std::nullopt : std::optional<std::string>(bus.name())));
    out.print(p + " should allocate buffer: " + truth(bus.shouldAllocateBuffer()));
}

// Lines come out in a fixed order, and the bus dumps are nested inside this dump right after each
// bus count.
void printUnitDiagnostics(AUAudioUnit& unit, const UnitDiagnosticsOutput& out) {
    out.print(" -- unit all parameter values: " + truth(unit.allParameterValues()));
    out.print(" -- unit name: " + text(unit.audioUnitName()));
    out.print(" -- unit short name: " + text(unit.audioUnitShortName()));
    out.print(" -- unit can process inplace: " + truth(unit.canProcessInPlace()));
    out.print(" -- unit channel capabilities: " + optionalList(unit.channelCapabilities()));
    out.print(" -- unit channel map: " + optionalList(unit.channelMap()));
    out.print(" -- unit component: " + pointer(unit.component().get()));
    out.print(" -- unit component description: " + structure(unit.componentDescription()));
    out.print(" -- unit component name: " + text(unit.componentName()));
    out.print(" -- unit component version: " + std::to_string(unit.componentVersion()));
    out.print(" -- unit context name: " + text(unit.contextName()));
    const auto preset = unit.currentPreset();
    out.print(" -- unit current preset: " + (preset ? "Optional(" + preset->description() + ")" : "nil"));
    out.print(" -- unit .factory presets: Optional(" + presetList(unit.factoryPresets()) + ")");
    out.print(" -- unit input busses: " + unit.inputBusses()->description());
    out.print(" -- unit input bus count: " + std::to_string(unit.inputBusses()->count()));
    out.print(" -- unit input bus type: AUAudioUnitBusType");
    // The bus array is fetched again for every count check and index; a null bus at an index is
    // skipped without a line.
    for (NSInteger i = 0; i < unit.inputBusses()->count(); ++i)
        if (auto bus = (*unit.inputBusses())[i]) printBusDiagnostics(*bus, i, out);
    out.print(" -- unit music device: " + truth(unit.isMusicDeviceOrEffect()));
    out.print(" -- unit rendering offline: " + truth(unit.isRenderingOffline()));
    out.print(" -- unit latency: " + real(unit.latency()));
    out.print(" -- unit manufacturer name: " + text(unit.manufacturerName()));
    out.print(" -- unit max. frames to render: " + std::to_string(unit.maximumFramesToRender()));
    out.print(" -- unit midi buffer size: " + std::to_string(unit.MIDIOutputBufferSizeHint()));
    out.print(" -- unit midi output event block: " + block(unit.MIDIOutputEventBlock()));
    out.print(" -- unit midi output names:" + textList(unit.MIDIOutputNames()));
    out.print(" -- unit musical context block: " + block(unit.musicalContextBlock()));
    out.print(" -- unit output busses: " + unit.outputBusses()->description());
    out.print(" -- unit output bus count: " + std::to_string(unit.outputBusses()->count()));
    out.print(" -- unit output bus type: AUAudioUnitBusType");
    for (NSInteger i = 0; i < unit.outputBusses()->count(); ++i)
        if (auto bus = (*unit.outputBusses())[i]) printBusDiagnostics(*bus, i, out);
    // Asks for the overview parameters with a count of 1.
    out.print(" -- unit parameters for overview: " + numberList(unit.parametersForOverviewWithCount(1)));
    const auto tree = unit.parameterTree();
    out.print(" -- unit parameter tree: " + (tree ? "Optional(" + tree->description() + ")" : "nil"));
    out.print(" -- unit provides user interface: " + truth(unit.providesUserInterface()));
    out.print(" -- unit render quality: " + std::to_string(unit.renderQuality()));
    out.print(" -- unit resources allocated: " + truth(unit.renderResourcesAllocated()));
    out.print(" -- unit should bypass effect: " + truth(unit.shouldBypassEffect()));
    // Only the size of the returned set is printed, for an empty list of candidate configurations.
    out.print(" -- unit supported view configurations: " +
              std::to_string(unit.supportedViewConfigurations({}).size()) + " indexes");
    out.print(" -- unit suppoerts MPE: " + truth(unit.supportsMPE()));
    out.print(" -- unit supports user presets: " + truth(unit.supportsUserPresets()));
    out.print(" -- unit tail time: " + real(unit.tailTime()));
    out.print(" -- unit transport state block: " + block(unit.transportStateBlock()));
    out.print(" -- unit user presets: " + presetList(unit.userPresets()));
    out.print(" -- unit midi cable count: " + std::to_string(unit.virtualMIDICableCount()));
}

// The header is printed with a blank line before and after it, at both the start and the end of
// the dump. Without an AUAudioUnit the name prints "none" and the unit "nil", and the unit dump is
// skipped; the node's own lines still follow.
void printNodeDiagnostics(AVAudioNode* node, const UnitDiagnosticsOutput& out) {
    if (!node) return;
    const std::string header = "\n" + out.header + "\n";
    out.print(header);
    const auto unit = node->auAudioUnit();
    out.print(" - node name: " + text(unit ? unit->audioUnitName() : std::nullopt));
    out.print(" - node unit: " + (unit ? unit->description() : std::string("nil")));
    if (unit) printUnitDiagnostics(*unit, out);
    // An absent last render time is printed as host time 0.
    out.print(" - node last render time: " + timeText(node->lastRenderTime()));
    out.print(" - node latency: " + real(node->latency()));
    out.print(" - node number of inputs: " + std::to_string(node->numberOfInputs()));
    for (NSInteger i = 0; i < node->numberOfInputs(); ++i) {
        out.print(" - node input bus " + std::to_string(i) + " format: " + formatText(node->inputFormatForBus(i)));
        out.print(" - node input bus " + std::to_string(i) + " name: " + text(node->nameForInputBus(i)));
    }
    out.print(" - node number of outputs: " + std::to_string(node->numberOfOutputs()));
    for (NSInteger i = 0; i < node->numberOfOutputs(); ++i) {
        out.print(" - node output bus " + std::to_string(i) + " format: " + formatText(node->outputFormatForBus(i)));
        out.print(" - node output bus " + std::to_string(i) + " name: " + text(node->nameForOutputBus(i)));
    }
    out.print(" - node output presentation latency: " + real(node->outputPresentationLatency()));
    out.print(header);
}
