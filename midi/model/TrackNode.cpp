/*
 * Extends PatternNode with a list of patterns. Events added directly to a track get a weak back
 * reference to the track, not to a pattern. Added patterns are pointed at this track and its
 * sequence, and so are the events they already hold. Lookups by id or index return a fresh
 * unattached pattern instead of null. clear empties both lists.
 */
#include "midi/model/TrackNode.h"

#include "midi/model/NodeLists.h"
#include "midi/model/NodeText.h"
#include "midi/model/SequenceNode.h"


TrackNode::TrackNode(Passkey key) : PatternNode(key) {
    // Overrides the pattern defaults for these two texts; the others keep the pattern defaults.
    text = "Spur Beschreibung";
    name = "Spur Name";
}

std::shared_ptr<TrackNode> TrackNode::create() { return std::make_shared<TrackNode>(Passkey{}); }

std::weak_ptr<TrackNode> TrackNode::weakSelf() const {
    // In a const member weak_from_this has a const PatternNode type, so it is locked, made
    // non-const and cast down; the downcast relies on create() having built a TrackNode. If
    // nothing owns the node, the result is empty.
    return std::static_pointer_cast<TrackNode>(std::const_pointer_cast<PatternNode>(weak_from_this().lock()));
}

std::int64_t TrackNode::addEvent(const std::shared_ptr<EventNode>& event) {
    if (!event) return -1;
    // Sets the event's track link, not its pattern link as PatternNode::addEvent does.
    event->track = weakSelf();
    return enlist(event);
}

void TrackNode::clear() {
    clearEvents();
    clearPatterns();
}

namespace {
auto hasID(std::uint16_t id) {
    return [id](const std::shared_ptr<PatternNode>& pattern) { return pattern->id == id; };
}
} // namespace

std::shared_ptr<PatternNode> TrackNode::getPattern(std::uint16_t id) const {
    auto found = nodelists::findFirst(patterns, hasID(id));
    return found ? found : PatternNode::create();
}

std::uint16_t TrackNode::addPattern(const std::shared_ptr<PatternNode>& pattern) {
    if (!pattern) return 0;
    // Advances the shared counter without storing the value; the pattern's id stays as it was.
    SequenceNode::counter.fetch_add(1);
    pattern->sequence = sequence;
    pattern->track = weakSelf();
    patterns.push_back(pattern);
    // Re-points events the pattern already held, so they refer to this track.
    for (const auto& event : pattern->events) event->track = pattern->track;
    return pattern->id;
}

bool TrackNode::removePattern(std::uint16_t id) { return nodelists::removeFirst(patterns, hasID(id)); }

bool TrackNode::removePattern(const std::shared_ptr<PatternNode>& pattern) {
    return nodelists::removeSame(patterns, pattern);
}

void TrackNode::removePattern(AtIndex at) { nodelists::removeAt(patterns, at.index); }

std::shared_ptr<PatternNode> TrackNode::patternChild(AtIndex at) const {
    auto found = nodelists::elementAt(patterns, at.index);
    return found ? found : PatternNode::create();
}

// Swapping with an empty temporary also releases the list's storage.
void TrackNode::clearPatterns() { PatternList().swap(patterns); }

void TrackNode::dumpout() const {
    using nodetext::printLine;
    printLine("\tsequence: " + nodetext::reference(sequence) + ".");
    printLine(std::string("\tisTempoTrack: ") + nodetext::boolean(isTempoTrack) + ".");
    printLine("\tchannel: " + std::to_string(channel) + ".");
    printLine("\n\tDie Anzahl der Events ist " + std::to_string(events.size()) + ".");
    printLine("\tEvents:");
    dumpEvents();
    printLine("\n\tDie Anzahl der Patterns ist " + std::to_string(patterns.size()) + ".");
    printLine("\tPatterns:");
    for (const auto& pattern : patterns) {
        printLine("\n\t\tPattern " + nodetext::describe(*pattern) + ":");
        // Each pattern prints its own dump after its heading line.
        pattern->dumpout();
    }
}
