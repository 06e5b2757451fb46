#pragma once
// Render-time MIDI: the event that owns its bytes, the scratch-event pool, the
// channel filter with its list stages, and the MIDI monitor.

#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/AUMIDIEventListMixer.h"
#include "midi/events/AUMIDIEventListSorter.h"
#include "midi/events/AUMIDIEventListSplitter.h"
#include "midi/events/AUMIDIEventStack.h"
#include "midi/events/AUMIDIMonitor.h"
#include "midi/events/ChannelFilter.h"
