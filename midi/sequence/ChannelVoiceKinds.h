#pragma once
// The channel-voice nodes a reader makes from a channel message of kind 0xA0 to
// 0xE0: position, channel and data fields set, with the delegate requirement that
// announces them. Notes arrive as note records, so 0x80 and 0x90 are not among them.

#include "midi/model/EventNodes.h"
#include "midi/sequence/SequenceFoundDelegate.h"
#include "platform/sequence/MusicSequence.h"

#include <memory>

namespace voicekinds {

// Calls visit(node, &SequenceFoundDelegate::found<Kind>) and returns true, or
// returns false for a message of any other kind.
template <class Visit>
bool visit(const MIDIChannelMessage& m, double time, Visit&& visit) {
    using D = SequenceFoundDelegate;
    const auto voice = [&](auto node) {
        node->position = time;
        node->channel = m.status & 0x0F;
        return node;
    };
    switch (m.status & 0xF0) {
    case 0xA0: {
        auto node = voice(std::make_shared<MidiPolyPressureEvent>());
        node->number = m.data1;
        node->value = m.data2;
        visit(node, &D::foundPolyPressureEvent);
        return true;
    }
    case 0xB0: {
        auto node = voice(std::make_shared<MidiControllerEvent>());
        node->number = m.data1;
        node->value = m.data2;
        visit(node, &D::foundControllerEvent);
        return true;
    }
    case 0xC0: {
        auto node = voice(std::make_shared<MidiProgramChangeEvent>());
        node->value = m.data1;
        visit(node, &D::foundProgramChangeEvent);
        return true;
    }
    case 0xD0: {
        auto node = voice(std::make_shared<MidiChannelPressureEvent>());
        node->value = m.data1;
        visit(node, &D::foundChannelPressureEvent);
        return true;
    }
    case 0xE0: {
        auto node = voice(std::make_shared<MidiPitchBendEvent>());
        node->bend->msb = m.data1;
        node->bend->lsb = m.data2;
        visit(node, &D::foundPitchBendEvent);
        return true;
    }
    default: return false;
    }
}

} // namespace voicekinds
