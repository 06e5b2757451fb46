// The diagnostics dump: value forms, a unit without input busses, blocks and
// nil forms, and the node lines around the unit dump.

#include "tests/hosted/HostedTestSupport.h"

#include "hosted/UnitDiagnostics.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/units/SystemAudioUnits.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(UnitDiagnostics, ValueForms) {
    namespace form = diagnosticsform;
    EXPECT_EQ(form::real(0.0), "0.0");
    EXPECT_EQ(form::real(44100.0), "44100.0");
    EXPECT_EQ(form::real(0.012), "0.012");
    EXPECT_EQ(form::real(2.5e-05), "2.5e-05");
    EXPECT_EQ(form::text(std::nullopt), "none");
    EXPECT_EQ(form::truth(true), "true");
    EXPECT_EQ(form::numberList({2, 2}), "[2, 2]");
    EXPECT_EQ(form::numberList({}), "[]");
    EXPECT_EQ(form::pointer(nullptr), "0x0000000000000000");
    EXPECT_EQ(form::pointer(reinterpret_cast<const void*>(0xabcdef0ULL)), "0x000000000abcdef0");
    EXPECT_EQ(form::structure(PEAK_LIMITER_DESCRIPTION),
              "AudioComponentDescription(componentType: 1635083896, componentSubType: 1819112562, "
              "componentManufacturer: 1634758764, componentFlags: 0, componentFlagsMask: 0)");
}

TEST(UnitDiagnostics, InstrumentWithoutInputBusses) {
    registerSystemAudioUnits();
    AVAudioUnitMIDIInstrument synth(MIDI_SYNTH_DESCRIPTION);
    synth.auAudioUnit()->setMIDIOutputEventBlock(
        [](AUEventSampleTime, std::uint8_t, NSInteger, const std::uint8_t*) { return noErr; });
    std::vector<std::string> out;
    printNodeDiagnostics(&synth, {"HEADER", [&](const std::string& line) { out.push_back(line); }});

    ASSERT_EQ(out.size(), 1u + 2u + 41u + 15u + 3u + 0u + 1u + 2u + 1u + 1u);
    EXPECT_EQ(out.front(), "\nHEADER\n");
    EXPECT_EQ(out.back(), "\nHEADER\n");
    EXPECT_EQ(out[1], " - node name: MIDI Synth");
    const auto at = [&](const std::string& prefix) {
        return std::find_if(out.begin(), out.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
    };
    const auto count = at(" -- unit input bus count: ");
    ASSERT_NE(count, out.end());
    EXPECT_EQ(*count, " -- unit input bus count: 0");
    EXPECT_EQ(*(count + 1), " -- unit input bus type: AUAudioUnitBusType");
    EXPECT_EQ(*(count + 2), " -- unit music device: true"); // no bus lines between
    EXPECT_EQ(*at(" -- unit midi output names:"), " -- unit midi output names:[]");
    EXPECT_EQ(*at(" -- unit midi output event block: "), " -- unit midi output event block: Optional((Function))");
    EXPECT_EQ(*at(" -- unit transport state block: "), " -- unit transport state block: nil");
    EXPECT_EQ(*at(" -- unit channel capabilities: "), " -- unit channel capabilities: nil");
    EXPECT_EQ(*at(" -- unit suppoerts MPE: "), " -- unit suppoerts MPE: false");
    EXPECT_EQ(*at(" -- unit supported view configurations: "), " -- unit supported view configurations: 0 indexes");
    EXPECT_EQ(*at(" --- bus 0 type: "), " --- bus 0 type: AUAudioUnitBusType");
    EXPECT_EQ(*at(" --- bus 0 format common format: "), " --- bus 0 format common format: AVAudioCommonFormat");
    EXPECT_EQ(*at(" --- bus 0 format channel layout: "), " --- bus 0 format channel layout: nil");
    EXPECT_EQ(*at(" --- bus 0 format samplerate: "), " --- bus 0 format samplerate: 44100.0");
    EXPECT_EQ(*at(" - node last render time: "), " - node last render time: " + AVAudioTime::timeWithHostTime(0).description());
    EXPECT_EQ(*at(" - node number of inputs: "), " - node number of inputs: 0");
    EXPECT_EQ(*at(" - node output bus 0 name: "), " - node output bus 0 name: none");
    // The unit dump stands between the node unit line and the last render time.
    EXPECT_LT(at(" - node unit: "), at(" -- unit all parameter values: "));
    EXPECT_LT(at(" -- unit midi cable count: "), at(" - node last render time: "));

    std::vector<std::string> none;
    printNodeDiagnostics(nullptr, {"HEADER", [&](const std::string& line) { none.push_back(line); }});
    EXPECT_TRUE(none.empty());
}
