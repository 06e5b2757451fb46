// Audio files open by content, decode whole, and refuse what is not audio or is
// too long, with the decoding library's text.

#include "tests/platform/engine/AudioFixtures.h"

#include "platform/engine/AVAudioFile.h"
#include "tests/common/TestSupport.h"
#include "tools/LoopSynth.h"
#include "tools/M4AEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using enginetest::Planar;

namespace {

// Turns a filesystem path into the file URL that initForReading takes.
foundation::URL urlOf(const std::filesystem::path& p) { return foundation::URL::fileURLWithPath(p.string()); }

TEST(AVAudioFile, OpensByContentNotByName) {
    moqtest::TempDir dir;
    // Two planar channels of four frames; the second is the first negated.
    const Planar ramp{{0.0f, 0.25f, 0.5f, 0.75f}, {-0.0f, -0.25f, -0.5f, -0.75f}};
    const auto wav = dir.path() / "loop.m4a"; // a WAV under a misleading name
    // Written at 22050 Hz; the reader must report that rate.
    ASSERT_TRUE(enginetest::writeWav(wav, ramp, 22050));
    NSError error;
    const auto file = AVAudioFile::initForReading(urlOf(wav), &error);
    ASSERT_TRUE(file) << error.localizedDescription();
    EXPECT_EQ(file->length(), 4);
    EXPECT_EQ(file->processingFormat()->sampleRate(), 22050.0);
    EXPECT_EQ(file->processingFormat()->channelCount(), 2u);
    // Exact equality: the samples read back unchanged.
    EXPECT_EQ(file->channelData(), ramp);
    EXPECT_EQ(file->url().path(), wav.string());

    const auto flac = dir.path() / "loop.wav"; // FLAC named .wav
    // FLAC at 16 bits rounds the samples, which is why the check below allows 1e-4.
    ASSERT_TRUE(enginetest::writeWav(flac, {{0.5f, -0.5f, 0.25f}}, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    const auto flacFile = AVAudioFile::initForReading(urlOf(flac), &error);
    ASSERT_TRUE(flacFile) << error.localizedDescription();
    EXPECT_EQ(flacFile->length(), 3);
    EXPECT_NEAR(flacFile->channelData()[0][1], -0.5f, 1e-4);
}

TEST(AVAudioFile, EncodedM4ADecodesToItsLengthAndTone) {
    moqtest::TempDir dir;
    const auto path = dir.path() / "tone.m4a";
    const double seconds = 1.5;
    // A 1 kHz tone with a peak of 0.5, lasting 1.5 s at 44.1 kHz, in stereo.
    const auto tone = loops::sineTone(1000.0, 0.5, seconds, 44100.0, 2);
    std::string text;
    ASSERT_TRUE(loops::writeM4A(path.string(), tone, 44100, text)) << text;

    NSError error;
    const auto file = AVAudioFile::initForReading(urlOf(path), &error);
    ASSERT_TRUE(file) << error.localizedDescription();
    EXPECT_EQ(file->processingFormat()->sampleRate(), 44100.0);
    ASSERT_EQ(file->processingFormat()->channelCount(), 2u);
    // The encoder's priming and padding are cut: exactly what was encoded.
    EXPECT_EQ(file->length(), static_cast<AVAudioFramePosition>(seconds * 44100.0));
    const auto& left = file->channelData()[0];
    // Measures from 0.1 s after the start to 0.1 s before the end, away from the edges.
    const std::size_t from = 4410, to = static_cast<std::size_t>(file->length()) - 4410;
    EXPECT_NEAR(enginetest::toneFrequency(left, from, to, 44100.0), 1000.0, 1.0);
    // A sine with a peak of 0.5 has an RMS of 0.5/√2 ≈ 0.354, so the ratio must be within 0.2 dB
    // of 0 dB.
    EXPECT_NEAR(enginetest::decibels(enginetest::rms(left, from, to) / (0.5 / std::sqrt(2.0))), 0.0, 0.2);
}

TEST(AVAudioFile, RefusesWhatIsNotPlayableAudio) {
    moqtest::TempDir dir;
    const auto m4a = dir.path() / "whole.m4a";
    std::string text;
    ASSERT_TRUE(loops::writeM4A(m4a.string(), loops::sineTone(440.0, 0.3, 1.0, 44100.0, 1), 44100, text)) << text;
    // The bytes of a valid M4A; the truncated case keeps only the first 200 of them.
    const std::string bytes = moqtest::readFile(m4a);

    // Twenty minutes and one second at 1 kHz: small on disk, too long to loop.
    const auto tooLong = dir.path() / "long.wav";
    // 1,201,000 frames at 1000 Hz is 1201 s, one second past 20 minutes.
    ASSERT_TRUE(enginetest::writeWav(tooLong, {std::vector<float>(1'201'000, 0.0f)}, 1000,
                                     SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        const char* what;
        std::filesystem::path path;
        const char* textPart; // a piece of the text the error must carry
    };
    const Case cases[] = {
        {"garbage", dir.write("garbage.m4a", std::string(4096, '\x5a')), ""},
        {"empty", dir.write("empty.wav", ""), ""},
        {"missing", dir.path() / "nowhere.m4a", ""},
        {"truncated m4a", dir.write("cut.m4a", bytes.substr(0, 200)), ""},
        {"a text file", dir.write("notes.txt", "these are not samples\n"), ""},
        {"over twenty minutes", tooLong, "20 minutes"},
    };
    for (const auto& c : cases) {
        NSError error;
        EXPECT_FALSE(AVAudioFile::initForReading(urlOf(c.path), &error)) << c.what;
        EXPECT_NE(error.code, 0) << c.what;
        EXPECT_FALSE(error.message.empty()) << c.what;
        // An empty textPart is found at position 0 of any string, so only the too-long case checks
        // the wording.
        EXPECT_NE(error.localizedDescription().find(c.textPart), std::string::npos) << c.what << ": " << error.message;
    }
}

} // namespace
