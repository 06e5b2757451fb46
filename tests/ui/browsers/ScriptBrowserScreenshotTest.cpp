// A picture of the script browser for a person to look at: every row kind, one folder open.

#include "tests/ui/browsers/BrowserFixture.h"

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
    EXPECT_TRUE(moqtest::saveScreenshot(*browser->view(), "script-browser.png").has_value());
}
