#pragma once
// Who hears of the MIDI events that a render call kept because the engine was busy,
// at the moment a later cycle hands them to the script. The render thread calls it:
// a plain function and its context, so nothing is allocated or copied.

#include "platform/audio/RenderTypes.h"

struct KeptEventListener {
    void (*midiDelivered)(void* context, const AUMIDIEvent& event) = nullptr;
    void* context = nullptr;
};
