#pragma once
// Render-time MIDI: the event that owns its bytes, the scratch-event pool, the
// channel filter with its list stages, and the MIDI monitor.

#include "AUMIDIEventEx.h"
#include "AUMIDIEventListMixer.h"
#include "AUMIDIEventListSorter.h"
#include "AUMIDIEventListSplitter.h"
#include "AUMIDIEventStack.h"
#include "AUMIDIMonitor.h"
#include "ChannelFilter.h"
