/*
 * Implements a pattern's event list. Adding an event stamps it with the next value of the
 * process-wide SequenceNode::counter and a weak back reference to this pattern. Lookups by id or
 * index return a fresh unattached node instead of null, so callers can always dereference them.
 * Typed queries filter the list with dynamic_pointer_cast and then by number. The dump functions
 * print the pattern's fields and then each event in list order.
 */
#include "midi/model/PatternNode.h"

#include "midi/model/ChannelVoiceEvents.h"
#include "midi/model/NodeLists.h"
#include "midi/model/NodeText.h"
#include "midi/model/SequenceNode.h"
#include "midi/model/TrackNode.h"

std::shared_ptr<PatternNode> PatternNode::create() { return std::make_shared<PatternNode>(Passkey{}); }

std::int64_t PatternNode::addEvent(const std::shared_ptr<EventNode>& event) {
    if (!event) return -1;
    // weak_from_this is empty unless the pattern is owned by a shared_ptr, which create() ensures.
    event->pattern = weak_from_this();
    return enlist(event);
}

std::int64_t PatternNode::addEventAtFront(const std::shared_ptr<EventNode>& event) {
    if (!event) return -1;
    event->pattern = weak_from_this();
    // Assigns the id itself because enlist would append at the back.
    event->uid = SequenceNode::counter.fetch_add(1);
    // Inserting at the front shifts every existing element, so the cost grows with the list.
    events.insert(events.begin(), event);
    return event->uid;
}

std::int64_t PatternNode::enlist(const std::shared_ptr<EventNode>& event) {
    event->uid = SequenceNode::counter.fetch_add(1);
    events.push_back(event);
    return event->uid;
}

namespace {
// The same predicate serves getEvent and removeEvent; when ids repeat, the first match in list
// order wins.
auto hasUID(std::int64_t uid) {
    return [uid](const std::shared_ptr<EventNode>& event) { return event->uid == uid; };
}
} // namespace

std::shared_ptr<EventNode> PatternNode::getEvent(std::int64_t uid) const {
    auto found = nodelists::findFirst(events, hasUID(uid));
    // Never null: a missing id yields a new EventNode that is not in the list.
    return found ? found : std::make_shared<EventNode>();
}

bool PatternNode::removeEvent(std::int64_t uid) { return nodelists::removeFirst(events, hasUID(uid)); }

bool PatternNode::removeEvent(const std::shared_ptr<EventNode>& event) { return nodelists::removeSame(events, event); }

void PatternNode::removeEvent(AtIndex at) { nodelists::removeAt(events, at.index); }

std::shared_ptr<EventNode> PatternNode::eventChild(AtIndex at) const {
    auto found = nodelists::elementAt(events, at.index);
    return found ? found : std::make_shared<EventNode>();
}

std::vector<std::shared_ptr<MidiNoteEvent>> PatternNode::getNotes(double begin, double end) const {
    return getElementsOfClass<MidiNoteEvent>(begin, end);
}

std::vector<std::shared_ptr<MidiNoteEvent>> PatternNode::getNotes(std::uint8_t high, std::uint8_t low, double begin,
                                                                   double end) const {
    auto notes = getNotes(begin, end);
    // The range is inclusive on both ends: high 64, low 60 keeps notes 60 to 64. With low above
    // high every note is erased.
    std::erase_if(notes, [high, low](const auto& note) { return note->number < low || note->number > high; });
    return notes;
}

std::vector<std::shared_ptr<MidiControllerEvent>> PatternNode::getControllers(std::uint8_t number, double begin,
                                                                               double end) const {
    auto controllers = getElementsOfClass<MidiControllerEvent>(begin, end);
    // Keeps only controllers whose number matches exactly.
    std::erase_if(controllers, [number](const auto& controller) { return controller->number != number; });
    return controllers;
}

// Swapping with an empty temporary releases the vector's storage as well as its elements.
void PatternNode::clearEvents() { EventList().swap(events); }

void PatternNode::dumpEvents() const {
    for (const auto& event : events) {
        // Dereferences every entry, so the list must hold no null pointers; the add operations
        // refuse null, but direct edits through eventChildren() are not checked.
        nodetext::printLine("\n\t\tEvent " + nodetext::describe(*event) + ":");
        event->dumpout();
    }
}

void PatternNode::dumpout() const {
    using nodetext::printLine;
    // reference formats the weak link, which may already be expired.
    printLine("\tsequence: " + nodetext::reference(sequence) + ".");
    printLine("\ttrack: " + nodetext::reference(track) + ".");
    printLine("\tid: " + std::to_string(id) + ".");
    printLine("\tchannel: " + std::to_string(channel) + ".");
    printLine("\toffset: " + nodetext::decimal(offset) + ".");
    printLine("\tbars: " + std::to_string(bars) + ".");
    printLine("\tbeats: " + std::to_string(beats) + ".");
    printLine(std::string("\tloop: ") + nodetext::boolean(loop) + ".");
    printLine(std::string("\tmute: ") + nodetext::boolean(mute) + ".");
    printLine(std::string("\tsolo: ") + nodetext::boolean(solo) + ".");
    printLine("\n\tDie Anzahl der Events ist " + std::to_string(events.size()) + ".");
    printLine("\tEvents:");
    dumpEvents();
}
