/*
 * Implements a parameter's value access and its display text. A read asks the nearest implementor
 * value provider on this node or its ancestors, and uses the atomically stored value only when
 * there is none. A write stores the value first, then calls the nearest implementor observer, then
 * the token observers of this node and every ancestor. Display text comes from an implementor
 * callback, else from a value string picked by the value's offset from the minimum, else from
 * two-decimal C-locale formatting.
 */
#include "platform/audio/AUParameter.h"

#include "platform/foundation/CLocale.h"

#include <cmath>

AUParameter::AUParameter(std::string identifier, std::string name, AUParameterAddress address, AUValue min,
                         AUValue max, AudioUnitParameterUnit unit, std::optional<std::string> unitName,
                         AudioUnitParameterOptions flags, std::optional<std::vector<std::string>> valueStrings,
                         std::optional<std::vector<AUParameterAddress>> dependentParameters)
    : AUParameterNode(std::move(identifier), std::move(name)), address_(address), minValue_(min), maxValue_(max),
      unit_(unit), unitName_(std::move(unitName)), flags_(flags), valueStrings_(std::move(valueStrings)),
      dependentParameters_(std::move(dependentParameters)) {}

AUValue AUParameter::value() const {
    // A provider anywhere up the tree fully replaces the stored value on read.
    if (auto provider = findValueProvider()) return (*provider)(const_cast<AUParameter*>(this));
    return value_.load();
}

void AUParameter::setValue(AUValue value, AUParameterObserverToken originator) {
    // The value is stored before any callback runs, so an observer that calls value() with no
    // provider installed already reads the new value.
    value_.store(value);
    if (auto observer = findValueObserver()) (*observer)(this, value);
    notifyObservers(address_, value, originator);
}

std::string AUParameter::stringFromValue(const AUValue* value) const {
    if (auto callback = findStringFromValueCallback()) return (*callback)(const_cast<AUParameter*>(this), value);
    AUValue v = value ? *value : this->value();
    if (valueStrings_ && std::isfinite(v)) {
        // The index is the value's whole-unit offset from the minimum. With min 10, a value of
        // 12.6 gives floor(2.6) = 2, the third string. A value below the minimum gives a negative
        // index and falls through to the numeric text.
        double index = std::floor(static_cast<double>(v) - minValue_);
        if (index >= 0 && index < static_cast<double>(valueStrings_->size()))
            return (*valueStrings_)[static_cast<std::size_t>(index)];
    }
    return foundation::formatC("%.2f", static_cast<double>(v));
}
