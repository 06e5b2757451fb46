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
    // real keeps a trailing .0 on whole numbers, prints 0.012 in fixed form and switches to
    // exponent form for 2.5e-05.
    EXPECT_EQ(form::real(0.0), "0.0");
    EXPECT_EQ(form::real(44100.0), "44100.0");
    EXPECT_EQ(form::real(0.012), "0.012");
    EXPECT_EQ(form::real(2.5e-05), "2.5e-05");
    // An absent text prints as none.
    EXPECT_EQ(form::text(std::nullopt), "none");
    EXPECT_EQ(form::truth(true), "true");
    EXPECT_EQ(form::numberList({2, 2}), "[2, 2]");
    EXPECT_EQ(form::numberList({}), "[]");
    // pointer pads to 16 hex digits, so null prints as sixteen zeros and the 7-digit 0xabcdef0
    // gains nine leading zeros.
    EXPECT_EQ(form::pointer(nullptr), "0x0000000000000000");
    EXPECT_EQ(form::pointer(reinterpret_cast<const void*>(0xabcdef0ULL)), "0x000000000abcdef0");
    // structure prints each description field by name as a decimal integer.
    EXPECT_EQ(form::structure(PEAK_LIMITER_DESCRIPTION),
              "AudioComponentDescription(componentType: 1635083896, componentSubType: 1819112562, "
              "componentManufacturer: 1634758764, componentFlags: 0, componentFlagsMask: 0)");
}

TEST(UnitDiagnostics, InstrumentWithoutInputBusses) {
    registerSystemAudioUnits();
    // The MIDI synth description gives an instrument with an output bus but no input busses;
    // setting a MIDI output block makes that line print a function instead of nil.
    AVAudioUnitMIDIInstrument synth(MIDI_SYNTH_DESCRIPTION);
    synth.auAudioUnit()->setMIDIOutputEventBlock(
        [](AUEventSampleTime, std::uint8_t, NSInteger, const std::uint8_t*) { return noErr; });
    std::vector<std::string> out;
    printNodeDiagnostics(&synth, {"HEADER", [&](const std::string& line) { out.push_back(line); }});

    // This is 1 header, 2 node lines (name, unit), 41 unit lines, 15 lines for the single output
    // bus, 3 node lines (render time, latency, input count), 0 input-bus lines, 1 output count, 2
    // output-bus lines, 1 presentation latency and the closing header: 67 in all, 17 fewer than
    // the limiter's 84.
    ASSERT_EQ(out.size(), 1u + 2u + 41u + 15u + 3u + 0u + 1u + 2u + 1u + 1u);
    // The header is printed both first and last, wrapped in newlines.
    EXPECT_EQ(out.front(), "\nHEADER\n");
    EXPECT_EQ(out.back(), "\nHEADER\n");
    EXPECT_EQ(out[1], " - node name: MIDI Synth");
    // at returns the first line starting with the given prefix, or end.
    const auto at = [&](const std::string& prefix) {
        return std::find_if(out.begin(), out.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
    };
    const auto count = at(" -- unit input bus count: ");
    ASSERT_NE(count, out.end());
    EXPECT_EQ(*count, " -- unit input bus count: 0");
    EXPECT_EQ(*(count + 1), " -- unit input bus type: AUAudioUnitBusType");
    EXPECT_EQ(*(count + 2), " -- unit music device: true"); // no bus lines between
    EXPECT_EQ(*at(" -- unit midi output names:"), " -- unit midi output names:[]");
    // The block set above prints as an Optional function; blocks that were never set print nil.
    EXPECT_EQ(*at(" -- unit midi output event block: "), " -- unit midi output event block: Optional((Function))");
    EXPECT_EQ(*at(" -- unit transport state block: "), " -- unit transport state block: nil");
    EXPECT_EQ(*at(" -- unit channel capabilities: "), " -- unit channel capabilities: nil");
    EXPECT_EQ(*at(" -- unit suppoerts MPE: "), " -- unit suppoerts MPE: false");
    EXPECT_EQ(*at(" -- unit supported view configurations: "), " -- unit supported view configurations: 0 indexes");
    EXPECT_EQ(*at(" --- bus 0 type: "), " --- bus 0 type: AUAudioUnitBusType");
    EXPECT_EQ(*at(" --- bus 0 format common format: "), " --- bus 0 format common format: AVAudioCommonFormat");
    EXPECT_EQ(*at(" --- bus 0 format channel layout: "), " --- bus 0 format channel layout: nil");
    EXPECT_EQ(*at(" --- bus 0 format samplerate: "), " --- bus 0 format samplerate: 44100.0");
    // The last render time is expected to match the description of an AVAudioTime made from host
    // time 0.
    EXPECT_EQ(*at(" - node last render time: "), " - node last render time: " + AVAudioTime::timeWithHostTime(0).description());
    EXPECT_EQ(*at(" - node number of inputs: "), " - node number of inputs: 0");
    EXPECT_EQ(*at(" - node output bus 0 name: "), " - node output bus 0 name: none");
    // The unit dump stands between the node unit line and the last render time.
    EXPECT_LT(at(" - node unit: "), at(" -- unit all parameter values: "));
    EXPECT_LT(at(" -- unit midi cable count: "), at(" - node last render time: "));

    std::vector<std::string> none;
    // A null node prints nothing, not even the header.
    printNodeDiagnostics(nullptr, {"HEADER", [&](const std::string& line) { none.push_back(line); }});
    EXPECT_TRUE(none.empty());
}

// A unit with one input and one output bus: 84 lines, each starting with its label
// in the order the dump gives them; every bus line carries its position.
TEST(UnitDiagnostics, OneInOneOutUnitInOrder) {
    registerSystemAudioUnits();
    // The peak limiter has one input and one output bus, so both bus sections appear.
    AVAudioUnitEffect limiter(PEAK_LIMITER_DESCRIPTION);
    std::vector<std::string> out;
    printNodeDiagnostics(&limiter, {"HEADER", [&](const std::string& line) { out.push_back(line); }});

    const std::vector<std::string> unitBefore{
        " -- unit all parameter values: ", " -- unit name: ", " -- unit short name: ",
        " -- unit can process inplace: ", " -- unit channel capabilities: ", " -- unit channel map: ",
        " -- unit component: ", " -- unit component description: ", " -- unit component name: ",
        " -- unit component version: ", " -- unit context name: ", " -- unit current preset: ",
        " -- unit .factory presets: ", " -- unit input busses: ", " -- unit input bus count: ",
        " -- unit input bus type: "};
    const std::vector<std::string> unitBetween{
        " -- unit music device: ", " -- unit rendering offline: ", " -- unit latency: ",
        " -- unit manufacturer name: ", " -- unit max. frames to render: ", " -- unit midi buffer size: ",
        " -- unit midi output event block: ", " -- unit midi output names:", " -- unit musical context block: ",
        " -- unit output busses: ", " -- unit output bus count: ", " -- unit output bus type: "};
    const std::vector<std::string> unitAfter{
        " -- unit parameters for overview: ", " -- unit parameter tree: ", " -- unit provides user interface: ",
        " -- unit render quality: ", " -- unit resources allocated: ", " -- unit should bypass effect: ",
        " -- unit supported view configurations: ", " -- unit suppoerts MPE: ", " -- unit supports user presets: ",
        " -- unit tail time: ", " -- unit transport state block: ", " -- unit user presets: ",
        " -- unit midi cable count: "};
    // These 15 bus labels are used twice, once for the input bus and once for the output bus; both
    // are numbered bus 0 because each list restarts its index.
    const char* const busLabels[] = {" type: ", " representation latency: ", " format: ", " format channel count: ",
                                     " format common format: ", " format channel layout: ", " format interleaved: ",
                                     " format standard: ", " format samplerate: ", " format settings: ", " index: ",
                                     " enabled: ", " max. channel count: ", " name: ", " should allocate buffer: "};
    std::vector<std::string> labels{"\nHEADER\n", " - node name: ", " - node unit: "};
    const auto append = [&](const std::vector<std::string>& more) { labels.insert(labels.end(), more.begin(), more.end()); };
    append(unitBefore);
    for (const char* label : busLabels) labels.push_back(std::string(" --- bus 0") + label);
    append(unitBetween);
    for (const char* label : busLabels) labels.push_back(std::string(" --- bus 0") + label);
    append(unitAfter);
    append({" - node last render time: ", " - node latency: ", " - node number of inputs: ",
            " - node input bus 0 format: ", " - node input bus 0 name: ", " - node number of outputs: ",
            " - node output bus 0 format: ", " - node output bus 0 name: ", " - node output presentation latency: ",
            "\nHEADER\n"});
    // The count is 1 + 2 + 16 + 15 + 12 + 15 + 13 + 9 + 1 = 84.
    ASSERT_EQ(labels.size(), 84u);
    ASSERT_EQ(out.size(), labels.size());
    // Only the label prefix of each line is checked, so the values after it are not tested here.
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(out[i].rfind(labels[i], 0), 0u) << i << ": " << out[i];
    EXPECT_EQ(out[labels.size() - 1], "\nHEADER\n");
    // Both bus counts must read 1, which confirms one bus on each side.
    const auto counts = std::count_if(out.begin(), out.end(), [](const std::string& l) {
        return l == " -- unit input bus count: 1" || l == " -- unit output bus count: 1";
    });
    EXPECT_EQ(counts, 2);
}
