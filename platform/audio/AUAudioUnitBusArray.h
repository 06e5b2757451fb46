#pragma once
// The input or the output busses of one audio unit. The array places each bus
// (type and index) when it takes it.

#include "platform/audio/AUAudioUnitBus.h"

#include <memory>
#include <string>
#include <vector>

class AUAudioUnit;

class AUAudioUnitBusArray {
public:
    // `owner` is not owned: the unit owns its bus arrays.
    AUAudioUnitBusArray(AUAudioUnit* owner, AUAudioUnitBusType busType,
                        std::vector<std::shared_ptr<AUAudioUnitBus>> busses = {});

    NSInteger count() const { return static_cast<NSInteger>(busses_.size()); }
    // The bus at an index, or null outside the array.
    std::shared_ptr<AUAudioUnitBus> operator[](NSInteger index) const;
    const std::vector<std::shared_ptr<AUAudioUnitBus>>& busses() const { return busses_; }
    void replaceBusses(std::vector<std::shared_ptr<AUAudioUnitBus>> busses);

    AUAudioUnit* ownerAudioUnit() const { return owner_; }
    AUAudioUnitBusType busType() const { return busType_; }
    bool isCountChangeable() const { return false; }
    // "<AUAudioUnitBusArray: output, 1 bus>"
    std::string description() const;

private:
    AUAudioUnit* owner_;
    AUAudioUnitBusType busType_;
    std::vector<std::shared_ptr<AUAudioUnitBus>> busses_;
};
