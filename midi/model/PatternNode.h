#pragma once
// An ordered list of event nodes with the settings and texts of a pattern; the
// base of TrackNode. Made through create(): an added event refers back to its
// pattern, so the node has to be able to hand out (weak) references to itself.

#include "midi/model/DefaultedText.h"
#include "midi/model/EventNode.h"
#include "midi/model/NodeText.h"
#include "platform/sequence/MusicSequence.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SequenceNode;
class TrackNode;
class MidiNoteEvent;
class MidiControllerEvent;

// A list position, kept apart from ids so that the two overloads never mix up.
struct AtIndex {
    std::ptrdiff_t index;
};

class PatternNode : public std::enable_shared_from_this<PatternNode> {
protected:
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    explicit PatternNode(Passkey) {}
    static std::shared_ptr<PatternNode> create();
    virtual ~PatternNode() = default;
    PatternNode(const PatternNode&) = delete;
    PatternNode& operator=(const PatternNode&) = delete;

    using EventList = std::vector<std::shared_ptr<EventNode>>;

    std::uint16_t id = 0;                // nothing in the tree assigns it
    std::weak_ptr<SequenceNode> sequence;
    std::weak_ptr<TrackNode> track;
    std::uint8_t channel = 0;            // 0xFF on the tempo track
    EventList events;                    // in the order added; callers may insert anywhere
    double offset = 0.0;                 // beats
    std::uint8_t bars = 1;
    std::uint8_t beats = 4;
    bool loop = false;
    bool mute = false;
    bool solo = false;
    DefaultedText text{"Pattern Beschreibung"};
    DefaultedText copyright{nodetext::defaultCopyright};
    DefaultedText name{"Pattern Name"};
    DefaultedText deviceName{"Geraete Name"};
    DefaultedText instrumentName{"Instrument Name"};
    DefaultedText programName{"Programm Name"};
    DefaultedText lyrics{"Songtext"};
    DefaultedText marker{"Marker"};
    DefaultedText cue{"Abspielmarke"};
    MusicTrack link;                     // the music track holding these events; a handle, not owned

    // Gives the event the next id of SequenceNode::counter, points it back at
    // this pattern and appends it; returns the id. Duplicates are not checked;
    // a null event is refused with -1.
    virtual std::int64_t addEvent(const std::shared_ptr<EventNode>& event);
    // As PatternNode::addEvent, but the event goes in front of the others.
    std::int64_t addEventAtFront(const std::shared_ptr<EventNode>& event);
    // The first event with the id, or a fresh unattached EventNode (uid -1).
    std::shared_ptr<EventNode> getEvent(std::int64_t uid) const;
    bool removeEvent(std::int64_t uid);
    bool removeEvent(const std::shared_ptr<EventNode>& event);   // by identity
    void removeEvent(AtIndex at);   // an index outside the list changes nothing
    std::int64_t getEventCount() const { return static_cast<std::int64_t>(events.size()); }
    bool isEmpty() const { return events.empty(); }

    // The events whose run-time class is T or derives from it, in list order.
    // begin and end are accepted and not used: every match is returned.
    template <class T>
    std::vector<std::shared_ptr<T>> getElementsOfClass(double begin = 0.0, double end = 999999.0) const {
        (void)begin;
        (void)end;
        std::vector<std::shared_ptr<T>> found;
        for (const auto& event : events)
            if (auto match = std::dynamic_pointer_cast<T>(event)) found.push_back(std::move(match));
        return found;
    }
    std::vector<std::shared_ptr<MidiNoteEvent>> getNotes(double begin = 0.0, double end = 999999.0) const;
    // Notes with low <= number <= high (empty when low > high).
    std::vector<std::shared_ptr<MidiNoteEvent>> getNotes(std::uint8_t high, std::uint8_t low, double begin = 0.0,
                                                         double end = 999999.0) const;
    // Two integers are always a note range, whatever their type (getNotes(60, 60) included);
    // positions are floating-point. Bounds beyond 0 .. 255 are clamped, never wrapped.
    template <std::integral Note>
    std::vector<std::shared_ptr<MidiNoteEvent>> getNotes(Note high, Note low, double begin = 0.0,
                                                         double end = 999999.0) const {
        if (std::cmp_less(high, 0) || std::cmp_greater(low, 255) || std::cmp_greater(low, high)) return {};
        const auto clamp = [](Note v) {
            return static_cast<std::uint8_t>(std::cmp_less(v, 0) ? 0 : std::cmp_greater(v, 255) ? 255 : v);
        };
        return getNotes(clamp(high), clamp(low), begin, end);
    }
    std::vector<std::shared_ptr<MidiControllerEvent>> getControllers(std::uint8_t number, double begin = 0.0,
                                                                     double end = 999999.0) const;

    EventList& eventChildren() { return events; }
    std::shared_ptr<EventNode> eventChild(std::int64_t withUID) const { return getEvent(withUID); }
    // An index outside the list gives a fresh unattached EventNode.
    std::shared_ptr<EventNode> eventChild(AtIndex at) const;
    void clearEvents();

    virtual void dumpout() const;

protected:
    // Gives the event the next id and appends it; the caller sets the back reference.
    std::int64_t enlist(const std::shared_ptr<EventNode>& event);
    // Prints, for each event, its heading line and then its own dump.
    void dumpEvents() const;
};
