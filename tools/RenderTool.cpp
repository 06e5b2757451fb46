/*
 * Parses the command line into RenderOptions, then renders a MIDI event file offline into a float
 * stereo WAV file. Audio flows from the synthesizer, through the peak limiter unless it is turned
 * off, into the engine's main mixer. Each fixed-size buffer pulled from the engine is measured for
 * peak and RMS, then appended to the writer. The render length is fixed before anything starts:
 * the last event's offset plus the tail, rounded up to whole buffers, and checked against
 * renderFrameLimit. Parse and read errors end with the usage text, later failures go through fail,
 * and runRenderTool turns running out of memory or thread resources into a message.
 */
#include "tools/RenderTool.h"

#include "hosted/AUPeakLimiter.h"
#include "hosted/AudioUnitMIDISynth.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/engine/units/MIDISynthUnit.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/CLocale.h"
#include "tools/HostMIDIEvents.h"
#include "tools/HostWavFiles.h"
#include "tools/OptionChecks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

const char* renderUsageText() {
    return "usage: moq-render --midi FILE --out WAV [--rate HZ] [--frames N] [--tail S] [--max-length S]\n"
           "                  [--soundfont PATH] [--volume X] [--pregain DB] [--no-limiter]\n";
}

// The limit is floor(maxSeconds × rate): the default 3600 s at 48000 Hz gives 172,800,000 frames.
// The comparison is made in double before the cast, so a product past the integer range (up to 1e9
// s is accepted) is never converted.
std::uint64_t renderFrameLimit(const RenderOptions& options) {
    const double frames = std::floor(options.maxSeconds * options.sampleRate);
    return frames >= static_cast<double>(RENDER_WAV_MAX_FRAMES) ? RENDER_WAV_MAX_FRAMES
                                                                 : static_cast<std::uint64_t>(frames);
}

namespace {
// A bank's path is taken from the working directory, as every other path is; a
// bare name that is not there is looked for in the system's sound-font folder.
// The synthesizer is handed the absolute path, so it looks nowhere else.
std::string soundBankPath(const std::string& value) {
    std::error_code error;
    std::filesystem::path path(value);
    // Only a bare name that is missing from the working directory is looked up in the system
    // folder; a name with a '/' never is. When the system copy is missing too, the relative path
    // stays and is reported under that name.
    if (value.find('/') == std::string::npos && !std::filesystem::exists(path, error)) {
        const auto system = std::filesystem::path(foundation::SYSTEM_SOUND_FONT_FOLDER) / value;
        if (std::filesystem::exists(system, error)) path = system;
    }
    requireReadableFile("--soundfont", path.string(), foundation::readlimit::SOUND_BANK);
    const auto absolute = std::filesystem::absolute(path, error);
    // When the absolute path cannot be formed, the path as found is returned rather than failing.
    return error ? path.string() : absolute.string();
}
} // namespace

// Arguments are read in pairs, except --no-limiter, which stands alone. Paths are checked as they
// are read, so the first bad option is the one reported; the required options and the input/output
// clash are checked only after the loop.
RenderOptions parseRenderOptions(const std::vector<std::string>& arguments) {
    RenderOptions options;
    bool haveMIDI = false, haveOut = false, maxLengthGiven = false;
    std::vector<std::string> seen;
    // Refuses text that does not parse as a number and any value outside [min, max], quoting both
    // bounds in the message.
    auto number = [](const std::string& option, const std::string& text, double min, double max) {
        const auto value = parseNumber(text);
        if (!value || *value < min || *value > max)
            refuseOption(option + " must be a number between " + foundation::formatC("%g", min) + " and " +
                         foundation::formatC("%g", max) + ", not '" + text + "'");
        return *value;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // `seen` holds only option words, because values are skipped by the ++i below; "--tail 1
        // --tail 2" is refused.
        for (const auto& earlier : seen)
            if (earlier == option) refuseOption(option + " is given more than once");
        seen.push_back(option);
        if (option == "--no-limiter") {
            options.limiter = false;
            continue;
        }
        static const char* const known[] = {"--midi",      "--out",    "--rate",    "--frames",    "--tail",
                                            "--soundfont", "--volume", "--pregain", "--max-length"};
        bool isKnown = false;
        for (const char* name : known) isKnown = isKnown || option == name;
        // A word without a leading "--" reaches here only where an option was expected, so it is
        // called an unexpected argument.
        if (!isKnown) refuseOption(option.rfind("--", 0) == 0 ? "unknown option '" + option + "'"
                                                              : "unexpected argument '" + option + "'");
        if (i + 1 >= arguments.size()) refuseOption(option + " needs a value");
        // The next word is taken as the value whatever it looks like, even one starting with "--".
        const std::string& value = arguments[++i];
        if (option == "--midi") {
            requireReadableFile(option, value, foundation::readlimit::MIDI_FILE);
            options.midiPath = value;
            haveMIDI = true;
        } else if (option == "--out") {
            requireWritableTarget(option, value);
            options.outputPath = value;
            haveOut = true;
        } else if (option == "--rate") {
            options.sampleRate = number(option, value, HOST_MIN_SAMPLE_RATE, HOST_MAX_SAMPLE_RATE);
        } else if (option == "--frames") {
            options.framesPerBuffer = static_cast<std::uint32_t>(parseCount(option, value, 1, HOST_MAX_FRAMES_PER_BUFFER));
        } else if (option == "--tail") {
            options.tailSeconds = number(option, value, 0.0, 3600.0);
        } else if (option == "--soundfont") {
            options.soundFontPath = soundBankPath(value);
        } else if (option == "--volume") {
            options.volume = static_cast<float>(number(option, value, 0.0, 1000.0));
        } else if (option == "--pregain") {
            options.preGain = number(option, value, -40.0, 40.0);
        } else if (option == "--max-length") {
            // Zero is allowed here and checked against the WAV bound below: at 48000 Hz, 1e9 s
            // would be 4.8e13 frames.
            options.maxSeconds = number(option, value, 0.0, 1e9);
            maxLengthGiven = true;
        }
    }
    // Checked once the rate is known. At a high rate the default hour is more than a
    // WAV file holds and is lowered to that (renderFrameLimit); a length the user
    // gives past it is refused, so that the bound never differs from what was asked.
    if (maxLengthGiven && options.maxSeconds * options.sampleRate > static_cast<double>(RENDER_WAV_MAX_FRAMES))
        refuseOption("--max-length: a WAV file holds at most " + std::to_string(RENDER_WAV_MAX_FRAMES) + " frames, " +
                     foundation::formatC("%.0f", std::floor(RENDER_WAV_MAX_FRAMES / options.sampleRate)) + " s at " +
                     foundation::formatC("%g", options.sampleRate) + " Hz, not " +
                     foundation::formatC("%g", options.maxSeconds) + " s");
    if (!haveMIDI) refuseOption("--midi is required");
    if (!haveOut) refuseOption("--out is required");
    if (sameFile(options.midiPath, options.outputPath)) refuseOption("--out would overwrite the input " + options.midiPath);
    return options;
}

namespace {
// Turns an amplitude into dBFS, so 0.5 gives -6.02. Zero gives "-inf" instead of the log of zero.
std::string decibels(double value) {
    return value > 0 ? foundation::formatC("%.2f", 20.0 * std::log10(value)) : std::string("-inf");
}

// Runs what is queued on the main run loop, then prints the message. Every failure after parsing
// exits with 2.
int fail(const std::string& message) {
    dispatch::RunLoop::main().drain();
    std::fprintf(stderr, "moq-render: %s\n", message.c_str());
    return 2;
}
} // namespace

namespace {
int render(const std::vector<std::string>& arguments) {
    RenderOptions options;
    HostMIDIEventList events;
    try {
        options = parseRenderOptions(arguments);
        events = readHostMIDIEventFile(options.midiPath);
    } catch (const HostUsageError& e) {
        std::fprintf(stderr, "moq-render: %s\n%s", e.what(), renderUsageText());
        return 2;
    }
    // Until the last event plus the tail, in whole buffers, within the limit.
    const AUEventSampleTime lastEvent = events.empty() ? 0 : events.sampleOffset(events.size() - 1);
    const auto wanted = static_cast<std::uint64_t>(lastEvent) +
                        static_cast<std::uint64_t>(std::ceil(options.tailSeconds * options.sampleRate));
    // Rounds up to whole buffers: the last event at 1000 with a 1 s tail at 48000 Hz wants 49000
    // frames, and (49000 + 511) / 512 gives 96 buffers, 49152 frames. The max keeps one buffer
    // when nothing is wanted.
    const std::uint64_t buffers = std::max<std::uint64_t>(1, (wanted + options.framesPerBuffer - 1) / options.framesPerBuffer);
    // The rounded length is what is checked, so rounding up alone can push a render past its
    // limit.
    if (const std::uint64_t limit = renderFrameLimit(options); buffers * options.framesPerBuffer > limit)
        return fail("the render would take " + std::to_string(buffers * options.framesPerBuffer) +
                    " frames (the last event at sample " + std::to_string(lastEvent) +
                    ", then the tail), more than its limit of " + std::to_string(limit) + " frames (" +
                    foundation::formatC("%g", static_cast<double>(limit) / options.sampleRate) + " s at " +
                    foundation::formatC("%g", options.sampleRate) + " Hz; --max-length sets it)");
    if (options.soundFontPath) ::setenv(foundation::SOUND_BANK_SETTING, options.soundFontPath->c_str(), 1);
    const std::string bank = foundation::systemSoundBankURL().path();

    const auto stereo = AVAudioFormat::standardFormat(options.sampleRate, 2);
    auto engine = std::make_shared<AVAudioEngine>();
    // Offline manual rendering is set up before any node is attached or started, in the stereo
    // format every connection below uses.
    if (!engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, options.framesPerBuffer))
        return fail("the engine cannot render at this rate and buffer size");
    auto synth = AudioUnitMIDISynth::init(engine);
    synth->create("moq-render");
    // The synthesizer loads the bank setting when it is made: a bank that did not
    // load ends the run before anything is preloaded or written.
    const auto synthUnit = std::dynamic_pointer_cast<MIDISynthUnit>(synth->audioUnit());
    // A unit that is not a MIDISynthUnit, or one holding a different bank, counts as a bank that
    // did not load.
    if (!synthUnit || synthUnit->soundBankPath() != bank) {
        synth->destroy();
        return fail("the sound bank " + bank + " does not load");
    }
    synth->initialize();
    synth->setVolume(options.volume);
    // Declared outside the branch so the limiter's effect node outlives the render loop.
    std::unique_ptr<AUPeakLimiter> limiter;
    std::shared_ptr<AVAudioNode> last = synth->avAudioUnit();
    bool connected = true;
    if (options.limiter) {
        limiter = std::make_unique<AUPeakLimiter>();
        limiter->setPreGain(options.preGain);
        // If attaching fails, the connect is skipped, and the false result short-circuits the
        // mixer connection below.
        connected = engine->attachNode(limiter->internalEffect()) &&
                    engine->connect(last, limiter->internalEffect(), stereo);
        last = limiter->internalEffect();
    }
    NSError error;
    if (!connected || !engine->connect(last, engine->mainMixerNode(), stereo) || !engine->start(&error)) {
        synth->destroy();
        return fail("the engine does not start (status " + std::to_string(error.code) + ")");
    }

    // The writer is made only once the engine runs, so the earlier failures return before it is
    // created.
    std::unique_ptr<HostWavWriter> writer;
    try {
        writer = std::make_unique<HostWavWriter>(options.outputPath, options.sampleRate, 2);
    } catch (const HostUsageError& e) {
        // Stopped and destroyed in the order of the normal ending below.
        engine->stop();
        synth->destroy();
        return fail(e.what());
    }
    AVAudioPCMBuffer buffer(stereo, options.framesPerBuffer);
    const auto schedule = synthUnit->scheduleMIDIEventBlock();
    std::size_t next = 0;
    double peak = 0, sumSquares = 0;
    for (std::uint64_t b = 0; b < buffers; ++b) {
        // Offsets are absolute sample times. Buffer b covers [b × frames, (b + 1) × frames), and
        // every event still unsent that falls before its end is scheduled now.
        const auto start = static_cast<AUEventSampleTime>(b * options.framesPerBuffer);
        // Each buffer's events are handed over just before it renders, so the
        // synthesizer's queue never holds more than one buffer's worth.
        for (; next < events.size() && events.sampleOffset(next) < start + options.framesPerBuffer; ++next)
            schedule(events.sampleOffset(next), 0, static_cast<NSInteger>(events.length(next)), events.bytes(next));
        OSStatus status = 0;
        if (engine->renderOffline(options.framesPerBuffer, buffer, &status) != AVAudioEngineManualRenderingStatus::Success)
            return fail("rendering failed (status " + std::to_string(status) + ")");
        // Peak and sum of squares cover both channels together, in double.
        const float* channels[2] = {buffer.channelData(0), buffer.channelData(1)};
        for (const float* channel : channels)
            for (std::uint32_t i = 0; i < options.framesPerBuffer; ++i) {
                peak = std::max(peak, static_cast<double>(std::fabs(channel[i])));
                sumSquares += static_cast<double>(channel[i]) * channel[i];
            }
        if (!writer->write(channels, options.framesPerBuffer))
            return fail("cannot write " + options.outputPath + " (" + writer->error() + ")");
        // Draining after each buffer keeps main-loop work from piling up over a long render.
        dispatch::RunLoop::main().drain();
    }
    // finish must succeed before the statistics are printed.
    if (!writer->finish()) return fail("cannot write " + options.outputPath + " (" + writer->error() + ")");
    engine->stop();
    synth->destroy();
    dispatch::RunLoop::main().drain();
    const std::uint64_t frames = buffers * options.framesPerBuffer;
    std::printf("rendered %llu frames at %s Hz: peak %s dBFS, rms %s dBFS\n", static_cast<unsigned long long>(frames),
                foundation::formatC("%.0f", options.sampleRate).c_str(), decibels(peak).c_str(),
                decibels(std::sqrt(sumSquares / (2.0 * static_cast<double>(frames)))).c_str());
    std::fflush(stdout);
    return 0;
}
} // namespace

int runRenderTool(const std::vector<std::string>& arguments) {
    if (asksForHelp(arguments)) {
        std::fputs(renderUsageText(), stdout);
        return 0;
    }
    try {
        return render(arguments);
    } catch (const std::bad_alloc&) {
        // reportOutOfMemory gives the program's result.
        return reportOutOfMemory("moq-render");
    } catch (const std::system_error& error) {
        // A thread of the engine or the synthesizer that would not start.
        if (error.code() != std::errc::resource_unavailable_try_again && error.code() != std::errc::not_enough_memory)
            throw;
        // Flushing stdout first keeps earlier output ahead of the error line.
        std::fflush(stdout);
        std::fprintf(stderr, "moq-render: resources ran out (%s)\n", error.what());
        return 1;
    }
}
