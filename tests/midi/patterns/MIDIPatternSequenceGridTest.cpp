// The grid: construction, growth, deletion with linked tracks, replacing and
// clearing patterns, and the operations that change nothing.

#include "tests/midi/patterns/PatternTestHelpers.h"

#include "midi/model/EventNodes.h"

namespace {

using Lines = std::vector<std::string>;
// The exact line printed when setPattern or clearPattern gets a section index past the grid;
// unlike getPattern, these calls refuse instead of growing the grid.
const char* const SECTION_ERROR = "Fehler: Der Index ist größer als die Anzahl der verfügbaren Sektionen.";
// The line printed for a channel of 16 or more, since a section's slots are channels 0 to 15;
// getPattern, setPattern and clearPattern all print it and leave the slot alone.
const char* const CHANNEL_ERROR = "Fehler: Der Index ist größer als die Anzahl der verfügbaren Kanäle.";

// Adds nothing to SequenceCoreTest; it only gives these tests their own suite name.
class PatternGrid : public SequenceCoreTest {};

} // namespace

TEST_F(PatternGrid, ANewSequenceHoldsOneSectionWrittenIntoOneTrack) {
    auto s = quietPatternSequence();
    ASSERT_EQ(s->getSections().size(), 1u);
    const auto& patterns = s->getSections()[0]->patterns;
    ASSERT_EQ(patterns.size(), 16u);
    const auto& first = patterns[0]->events;
    ASSERT_EQ(first.size(), 3u);
    const auto prefix = std::dynamic_pointer_cast<MetaChannelPrefixEvent>(first[0]);
    const auto number = std::dynamic_pointer_cast<MetaSequenceNumberEvent>(first[1]);
    const auto name = std::dynamic_pointer_cast<MetaTrackNameEvent>(first[2]);
    ASSERT_TRUE(prefix && number && name);
    EXPECT_EQ(prefix->getPrefix(), 0);
    EXPECT_EQ(number->getSequenceNumber(), 0);
    EXPECT_EQ(std::string(name->data.begin(), name->data.end()), "New Pattern");
    // Only pattern 0 holds events in a fresh sequence, so it alone becomes a track, hence exactly
    // one track.
    for (std::size_t c = 1; c < 16; ++c) EXPECT_TRUE(patterns[c]->isEmpty()) << c;
    EXPECT_EQ(s->getNumberOfTracks(), 1);
    EXPECT_TRUE(patterns[0]->link == s->getTrack(0));
    EXPECT_EQ(s->getMaxTracks(), 10000);
    EXPECT_EQ(s->getLoadFlag(), 0u);
}

TEST_F(PatternGrid, GetPatternGrowsTheGridOnceAndRefusesChannelSixteen) {
    auto s = quietPatternSequence();
    auto delegate = std::make_shared<RecordingPatternDelegate>();
    s->setPatternDelegate(delegate);
    std::shared_ptr<PatternNode> got;
    // Section 3 of a one-section grid needs three new sections: one warning covers the whole
    // growth, while the delegate hears each new section count, 2, 3 and 4.
    EXPECT_EQ(linesPrintedBy([&] { got = s->getPattern(3, 0); }), Lines{SECTION_WARNING});
    ASSERT_EQ(s->getSections().size(), 4u);
    EXPECT_EQ(got, s->getSections()[3]->patterns[0]);
    EXPECT_EQ(delegate->calls, (Lines{"created 2", "created 3", "created 4"}));

    // Channel 16 is refused with nullptr, and the grid does not grow because section 0 already
    // exists.
    EXPECT_EQ(linesPrintedBy([&] { got = s->getPattern(0, 16); }), Lines{CHANNEL_ERROR});
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(s->getPattern(0, 15), s->getSections()[0]->patterns[15]);
    // A channel past the grid still lets the section index grow it.
    EXPECT_EQ(linesPrintedBy([&] { got = s->getPattern(5, 16); }), (Lines{SECTION_WARNING, CHANNEL_ERROR}));
    EXPECT_EQ(got, nullptr);
    // The growth from 4 to 6 sections stays even though the call then returned nullptr for the
    // channel.
    EXPECT_EQ(s->getSections().size(), 6u);
}

TEST_F(PatternGrid, TheLastSectionIndexGrowsTheGridToItsLimitAndNoFurther) {
    // Counts the announcements instead of recording each: the grid grows by 65535 sections here.
    struct CountingDelegate : PatternSequenceDelegate {
        std::size_t created = 0;
        std::uint32_t lastCount = 0;
        void onSectionCreated(std::uint32_t count) override {
            ++created;
            lastCount = count;
        }
        // Growth must only add sections, so any deletion reported here fails the test.
        void onSectionDeleted(std::uint16_t) override { ADD_FAILURE() << "no section is deleted here"; }
    };
    auto s = quietPatternSequence();
    auto delegate = std::make_shared<CountingDelegate>();
    s->setPatternDelegate(delegate);

    std::shared_ptr<PatternNode> got;
    // 65535 is the largest section index, so the grid grows from its one section to 65536: 65535
    // creations, the last announced with count 65536, and still one warning line.
    EXPECT_EQ(linesPrintedBy([&] { got = s->getPattern(65535, 15); }), Lines{SECTION_WARNING});
    ASSERT_EQ(s->getSections().size(), 65536u);
    EXPECT_EQ(got, s->getSections()[65535]->patterns[15]);
    EXPECT_EQ(delegate->created, 65535u);
    EXPECT_EQ(delegate->lastCount, 65536u);

    // The grid is full: another section is neither made nor announced, and the last index needs no growth.
    const Lines lines = linesPrintedBy([&] {
        // On a full grid createSection neither adds nor announces a section, and it prints
        // nothing.
        s->createSection();
        got = s->getPattern(65535, 0);
    });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(s->getSections().size(), 65536u);
    EXPECT_EQ(delegate->created, 65535u);
    EXPECT_EQ(got, s->getSections()[65535]->patterns[0]);
}

// Writing a full grid prints the first few of its per-event lines and one line that
// counts the rest, however many events it writes; every event is written.
TEST_F(PatternGrid, WritingManyEventsPrintsTheFirstFewLinesAndACount) {
    auto s = quietPatternSequence();
    // 4 sections × 16 channels × 100 controllers gives 6400 controller events, spaced 0.01 apart
    // within each pattern.
    constexpr int SECTIONS = 4, PER_PATTERN = 100;
    for (int section = 0; section < SECTIONS; ++section)
        for (std::uint8_t channel = 0; channel < 16; ++channel)
            for (int i = 0; i < PER_PATTERN; ++i)
                s->getPattern(static_cast<std::uint16_t>(section), channel)->addEvent(controller(i * 0.01));
    const Lines lines = linesPrintedBy([&] { s->updateSequence(); });
    // Thousands of events are written, yet fewer than 40 lines come out, because the per-event
    // lines stop early.
    EXPECT_LT(lines.size(), 40u);
    ASSERT_FALSE(lines.empty());
    const std::string last = lines.back();
    const std::string lead = "MIDISequence::Info: ";
    // rfind with position 0 only matches at the start, so this checks that the last line begins
    // with the lead.
    ASSERT_EQ(last.rfind(lead, 0), 0u) << last;
    // The text between the lead and the next space is the count; everything after it must be this
    // fixed sentence.
    EXPECT_EQ(last.substr(last.find(' ', lead.size())), " more events were written without a line each.");
    // The events and the selectors and names each pattern holds, less the lines printed.
    EXPECT_GT(std::stoul(last.substr(lead.size())), static_cast<unsigned long>(SECTIONS * 16 * PER_PATTERN - 40));
    // All 64 patterns hold events, so each is written as a track of its own.
    EXPECT_EQ(s->getNumberOfTracks(), SECTIONS * 16);
}

TEST_F(PatternGrid, DeletingSectionsDeletesTheirTracksAndTellsTheDelegate) {
    auto s = quietPatternSequence();
    linesPrintedBy([&] {
        s->getPattern(1, 2)->addEvent(controller(0.0));
        s->getPattern(2, 5)->addEvent(controller(1.0));
        s->updateSequence();
    });
    // Every section's first pattern holds its name: sections 1 and 2 write two tracks each.
    ASSERT_EQ(s->getNumberOfTracks(), 5);
    auto delegate = std::make_shared<RecordingPatternDelegate>();
    s->setPatternDelegate(delegate);

    // With sections 0 to 2, index 3 is past the grid; deleteSection and clearSection both refuse
    // it with the same line.
    EXPECT_EQ(linesPrintedBy([&] { s->deleteSection(3); }), Lines{"Fehler: Die Anzahl der Sektionen ist kleiner als der Index."});
    EXPECT_EQ(linesPrintedBy([&] { s->clearSection(3); }), Lines{"Fehler: Die Anzahl der Sektionen ist kleiner als der Index."});
    const auto formerSecond = s->getSections()[2];
    // Removing section 1 shifts section 2 down to index 1 and drops section 1's two tracks, so 5 −
    // 2 = 3 remain and the delegate hears "deleted 1".
    linesPrintedBy([&] { s->deleteSection(1); });
    EXPECT_EQ(s->getSections()[1], formerSecond);
    EXPECT_EQ(s->getNumberOfTracks(), 3);
    EXPECT_EQ(delegate->calls, Lines{"deleted 1"});

    delegate->calls.clear();
    const auto held = s->getSections()[1]->patterns[5];
    linesPrintedBy([&] { s->clearAllSections(); });
    // clearAllSections deletes from the last section down to 0, then makes one fresh section
    // announced with count 1; no track remains.
    EXPECT_EQ(delegate->calls, (Lines{"deleted 1", "deleted 0", "created 1"}));
    EXPECT_EQ(s->getNumberOfTracks(), 0);
    ASSERT_EQ(s->getSections().size(), 1u);
    EXPECT_EQ(s->getSections()[0]->patterns[0]->events.size(), 1u);
    // A pattern a caller still holds was emptied with its section.
    EXPECT_TRUE(held->isEmpty());
    EXPECT_FALSE(held->link);
}

TEST_F(PatternGrid, SetAndClearPatternDropOnlyLinkedPatterns) {
    struct Case {
        const char* name;
        bool linked;
        bool useSet;
    };
    // These four cases cross a linked or unlinked pattern with replacing it or clearing it.
    for (const Case c : {Case{"set over linked", true, true}, Case{"set over unlinked", false, true},
                         Case{"clear linked", true, false}, Case{"clear unlinked", false, false}}) {
        SCOPED_TRACE(c.name);
        auto s = quietPatternSequence();
        auto old = s->getPattern(0, 4);
        linesPrintedBy([&] {
            old->addEvent(controller(1.0));
            // updateSection(0) writes the section, which links pattern 4 to a track; without it
            // pattern 4 stays unlinked and has no track to drop.
            if (c.linked) s->updateSection(0);
        });
        const std::int64_t tracksBefore = s->getNumberOfTracks();
        auto replacement = PatternNode::create();
        linesPrintedBy([&] { c.useSet ? s->setPattern(replacement, 0, 4) : s->clearPattern(0, 4); });
        // Only a linked pattern is emptied, and only then does one track go; in every case the old
        // pattern ends without a link.
        EXPECT_EQ(old->isEmpty(), c.linked);
        EXPECT_FALSE(old->link);
        EXPECT_EQ(s->getNumberOfTracks(), tracksBefore - (c.linked ? 1 : 0));
        // clearPattern leaves the old object in its slot, while setPattern puts the replacement
        // there.
        EXPECT_EQ(s->getSections()[0]->patterns[4], c.useSet ? replacement : old);
    }

    auto s = quietPatternSequence();
    const auto slot = s->getSections()[0]->patterns[1];
    const struct {
        std::function<void()> call;
        Lines lines;
    } refusals[] = {
        {[&] { s->setPattern(nullptr, 0, 1); }, {"Warnung: Das Pattern ist undefiniert."}},
        {[&] { s->setPattern(PatternNode::create(), 1, 1); }, {SECTION_ERROR}},
        {[&] { s->setPattern(PatternNode::create(), 0, 16); }, {CHANNEL_ERROR}},
        {[&] { s->clearPattern(1, 1); }, {SECTION_ERROR}},
        {[&] { s->clearPattern(0, 16); }, {CHANNEL_ERROR}},
    };
    // Each refused call prints exactly its one line; setPattern at section 1 does not grow the
    // one-section grid.
    for (const auto& r : refusals) EXPECT_EQ(linesPrintedBy(r.call), r.lines);
    EXPECT_EQ(s->getSections()[0]->patterns[1], slot);
    EXPECT_EQ(s->getSections().size(), 1u);
}

TEST_F(PatternGrid, OperationsThatDoNothingChangeNothing) {
    auto s = quietPatternSequence();
    auto delegate = std::make_shared<RecordingPatternDelegate>();
    s->setPatternDelegate(delegate);
    const auto pattern = s->getSections()[0]->patterns[0];
    const auto events = pattern->events;
    // None of these calls may print a line, tell the delegate anything, or alter the grid, pattern
    // 0's events or its track.
    const Lines lines = linesPrintedBy([&] {
        s->moveSection(0, 1);
        s->muteSection(0);
        s->soloSection(0);
        s->copyPattern(PatternNode::create(), 0, 1);
        s->movePattern(0, 0, 0, 1);
        s->soloPattern(0, 0, 0, 1);
        s->mutePattern(0, 0, 0, 1);
        s->muteTrack(0);
        s->soloTrack(0);
        s->updatePattern(0);
        s->sequenceNodeToMusicSequence();
    });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(s->getSections().size(), 1u);
    EXPECT_EQ(s->getSections()[0]->patterns[0], pattern);
    EXPECT_EQ(pattern->events, events);
    // Track 0 still holds the three events of the fresh pattern 0.
    EXPECT_EQ(eventCount(s->getTrack(0)), 3u);
    EXPECT_EQ(s->getNumberOfTracks(), 1);
}

TEST_F(PatternGrid, ASecondCreateOfASectionAddsSixteenMorePatterns) {
    MIDIPatternSequence::Section section;
    // A default Section already holds sixteen patterns, so calling create on it appends sixteen
    // more, giving 32.
    section.create();
    ASSERT_EQ(section.patterns.size(), 32u);
    EXPECT_EQ(section.patterns[0]->events.size(), 2u);
    // The appended slots start empty; only slot 0 holds events.
    EXPECT_TRUE(section.patterns[16]->isEmpty());
}
