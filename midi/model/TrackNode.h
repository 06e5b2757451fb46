#pragma once
// A pattern node that is a track of a sequence: events live in its inherited
// list, patterns form an optional second level below it.

#include "midi/model/PatternNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class TrackNode : public PatternNode {
public:
    explicit TrackNode(Passkey);
    static std::shared_ptr<TrackNode> create();

    using PatternList = std::vector<std::shared_ptr<PatternNode>>;

    bool isTempoTrack = false;
    PatternList patterns;

    // Events and patterns both emptied.
    void clear();
    // The first pattern with the id, or a fresh unattached PatternNode.
    std::shared_ptr<PatternNode> getPattern(std::uint16_t id) const;
    // Advances the id counter (so the next event id skips one), attaches the
    // pattern and its events to this track and returns the pattern's own id.
    std::uint16_t addPattern(const std::shared_ptr<PatternNode>& pattern);
    bool removePattern(std::uint16_t id);
    bool removePattern(const std::shared_ptr<PatternNode>& pattern);   // by identity
    void removePattern(AtIndex at);   // an index outside the list changes nothing
    std::int64_t getPatternCount() const { return static_cast<std::int64_t>(patterns.size()); }
    PatternList& patternChildren() { return patterns; }
    std::shared_ptr<PatternNode> patternChild(std::uint16_t withUID) const { return getPattern(withUID); }
    // An index outside the list gives a fresh unattached PatternNode.
    std::shared_ptr<PatternNode> patternChild(AtIndex at) const;
    void clearPatterns();

    // Like the pattern's, but points the event back at this track.
    std::int64_t addEvent(const std::shared_ptr<EventNode>& event) override;
    void dumpout() const override;

private:
    std::weak_ptr<TrackNode> weakSelf() const;
};
