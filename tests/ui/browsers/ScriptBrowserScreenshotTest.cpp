// A picture of the script browser for a person to look at: every row kind, one folder
// open. And what the picture should show of every row: one block, its caption over
// a smaller grey detail line, the buttons centred on the row, a folder's marker.

#include "tests/ui/browsers/BrowserFixture.h"

#include "ui/browsers/BrowserCaption.h"

#include <QPushButton>

using browsertest::BrowserFixture;

TEST_F(BrowserFixture, ScriptBrowserScreenshot) {
    write("Arpeggiator.as");
    write("Chords.asm");
    write("Manual.pdf");
    write("Bright.aupreset");
    write("Song.fullstate");
    write("Drums/info.txt", "Kicks, snares and fills");
    write("Drums/Fill.as");
    write("Drums/Notes.txt");
    write("Keys/Piano.as");
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;
    table.didSelectRowAt(table, {0, rowOf("Drums")});
    browser->view()->resize(720, 560);
    moqtest::processPendingEvents();
    EXPECT_EQ(table.numberOfRows(), 10);

    int rowsSeen = 0;
    for (std::int64_t row = 0; row < table.numberOfRows(); ++row) {
        UITableViewCell* cell = table.cellForRow({0, row});
        if (!cell || !cell->isVisible()) continue;
        ++rowsSeen;
        const auto views = cell->contentView()->subviews();
        auto* caption = dynamic_cast<BrowserCaption*>(views.at(0));
        auto* detail = qobject_cast<UILabel*>(views.at(1));
        ASSERT_TRUE(caption && detail) << row;
        EXPECT_LE(caption->geometry().bottom(), detail->geometry().top()) << row << ": caption above the detail";
        EXPECT_LT(detail->font().pointSizeF(), caption->font().pointSizeF()) << row;
        EXPECT_GE(caption->geometry().top(), 0) << row;
        EXPECT_LE(detail->geometry().bottom(), cell->height()) << row << ": the row holds its texts";
        for (std::size_t i = 2; i < views.size(); ++i) {
            auto* button = qobject_cast<QPushButton*>(views[i]);
            ASSERT_TRUE(button) << row;
            EXPECT_NEAR(button->y() + button->height() / 2.0, cell->height() / 2.0, 1.0) << row << ": centred on the row";
        }
        const auto& item = FileEnumerator::shared().fileTree.filelist.at(std::size_t(row));
        EXPECT_EQ(caption->marker(), item->isDirectory ? folderMarker(item->_expanded) : "") << row;
    }
    EXPECT_GE(rowsSeen, 8);
    EXPECT_EQ(dynamic_cast<BrowserCaption*>(table.cellForRow({0, rowOf("Drums")})->contentView()->subviews().at(0))->marker(),
              "\xE2\x96\xBE") << "an open folder points down";
    EXPECT_TRUE(moqtest::saveScreenshot(*browser->view(), "script-browser.png").has_value());
}
