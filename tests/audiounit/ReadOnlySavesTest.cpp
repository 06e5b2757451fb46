// Every save that replaces a file through the atomic write, over a read-only file
// in a writable folder: the file stays as it was and one line says why. The mode
// alone makes it read-only, so that this holds for a privileged user too.

#include "tests/common/TestSupport.h"

#include "audiounit/MOQPreset.h"
#include "midi/events/AUMIDIEventEx.h"
#include "midi/patterns/MIDIPatternSequence.h"
#include "midi/sequence/MIDISequence.h"
#include "midi/units/AUMIDIRecorder.h"
#include "platform/dispatch/RunLoop.h"
#include "support/UserDefaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using ::testing::HasSubstr;

namespace {

// Drains the main run loop before capturing, so lines queued by earlier work stay out of the
// capture, then runs the save and drains again, so lines the save posts to the run loop are
// printed inside it; returns all that was printed in between.
std::string linesPrintedBySave(const std::function<void()>& save) {
    dispatch::RunLoop::main().drain();
    moqtest::CaptureStdout out;
    save();
    dispatch::RunLoop::main().drain();
    return out.finish();
}

TEST(ReadOnlySaves, EverySavePathKeepsAReadOnlyFileAndSaysSo) {
    namespace fs = std::filesystem;
    moqtest::TempDir home;
    // XDG_CONFIG_HOME points at the temporary folder, so the user defaults file is looked for
    // under home/"MOQ Ornitone", which is the folder created below.
    moqtest::ScopedEnv config("XDG_CONFIG_HOME", home.str());
    const fs::path defaults = home.path() / "MOQ Ornitone" / "read-only-saves.plist";
    fs::create_directories(defaults.parent_path());
    const auto url = [&](const std::string& name) { return foundation::URL::fileURLWithPath((home.path() / name).string()); };
    const std::string refused = " may not be written: Permission denied";
    // One save path: the file it must leave alone, how to run the save, and the text the printed
    // output must contain when the save is refused.
    struct Case {
        const char* what;
        fs::path file;
        std::function<void()> save;
        std::string line; // what the printed line holds
    };
    const Case cases[] = {
        {"preset", home.path() / "kept.aupreset", [&] { MOQPreset().save(url("kept.aupreset")); },
         "Could not save the file '" + (home.path() / "kept.aupreset").string() + "'. (" +
             (home.path() / "kept.aupreset").string() + refused + ")"},
        {"user defaults", defaults,
         [] { UserDefaults("read-only-saves").setObject("key", foundation::PropertyList("value")); },
         "Could not store the values of 'read-only-saves': " + defaults.string() + refused},
        {"sequence file", home.path() / "kept.mid", [&] { MIDISequence::make<MIDISequence>()->saveToFile(url("kept.mid")); },
         "Die MIDI Datei konnte nicht gespeichert werden. : -36 (Permission denied)"},
        {"pattern file", home.path() / "kept-grid.mid",
         [&] { MIDIPatternSequence::make()->saveToFile(url("kept-grid.mid")); },
         "Die MIDI Datei konnte nicht gespeichert werden. : -36 (Permission denied)"},
        {"recorder", home.path() / "take.mid",
         [&] {
             // The take holds one note-on (status 0x90, key 60, velocity 100) at time 0, recorded
             // between start and stop, before it is saved.
             AUMIDIRecorder recorder;
             recorder.start(0);
             const std::uint8_t note[3] = {0x90, 60, 100};
             recorder.record(AUMIDIEventEx(AURenderEventType::MIDI, note, 3, 0));
             recorder.stop();
             recorder.save(url("take.mid"));
         },
         "The take could not be saved to '" + (home.path() / "take.mid").string() +
             "' (it may not be written (Permission denied))"},
    };
    // Written into each file before its save; the check after the save compares the file's whole
    // content to it.
    const std::string kept = "a file its owner made read-only";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(c.file) << kept; }
        // Replaces the mode with read for owner, group and others, dropping every write bit. The
        // folder stays writable, so a save could still create a temporary file beside the file.
        fs::permissions(c.file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const std::string printed = linesPrintedBySave(c.save);
        // A substring match, because the save may print other lines around the expected one.
        EXPECT_THAT(printed, HasSubstr(c.line));
        EXPECT_EQ(moqtest::readFile(c.file), kept);
        // Any dot-named entry in the file's folder counts as a leftover temporary file; the list
        // must be empty.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(c.file.parent_path()))
            if (entry.path().filename().string().front() == '.') left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{}) << "no temporary file";
        // Writable again, the same save replaces it.
        fs::permissions(c.file, fs::perms::owner_write, fs::perm_options::add);
        linesPrintedBySave(c.save);
        EXPECT_NE(moqtest::readFile(c.file), kept);
    }
}

} // namespace
