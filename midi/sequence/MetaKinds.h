#pragma once
// The meta kinds a reader makes from a meta type byte: a fresh node of the
// kind's class and the delegate requirement that announces it. Types without a
// kind of their own give a MetaUnknownEvent (type 0xFF).

#include "midi/model/EventNodes.h"
#include "midi/sequence/SequenceFoundDelegate.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace metakinds {

// Calls visit(node, &SequenceFoundDelegate::found<Kind>) with the node of the type's kind.
template <class Visit>
void visit(std::uint8_t type, Visit&& visit) {
    using D = SequenceFoundDelegate;
    switch (type) {
    case META_SEQUENCENUMBER: visit(std::make_shared<MetaSequenceNumberEvent>(), &D::foundMetaSequenceNumberEvent); return;
    case META_TEXT: visit(std::make_shared<MetaTextEvent>(), &D::foundMetaTextEvent); return;
    case META_COPYRIGHT: visit(std::make_shared<MetaCopyrightEvent>(), &D::foundMetaCopyrightEvent); return;
    case META_TRACKNAME: visit(std::make_shared<MetaTrackNameEvent>(), &D::foundMetaTrackNameEvent); return;
    case META_INSTRUMENTNAME: visit(std::make_shared<MetaInstrumentNameEvent>(), &D::foundMetaInstrumentNameEvent); return;
    case META_LYRICS: visit(std::make_shared<MetaLyricsEvent>(), &D::foundMetaLyricsEvent); return;
    case META_MARKER: visit(std::make_shared<MetaMarkerEvent>(), &D::foundMetaMarkerEvent); return;
    case META_CUEPOINT: visit(std::make_shared<MetaCuePointEvent>(), &D::foundMetaCuePointEvent); return;
    case META_PROGRAMNAME: visit(std::make_shared<MetaProgramNameEvent>(), &D::foundMetaProgramNameEvent); return;
    case META_DEVICENAME: visit(std::make_shared<MetaDeviceNameEvent>(), &D::foundMetaDeviceNameEvent); return;
    case META_CHANNELPREFIX: visit(std::make_shared<MetaChannelPrefixEvent>(), &D::foundMetaChannelPrefixEvent); return;
    case META_MIDIPORT: visit(std::make_shared<MetaMidiPortEvent>(), &D::foundMetaMidiPortEvent); return;
    case META_EOT: visit(std::make_shared<MetaEndOfTrackEvent>(), &D::foundMetaEndOfTrackEvent); return;
    case META_SETTEMPO: visit(std::make_shared<MetaSetTempoEvent>(), &D::foundMetaSetTempoEvent); return;
    case META_SMTPOFFSET: visit(std::make_shared<MetaSMTPOffsetEvent>(), &D::foundMetaSMTPOffsetEvent); return;
    case META_TIMESIGNATURE: visit(std::make_shared<MetaTimeSignatureEvent>(), &D::foundMetaTimeSignatureEvent); return;
    case META_KEYSIGNATURE: visit(std::make_shared<MetaKeySignatureEvent>(), &D::foundMetaKeySignatureEvent); return;
    case META_SPECIFIC: visit(std::make_shared<MetaSequencerSpecificEvent>(), &D::foundMetaSequencerSpecificEvent); return;
    default: {
        auto node = std::make_shared<MetaUnknownEvent>();
        node->type = META_UNKNOWN; // the record's own type is not kept
        visit(node, &D::foundMetaUnknownEvent);
        return;
    }
    }
}

inline bool isUnknown(const MetaEvent& node) { return typeid(node) == typeid(MetaUnknownEvent); }

} // namespace metakinds
