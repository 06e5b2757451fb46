#pragma once
// A MIDI sequence organised as a grid of sections by sixteen channel patterns,
// written as a Standard MIDI File with one track per pattern (opened by a
// Channel Prefix and a Sequence Number meta event) and read back into the grid.
// Thread contract: none of it is locked; one caller at a time. Its own messages
// go straight to standard output, the core's through safeprint.
// Made with MIDIPatternSequence::make().

#include "midi/patterns/PatternSequenceDelegate.h"
#include "midi/sequence/MIDISequence.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MIDIPatternSequence : public MIDISequence {
public:
    // Sixteen patterns, the pattern at position k being the one of channel k.
    class Section {
    public:
        // The section's pattern slots. A slot's pattern is made the first time it is
        // asked for and is the same pattern from then on; until then it is empty and
        // linked to no track. So an empty section holds one pattern (the one with
        // its name), and a grid grown to its last section stays small.
        class PatternList {
        public:
            std::size_t size() const { return slots_.size(); }
            std::shared_ptr<PatternNode>& operator[](std::size_t channel) { return made(channel); }
            const std::shared_ptr<PatternNode>& operator[](std::size_t channel) const { return made(channel); }
            // Like operator[], after a bounds check that throws std::out_of_range.
            const std::shared_ptr<PatternNode>& at(std::size_t channel) const { return made(slots_.at(channel)); }
            bool isMade(std::size_t channel) const { return slots_[channel] != nullptr; }
            // Appends `count` slots whose patterns are not made yet.
            void grow(std::size_t count) { slots_.resize(slots_.size() + count); }

        private:
            std::shared_ptr<PatternNode>& made(std::size_t channel) const { return made(slots_[channel]); }
            static std::shared_ptr<PatternNode>& made(std::shared_ptr<PatternNode>& slot);
            mutable std::vector<std::shared_ptr<PatternNode>> slots_;
        };

        static constexpr std::uint8_t channelCount = 16;
        // Chooses the section that names nothing: the reader's own, for a file gives the names.
        struct Unnamed {};
        Section();
        explicit Section(Unnamed);
        // The patterns lose their events even when a caller still holds one.
        ~Section();
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

        // Appends sixteen patterns and a "New Pattern" track name to the first.
        void create();
        // Empties every pattern; links stay.
        void clear();

        PatternList patterns;
    };
    using SectionList = std::vector<std::shared_ptr<Section>>;

    static constexpr std::uint8_t channelCount = Section::channelCount;
    // Section indices are 16-bit: a grid never holds more than 65536 sections.
    static constexpr std::uint32_t maxSections = 65536;
    // A file counts its tracks in 16 bits, the tempo track among them.
    static constexpr std::uint32_t maxPatternTracks = 65534;

    // The base is built with one track; the grid then takes over its tracks.
    static std::shared_ptr<MIDIPatternSequence> make();

    virtual std::shared_ptr<PatternSequenceDelegate> getPatternDelegate() const { return pattern_delegate; }
    virtual void setPatternDelegate(std::shared_ptr<PatternSequenceDelegate> value) { pattern_delegate = std::move(value); }
    virtual const SectionList& getSections() const { return sections; }
    virtual void setSections(SectionList value) { sections = std::move(value); }
    virtual std::uint16_t getCurrentPatternIndex() const { return currentPatternIndex; }
    virtual void setCurrentPatternIndex(std::uint16_t value) { currentPatternIndex = value; }
    virtual std::uint8_t getCurrentChannelIndex() const { return currentChannelIndex; }
    virtual void setCurrentChannelIndex(std::uint8_t value) { currentChannelIndex = value; }
    virtual std::shared_ptr<PatternNode> getCurrentPattern() const { return currentPattern; }
    virtual void setCurrentPattern(std::shared_ptr<PatternNode> value) { currentPattern = std::move(value); }

    // Reading: the grid holds the file's sections and patterns, and nothing the file does not give (the
    // sections the reader makes name nothing). A file that the grid could not save whole is refused with
    // one line: the grid is then one fresh section in a fresh sequence. A grid that the file gives nothing
    // is one fresh section too.
    virtual void musicTrackToPatterns();
    virtual void patternsToMusicSequence();

    // The grid.
    virtual void createSection();
    virtual void deleteSection(std::uint16_t index);
    virtual void clearSection(std::uint16_t index);
    virtual void clearAllSections();
    virtual void moveSection(std::uint16_t from, std::uint16_t to);
    virtual void muteSection(std::uint16_t index);
    virtual void soloSection(std::uint16_t index);
    // The grid's own pattern; a section index past the grid grows it first.
    virtual std::shared_ptr<PatternNode> getPattern(std::uint16_t sectionIndex, std::uint8_t channelIndex);
    virtual void setPattern(const std::shared_ptr<PatternNode>& patternNode, std::uint16_t sectionIndex,
                            std::uint8_t channelIndex);
    virtual void copyPattern(const std::shared_ptr<PatternNode>& patternNode, std::uint16_t sectionIndex,
                             std::uint8_t channelIndex);
    virtual void clearPattern(std::uint16_t sectionIndex, std::uint8_t channelIndex);
    virtual void movePattern(std::uint16_t sectionIndexFrom, std::uint8_t channelIndexFrom,
                             std::uint16_t sectionIndexTo, std::uint8_t channelIndexTo);
    virtual void soloPattern(std::uint16_t sectionIndexFrom, std::uint8_t channelIndexFrom,
                             std::uint16_t sectionIndexTo, std::uint8_t channelIndexTo);
    virtual void mutePattern(std::uint16_t sectionIndexFrom, std::uint8_t channelIndexFrom,
                             std::uint16_t sectionIndexTo, std::uint8_t channelIndexTo);
    virtual void muteTrack(std::uint8_t index);
    virtual void soloTrack(std::uint8_t index);

    // Writing: every written pattern gets a new track of its own, and no other track stays; the tempo
    // track keeps its tempo changes and takes the grid's events that were read from it, as they are now.
    // A grid that would write more tracks than the reader takes back (maxTracks) is not saved.
    virtual void updateSequence();
    virtual void updateSection(std::uint16_t sectionIndex);
    virtual void updateTrack(std::uint8_t channelIndex);
    virtual void updatePattern(std::uint16_t id);

    // Overrides of the core.
    void sequenceNodeToMusicSequence() override;
    void patternNodeToMusicTrack(const std::shared_ptr<PatternNode>& patternNode, MusicTrack musicTrack) override;
    void saveToFile(const foundation::URL& url) override;
    void loadFromFile(const foundation::URL& url) override;
    void musicSequenceToSequenceNode() override;
    void iterateEvents(MusicTrack track, std::int64_t index) override;

protected:
    MIDIPatternSequence() = default;

    std::shared_ptr<PatternSequenceDelegate> pattern_delegate;
    SectionList sections;
    std::uint16_t currentPatternIndex = 0;
    std::uint8_t currentChannelIndex = 0;
    std::shared_ptr<PatternNode> currentPattern;

private:
    // The Channel Prefix and Sequence Number events that the writer puts in front of a pattern.
    static bool isSelector(const EventNode& event);
    // A pattern is written when it holds an event that its track carries: one besides the selectors and
    // what the reader took from the tempo track into this pattern.
    bool holdsContent(const PatternNode& pattern) const;
    // The event was read from the tempo track into this pattern (and is saved in the tempo track while it
    // stays there; put into another pattern, it is that pattern's event).
    bool isFromTempoTrack(const std::shared_ptr<EventNode>& event, const PatternNode& pattern) const;
    std::size_t patternsToWrite() const;
    // The patterns holding an event that a save writes, in their track or in the tempo track: what the reader
    // counts toward the bound.
    std::size_t patternsWithSavedEvents() const;
    // What a file holds and the reader takes back: maxTracks, within maxPatternTracks.
    std::size_t patternTrackLimit() const;
    // No pattern keeps a link; the tracks stay.
    void unlinkPatterns();
    // Deletes every track but the tempo track; no pattern keeps a link.
    void removeAllTracks();
    // The tempo track as the grid now has it: its tempo changes stay, every other event goes, and the grid's
    // events read from it that still stand in their pattern are written into it in the order they were
    // read. noErr, or the status of the call that failed (the tempo track is then as it was).
    OSStatus writeTempoTrack();
    // Writes the tempo track's tempo changes and then the grid's tempo-track events into `into`.
    OSStatus fillTempoTrack(MusicTrack tempoTrack, MusicTrack into);
    // Forgets the tempo-track events that no longer stand in the pattern they were read into.
    void keepTempoTrackEventsInPlace();

    // Reading. The first reason the grid cannot take the file whole ends the read; the grid is then refused.
    void refuseRead(const std::string& reason);
    // The reason a grid with more patterns with events than patternTrackLimit() is refused.
    std::string gridTooLarge() const;
    bool readRefused() const { return !readRefusal_.empty(); }
    // A refused read: one line naming the file and the reason, then a fresh sequence and grid.
    void refuseReadGrid();
    // The file or, without one, the sequence, as a refusal or warning names it.
    std::string readSource() const;
    // Sections at the grid's end that hold nothing but selectors go: a save would not keep them.
    void dropEmptyLastSections();

    // Set while a file is read: why it is refused (empty while it is not), the path for the lines, the
    // patterns that hold events the file gives them (and whether the tempo track filled one of them), and
    // the events that no pattern could take.
    std::string readRefusal_;
    std::string readingFrom_;
    std::string readingTrack_;
    std::unordered_set<const PatternNode*> patternsWithContent_;
    bool tempoTrackCounted_ = false;
    std::size_t eventsWithoutChannel_ = 0;
    // The grid events read from the tempo track, in the order read, each with the pattern it was put in (held,
    // so that no other node can take an address of theirs), and where each stands in that list.
    struct TempoTrackEvent {
        std::shared_ptr<EventNode> event;
        std::weak_ptr<PatternNode> pattern;
    };
    bool readingTempoTrack_ = false;
    std::vector<TempoTrackEvent> tempoTrackEvents_;
    std::unordered_map<const EventNode*, std::size_t> tempoTrackIndex_;
    void forgetTempoTrackEvents();

    // True when the grid has the slot; otherwise says which index is out of it (the grid never grows here).
    bool isSlot(std::uint16_t sectionIndex, std::uint8_t channelIndex) const;
    // getPattern's work: grows the grid up to the section, with a warning and named sections; a file's
    // sequence numbers grow it silently (every one of them is valid) with sections that name nothing.
    std::shared_ptr<PatternNode> patternGrowing(std::uint16_t sectionIndex, std::uint8_t channelIndex,
                                                bool fromFile);
    // Appends a section, named or not, and tells the delegate.
    void appendSection(bool named);
    // Deletes the pattern's track and empties it; a pattern without a track stays as it is.
    void unlinkAndClear(PatternNode& pattern);
    // Header pair in front, channel, offset, a new track, then the events.
    void writePattern(const std::shared_ptr<PatternNode>& pattern, std::uint16_t section, std::uint8_t channel);
    // Reading one event of a pattern track.
    void readEvent(std::int64_t index, double time, MusicEventType type, const void* record, std::uint32_t size);
    void readMeta(double time, const void* record, std::uint32_t size);
    void readChannelMessage(double time, const void* record, std::uint32_t size);
    // True when a meta or system-exclusive payload of `length` bytes fits a node; otherwise the read is
    // refused (a node would hold it cut).
    bool payloadFits(std::uint32_t length);
    // Writes one grid event into a music track: a meta event of a type without a class of its own as it
    // came, every other through the event factory.
    void writeGridEvent(const std::shared_ptr<EventNode>& event, MusicTrack track);
    // The pattern of the current selection takes the node; false when the read is refused or the selected
    // channel is none (the node is then counted as left out).
    bool putInGrid(const std::shared_ptr<EventNode>& node);
    // Put in the grid, then the delegate hears of it.
    template <class Node>
    void placeInGrid(const std::shared_ptr<Node>& node, void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&));
    // Notes and user events go to the node tree, by track index (the tempo track's to track node 0).
    template <class Node>
    void placeInTree(std::int64_t index, const std::shared_ptr<Node>& node,
                     void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&));
};
