#pragma once
// Registers the units this platform brings along, once per process, in this
// order: the pass-through effect ('aufx' 'thru' 'moqp') first, so a search with
// an all-zero description finds it; the General MIDI synthesizer ('aumu' 'msyn'
// 'appl'); the peak limiter ('aufx' 'lmtr' 'appl').
// Thread contract: any thread but the render thread; later calls do nothing.

#include "platform/audio/AudioComponent.h"

void registerSystemAudioUnits();

inline constexpr AudioComponentDescription PASS_THROUGH_DESCRIPTION{fourCharCode("aufx"), fourCharCode("thru"),
                                                                   fourCharCode("moqp"), 0, 0};
inline constexpr AudioComponentDescription MIDI_SYNTH_DESCRIPTION{fourCharCode("aumu"), fourCharCode("msyn"),
                                                                 fourCharCode("appl"), 0, 0};
inline constexpr AudioComponentDescription PEAK_LIMITER_DESCRIPTION{fourCharCode("aufx"), fourCharCode("lmtr"),
                                                                   fourCharCode("appl"), 0, 0};
