#pragma once
// The script's parameter-event input slots: filled from slot 0 upward without gaps,
// the first empty slot ends the list. When every slot is taken, a new event still
// gets in: the oldest event that a later event of the same address supersedes gives
// way (the ones after it move up). With more slots than addresses there always is
// one, so the last value set for every address reaches the script, in order.

#include "core/script/ScriptTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

template <std::size_t SLOTS, std::size_t ADDRESSES>
void appendParameterEvent(std::array<ScriptParameterEvent, SLOTS>& slots, const ScriptParameterEvent& event) {
    static_assert(SLOTS > ADDRESSES, "a full array must hold two events of one address");
    if (event._address < 0 || static_cast<std::size_t>(event._address) >= ADDRESSES) return;
    auto end = std::find_if(slots.begin(), slots.end(), [](const ScriptParameterEvent& p) { return p.IsEmpty(); });
    if (end == slots.end()) {
        std::array<bool, ADDRESSES> supersededLater{}; // addresses with an event after the one looked at
        supersededLater[static_cast<std::size_t>(event._address)] = true;
        auto victim = slots.end();
        for (auto it = slots.end(); it != slots.begin();) {
            --it;
            const auto address = static_cast<std::size_t>(it->_address);
            if (address >= ADDRESSES) continue;
            if (supersededLater[address])
                victim = it;
            else
                supersededLater[address] = true;
        }
        if (victim == slots.end()) return; // only with addresses outside the range in the slots
        std::move(victim + 1, slots.end(), victim);
        end = slots.end() - 1;
    }
    *end = event;
}
