/*
 * Holds one unit's input or output busses in order, numbering each kept bus by its position and
 * skipping null entries, so indexes stay contiguous.
 */
#include "platform/audio/AUAudioUnitBusArray.h"

AUAudioUnitBusArray::AUAudioUnitBusArray(AUAudioUnit* owner, AUAudioUnitBusType busType,
                                         std::vector<std::shared_ptr<AUAudioUnitBus>> busses)
    : owner_(owner), busType_(busType) {
    replaceBusses(std::move(busses));
}

std::shared_ptr<AUAudioUnitBus> AUAudioUnitBusArray::operator[](NSInteger index) const {
    // Negative indexes and those past the end answer null instead of reaching the vector.
    if (index < 0 || index >= count()) return nullptr;
    return busses_[static_cast<std::size_t>(index)];
}

void AUAudioUnitBusArray::replaceBusses(std::vector<std::shared_ptr<AUAudioUnitBus>> busses) {
    busses_.clear();
    for (auto& bus : busses) {
        if (!bus) continue; // a missing bus would leave a hole hosts cannot address
        // For example, [a, null, b] gives a index 0 and b index 1.
        bus->setPlacement(busType_, static_cast<NSInteger>(busses_.size()));
        busses_.push_back(std::move(bus));
    }
}

std::string AUAudioUnitBusArray::description() const {
    const auto n = busses_.size();
    return std::string("<AUAudioUnitBusArray: ") + (busType_ == AUAudioUnitBusType::Input ? "input" : "output") + ", " +
           std::to_string(n) + (n == 1 ? " bus>" : " busses>");
}
