/*
 * Draws the line-number gutter into a RecordingContext pushed as the current graphics context and
 * keeps only the text drawn, with each text's device rectangle. The first tests check one
 * right-aligned number per paragraph, a numbered row after a final line feed, a line separator
 * taking up a number, and a wrapped paragraph keeping a single number. The last test drives
 * _paraNumber directly and watches lastParaLocation and lastParaNumber: they survive edits after
 * the cached paragraph and go back to 0 after an edit before it.
 */
#include "platform/ui/CGContext.h"
#include "ui/editor/LineNumberLayoutManager.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
struct Drawn {
    std::string text;
    CGRect box;
};

// drawBackground draws into the current context, so the recorder is pushed around the call and
// popped afterwards.
std::vector<Drawn> draw(LineNumberLayoutManager& manager, NSRange range) {
    ui::RecordingContext context;
    UIGraphicsPushContext(&context);
    manager.drawBackground(range, CGPoint{0, 0});
    UIGraphicsPopContext();
    std::vector<Drawn> drawn;
    for (const auto& op : context.ops())
        if (op.kind == ui::RecordingContext::Kind::Text) drawn.push_back({op.text, op.deviceRect});
    return drawn;
}

std::vector<std::string> labels(const std::vector<Drawn>& drawn) {
    std::vector<std::string> out;
    for (const auto& d : drawn) out.push_back(d.text);
    return out;
}

// characterCount includes the final paragraph separator: for "a\nb\nc" it is 6, so the length is
// 5.
std::int64_t length(const QTextDocument& d) { return d.characterCount() - 1; }
} // namespace

TEST(LineNumberLayoutManagerTest, NumbersFirstLinesRightAlignedAndTheLineAfterAFinalLineFeed) {
    QTextDocument document("a\nb\nc");
    document.setTextWidth(300);
    LineNumberLayoutManager manager(&document);
    // With a 40-wide gutter, each number's right edge must fall at 36, four points in.
    manager.gutterWidth = 40;
    const auto three = draw(manager, {0, length(document)});
    ASSERT_EQ(labels(three), (std::vector<std::string>{"1", "2", "3"}));
    for (size_t i = 1; i < three.size(); ++i) EXPECT_GT(three[i].box.origin.y, three[i - 1].box.origin.y);
    for (const auto& d : three) EXPECT_NEAR(d.box.origin.x + d.box.size.width, 40 - 4, 0.01);

    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    // A final line feed adds row 4, spaced like the rows above it.
    end.insertText("\n");
    const auto four = draw(manager, {0, length(document)});
    ASSERT_EQ(labels(four), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_NEAR(four[3].box.origin.y - four[2].box.origin.y, four[2].box.origin.y - four[1].box.origin.y, 0.5);
    // The range {0, 2} covers only "a\n", so only "1" is drawn.
    EXPECT_EQ(labels(draw(manager, {0, 2})), (std::vector<std::string>{"1"}));

    QTextDocument empty;
    LineNumberLayoutManager none(&empty);
    // An empty document still shows "1".
    EXPECT_EQ(labels(draw(none, {0, 0})), (std::vector<std::string>{"1"}));
}

// A line separator within a paragraph is a row of its own, as the compiler counts
// it: the paragraph after it is numbered past it.
TEST(LineNumberLayoutManagerTest, ALineSeparatorCountsAsARow) {
    // The first paragraph spans two rows, so "c" is numbered 3, and no number is drawn for the row
    // after the separator.
    QTextDocument document(QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b\nc"));
    document.setTextWidth(300);
    LineNumberLayoutManager manager(&document);
    manager.gutterWidth = 40;
    EXPECT_EQ(labels(draw(manager, {0, length(document)})), (std::vector<std::string>{"1", "3"}));
}

TEST(LineNumberLayoutManagerTest, AWrappedParagraphGetsOneNumber) {
    // 200 copies of "w " make 400 characters, which wrap into more than two lines at width 120 yet
    // receive one number.
    QTextDocument document(QString(200, QChar('w')).replace(QChar('w'), "w ") + "\nz");
    document.setTextWidth(120);
    LineNumberLayoutManager manager(&document);
    manager.gutterWidth = 30;
    EXPECT_EQ(labels(draw(manager, {0, length(document)})), (std::vector<std::string>{"1", "2"}));
    EXPECT_GT(document.firstBlock().layout()->lineCount(), 2);
}

TEST(LineNumberLayoutManagerTest, ParagraphCacheMovesBothWaysAndResetsOnEarlierEdits) {
    QString text;
    for (int i = 0; i < 12; ++i) text += "p" + QString::number(i) + "\n"; // paragraph i starts at 3 * i (i < 10)
    QTextDocument document(text);
    LineNumberLayoutManager manager(&document);
    // Lookups go forward and then back; paragraph 9 starts at 27.
    EXPECT_EQ(manager._paraNumber({6, 2}), 2);
    EXPECT_EQ(manager._paraNumber({0, 2}), 0);
    EXPECT_EQ(manager._paraNumber({27, 2}), 9);
    EXPECT_EQ(manager.lastParaLocation, 27);

    // The same place again answers from the cache, even when the text changed behind it.
    manager.processEditing({}, 0, {40, 0}); // an edit after the cache keeps it
    // A planted number is returned unchanged for the cached location, then restored to 9.
    manager.lastParaNumber = 41;
    EXPECT_EQ(manager._paraNumber({27, 2}), 41);
    manager.lastParaNumber = 9;

    // An insertion at 33, after the cached paragraph, leaves the cache as it was.
    QTextCursor after(&document);
    after.setPosition(33);
    after.insertText("x");
    EXPECT_EQ(manager.lastParaLocation, 27);
    EXPECT_EQ(manager.lastParaNumber, 9);

    // A new line at 1 comes before the cached paragraph, so the cache drops back to the start. The
    // old paragraph 9, now at 28, is found as 10.
    QTextCursor before(&document);
    before.setPosition(1);
    before.insertText("\n"); // a new paragraph before the cached one
    EXPECT_EQ(manager.lastParaLocation, 0);
    EXPECT_EQ(manager.lastParaNumber, 0);
    EXPECT_EQ(manager._paraNumber({28, 2}), 10);
}
