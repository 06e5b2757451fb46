/*
 * Test doubles for the view code. makeParameter builds one readable parameter with a set starting
 * value, and genericParameters builds a numbered run of them. FakeController hands its public
 * parameters list to the code under test and can run a hook before each read. RecordingDelegate
 * keeps every delegate callback as a Report, in call order, so a test can check both the sequence
 * and the values.
 */
#pragma once
// Fakes of the plug-in view controller and the list's delegate, and parameters
// made the way the audio unit makes them.

#include "ui/views/AudioUnitViewControllerBase.h"
#include "ui/views/MOQWrappedView.h"

#include <functional>
#include <string>
#include <vector>

namespace viewstest {

// The identifier is "p" followed by the address, so address 7 gives "p7". The value is set after
// construction, so it does not go through the constructor.
inline std::shared_ptr<AUParameter> makeParameter(AUParameterAddress address, const std::string& name, float min,
                                                  float max, float value,
                                                  AudioUnitParameterUnit unit = kAudioUnitParameterUnit_Generic,
                                                  std::optional<std::string> unitName = std::nullopt,
                                                  bool writable = true,
                                                  std::optional<std::vector<std::string>> strings = std::nullopt) {
    AudioUnitParameterOptions flags = kAudioUnitParameterFlag_IsReadable;
    // With writable false the parameter carries only the readable flag, which lets a test reach
    // read-only paths.
    if (writable) flags |= kAudioUnitParameterFlag_IsWritable;
    auto p = std::make_shared<AUParameter>("p" + std::to_string(address), name, address, min, max, unit,
                                           std::move(unitName), flags, std::move(strings), std::nullopt);
    p->setValue(value);
    return p;
}

// `count` generic parameters 0..1, named "Parameter n".
inline std::vector<std::shared_ptr<AUParameter>> genericParameters(int count) {
    std::vector<std::shared_ptr<AUParameter>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(makeParameter(AUParameterAddress(i), "Parameter " + std::to_string(i), 0, 1, 0));
    return list;
}

class FakeController : public AudioUnitViewControllerBase {
public:
    std::vector<std::shared_ptr<AUParameter>> parameters;
    std::function<void()> onGetParameters; // lets a test change the list between two reads
    // The hook runs before the return, so a change it makes already shows in this same read.
    std::vector<std::shared_ptr<AUParameter>> getParameters() const override {
        if (onGetParameters) onGetParameters();
        return parameters;
    }
    // There is no audio unit, so code under test always gets nullptr here.
    std::shared_ptr<AUAudioUnit> getAudioUnit() const override { return nullptr; }
};

// One delegate callback. kind is "parameter", "readonly" or "option", and index holds the
// callback's first argument.
struct Report {
    std::string kind;
    std::int64_t index;
    float value;
};

class RecordingDelegate : public MOQWrappedViewDelegate {
public:
    std::vector<Report> reports;
    void onMOQWrappedViewParameter(std::int64_t i, float v) override { reports.push_back({"parameter", i, v}); }
    void onMOQWrappedViewParameterReadOnly(std::int64_t i, float v) override { reports.push_back({"readonly", i, v}); }
    void onMOQWrappedViewOption(std::int64_t a, float v) override { reports.push_back({"option", a, v}); }
};

} // namespace viewstest
