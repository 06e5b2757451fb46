#pragma once
// One parameter: address, identifier, display name, range, unit, flags and value.
// Setting a value calls the implementor value observer synchronously on the
// setting thread, then the other observers; reading it asks the implementor value
// provider when there is one.

#include "platform/audio/AUParameterNode.h"

using AudioUnitParameterUnit = std::uint32_t;
constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Generic = 0;
constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Indexed = 1;
constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Boolean = 2;

using AudioUnitParameterOptions = std::uint32_t;
enum : AudioUnitParameterOptions {
    kAudioUnitParameterFlag_IsHighResolution = 1u << 23,
    kAudioUnitParameterFlag_CanRamp = 1u << 26,
    kAudioUnitParameterFlag_IsReadable = 1u << 30,
    kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

class AUParameter : public AUParameterNode {
public:
    // Made through AUParameterTree::createParameterWithIdentifier.
    AUParameter(std::string identifier, std::string name, AUParameterAddress address, AUValue min, AUValue max,
                AudioUnitParameterUnit unit, std::optional<std::string> unitName, AudioUnitParameterOptions flags,
                std::optional<std::vector<std::string>> valueStrings,
                std::optional<std::vector<AUParameterAddress>> dependentParameters);

    AUParameterAddress address() const { return address_; }
    AUValue minValue() const { return minValue_; }
    AUValue maxValue() const { return maxValue_; }
    AudioUnitParameterUnit unit() const { return unit_; }
    const std::optional<std::string>& unitName() const { return unitName_; }
    AudioUnitParameterOptions flags() const { return flags_; }
    const std::optional<std::vector<std::string>>& valueStrings() const { return valueStrings_; }
    const std::optional<std::vector<AUParameterAddress>>& dependentParameters() const { return dependentParameters_; }

    AUValue value() const;
    // `originator` is an observer that is not told (the one that made the change).
    void setValue(AUValue value, AUParameterObserverToken originator = 0);

    // Display text for a value (the current one when absent): the implementor's
    // callback when there is one, else the value string it selects, else the
    // number with two decimals (C locale).
    std::string stringFromValue(const AUValue* value = nullptr) const;

private:
    AUParameterAddress address_;
    AUValue minValue_;
    AUValue maxValue_;
    AudioUnitParameterUnit unit_;
    std::optional<std::string> unitName_;
    AudioUnitParameterOptions flags_;
    std::optional<std::vector<std::string>> valueStrings_;
    std::optional<std::vector<AUParameterAddress>> dependentParameters_;
    std::atomic<AUValue> value_{0.0f};
};
