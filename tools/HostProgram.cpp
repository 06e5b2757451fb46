/*
 * Drives one run of the headless host from the argument list to an exit status. runHost answers
 * --help itself and turns an escaped out-of-memory into its own report. host then works in three
 * guarded stages: options, parameters and input files are checked before the unit exists; the
 * factory creates the unit; set-up and rendering run under handlers that release render resources
 * before reporting. Usage errors end with status 2, other failures with status 1, and a script
 * problem reported after a clean render also ends with 1. After each step in which the unit
 * worked, settle runs the hook and drains the main run loop, so the unit's queued log lines come
 * out in order.
 */
#include "tools/HostProgram.h"

#include "tools/HostMIDIEvents.h"
#include "tools/HostRenderer.h"
#include "tools/HostWavFiles.h"
#include "tools/OptionChecks.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/CLocale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

namespace {

// Flushes stdout first so that whatever was already printed there comes before the message. Only
// the usage status appends the usage text. Returns the status so callers can end with `return
// report(...)`.
int report(int status, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "moq-host: %s\n", message.c_str());
    if (status == HOST_EXIT_USAGE) std::fputs(hostUsageText(), stderr);
    return status;
}

// Every bus runs at the host's rate, keeping the channel count the unit chose.
void setBusRates(const std::shared_ptr<AUAudioUnitBusArray>& busses, double sampleRate) {
    // A unit without this bus array has nothing to set.
    if (!busses) return;
    for (const auto& bus : busses->busses()) {
        // A bus without a format is given two channels.
        const AVAudioChannelCount channels = bus->format() ? bus->format()->channelCount() : 2;
        // A refusal is a render error, not a usage error, so through host's handlers it ends with
        // status 1.
        if (!bus->setFormat(AVAudioFormat::standardFormat(sampleRate, channels)))
            throw HostRenderError("the unit refuses " + foundation::formatC("%.0f", sampleRate) + " Hz");
    }
}

// With no parameter tree or no such address, the range passed is 0 to 0, but
// requireParameterInRange throws on the missing parameter before looking at it, so the pointer
// returned is never null.
std::shared_ptr<AUParameter> requireParameter(AUAudioUnit& unit, const HostParameterSetting& setting) {
    const auto tree = unit.parameterTree();
    auto parameter = tree ? tree->parameterWithAddress(setting.address) : nullptr;
    requireParameterInRange(setting, parameter != nullptr, parameter ? parameter->minValue() : 0.0,
                            parameter ? parameter->maxValue() : 0.0);
    return parameter;
}

} // namespace

// Existence is checked before range, so a missing parameter is reported by its address rather than
// against a meaningless range. Both bounds are inclusive: with a range of 0 to 1, a value of 1
// passes and 1.5 is refused.
void requireParameterInRange(const HostParameterSetting& setting, bool exists, double minValue, double maxValue) {
    if (!exists) throw HostUsageError("--param: the unit has no parameter at address " + std::to_string(setting.address));
    if (setting.value < minValue || setting.value > maxValue)
        throw HostUsageError("--param: " + foundation::formatC("%g", setting.value) + " lies outside " +
                             foundation::formatC("%g", minValue) + " to " + foundation::formatC("%g", maxValue) +
                             " for address " + std::to_string(setting.address));
}

namespace {
int host(const std::vector<std::string>& arguments, const HostUnitFactory& makeUnit,
         const HostParameterCheck& checkParameter) {
    HostOptions options;
    HostMIDIEventList events;
    HostAudio input;
    try {
        options = parseHostOptions(arguments);
        // The check may be empty; when it is given, every setting is tested before any unit
        // exists, so a refused value leaves nothing written.
        if (checkParameter)
            for (const auto& setting : options.parameters) checkParameter(setting);
        if (options.midiPath) events = readHostMIDIEventFile(*options.midiPath);
        if (options.inputWavPath) {
            // Only as many frames as the render reaches are read, within the input byte limit.
            input = readHostAudioFile(*options.inputWavPath, hostRenderedFrames(options), hostInputAudioLimit(options));
            // There is no resampling, so the rates must match exactly: a 44100 Hz file with the
            // host at 48000 Hz is refused.
            if (input.sampleRate != options.sampleRate)
                throw HostUsageError("--in: " + *options.inputWavPath + " runs at " +
                                     foundation::formatC("%g", input.sampleRate) + " Hz, the host at " +
                                     foundation::formatC("%g", options.sampleRate) + " Hz (use --rate)");
        }
        // The first thing written, once nothing else can be refused; the unit finds
        // the folder through the environment when it is created.
        if (options.documentsPath)
            ::setenv("XDG_DOCUMENTS_DIR", makeHostDocumentsFolder(*options.documentsPath).c_str(), 1);
    } catch (const HostUsageError& error) {
        return report(HOST_EXIT_USAGE, error.what());
    }

    HostedUnit hosted;
    try {
        hosted = makeUnit();
        // A factory that returns no unit without throwing still counts as a failure, with status
        // 1.
        if (!hosted.unit) throw HostRenderError("the unit could not be created");
    } catch (const HostUnitUnavailable& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "moq-host: %s\n", error.what());
        return HOST_EXIT_USAGE;
    } catch (const std::bad_alloc&) {
        // Passed up to runHost's out-of-memory report; this catch must precede the std::exception
        // one because bad_alloc derives from it.
        throw;
    } catch (const std::exception& error) {
        return report(HOST_EXIT_FAILED, error.what());
    }
    AUAudioUnit& unit = *hosted.unit;
    const auto settle = [&hosted] {
        if (hosted.afterUnitWork) hosted.afterUnitWork();
        dispatch::RunLoop::main().drain();
    };
    // settle is also used after set-up and after deallocation, each time the unit has done work.
    settle(); // what the unit logged while it was created
    // On the way out after a failure: the unit lets go of its render resources as a host would have it do.
    const auto release = [&] {
        // A failure may come before allocation, so resources are released only when they are held.
        if (unit.renderResourcesAllocated()) unit.deallocateRenderResources();
        settle();
    };

    // Kept outside the try so that a script problem found after a successful render is reported
    // only after everything else has run, with status 1.
    std::optional<std::string> scriptProblem;
    try {
        std::vector<std::shared_ptr<AUParameter>> parameters;
        // Every address is resolved before anything is allocated. The vector keeps the order of
        // options.parameters, which the value loop further on relies on.
        for (const auto& setting : options.parameters) parameters.push_back(requireParameter(unit, setting));
        if (options.scriptPath && !hosted.compileScript) throw HostUsageError("--script: this unit takes no scripts");

        // Rates are set before allocation; channel counts stay as the unit chose them.
        setBusRates(unit.inputBusses(), options.sampleRate);
        setBusRates(unit.outputBusses(), options.sampleRate);
        AVAudioChannelCount outputChannels = 0;
        if (options.outputWavPath) {
            const auto busses = unit.outputBusses();
            // Read after setBusRates, which may have replaced the bus format while keeping its
            // channel count.
            const auto bus = busses ? (*busses)[0] : nullptr;
            if (!bus || !bus->format()) throw HostRenderError("the unit has no output bus with a format");
            outputChannels = bus->format()->channelCount();
            // Past what its sizes hold a WAV file would be written on with wrong ones: a
            // render that long is refused before anything runs, as an over-long option is.
            if (const std::uint64_t most = wavFloatMaxFrames(outputChannels); hostRenderedFrames(options) > most) {
                // Printed directly rather than through report: status 2, but without the usage
                // text.
                std::fflush(stdout);
                std::fprintf(stderr,
                             "moq-host: --out: the render would take %llu frames (--buffers x --frames), more than a "
                             "WAV file of %u channel(s) holds: %llu frames (%s s at %s Hz)\n",
                             static_cast<unsigned long long>(hostRenderedFrames(options)), outputChannels,
                             static_cast<unsigned long long>(most),
                             foundation::formatC("%.0f", std::floor(static_cast<double>(most) / options.sampleRate)).c_str(),
                             foundation::formatC("%g", options.sampleRate).c_str());
                return HOST_EXIT_USAGE;
            }
        }
        // Only ever raised, never lowered, so a unit with a larger maximum keeps it.
        if (unit.maximumFramesToRender() < options.framesPerBuffer) unit.setMaximumFramesToRender(options.framesPerBuffer);

        HostRenderSettings settings;
        settings.framesPerBuffer = options.framesPerBuffer;
        settings.bufferCount = options.bufferCount;
        // The hook itself, not a copy: it may keep state between calls.
        settings.afterUnitWork = [&hosted] {
            if (hosted.afterUnitWork) hosted.afterUnitWork();
        };
        settings.renderThreadExit = hosted.renderThreadExit;
        // Built before allocation: the constructor hands the unit its MIDI output block before the
        // render block is fetched.
        HostRenderer renderer(unit, std::move(events), settings);

        NSError error;
        // The NSError's code is the only detail carried into the message.
        if (!unit.allocateRenderResources(&error))
            throw HostRenderError("the unit cannot allocate its render resources (status " +
                                  std::to_string(error.code) + ")");
        // The unit is given an absolute path, whatever the current directory. The script is
        // compiled after allocation and before the parameter values are set.
        if (options.scriptPath) hosted.compileScript(std::filesystem::absolute(*options.scriptPath).string());
        // parameters[i] pairs with options.parameters[i] because the two vectors were built in the
        // same order.
        for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i]->setValue(options.parameters[i].value);
        settle();

        // The output file is created last, once everything that could be refused was checked.
        std::unique_ptr<HostWavWriter> output;
        // Created only now, so a refusal earlier leaves no file and no temporary behind.
        if (options.outputWavPath)
            output = std::make_unique<HostWavWriter>(*options.outputWavPath, options.sampleRate, outputChannels);
        // Without --in the renderer gets null, and every pull is answered with silence.
        renderer.run(options.inputWavPath ? &input : nullptr, output.get());
        // finish renames the temporary file into place; if it fails, the writer's destructor
        // removes the temporary file.
        if (output && !output->finish())
            throw HostRenderError("cannot write the output audio file (" + output->error() + ")");
        // Asked before the render resources go.
        if (hosted.scriptProblem) scriptProblem = hosted.scriptProblem();
        unit.deallocateRenderResources();
        settle();
        // Printed after deallocation and settle, so that MIDI the unit sends while releasing (such
        // as notes-off) is included.
        renderer.printLateMIDI();
        if (const std::size_t unsent = renderer.unsentEvents())
            std::fprintf(stderr, "moq-host: %zu MIDI input event(s) lie after the last rendered sample and were not sent\n",
                         unsent);
        const std::uint64_t rendered = hostRenderedFrames(options);
        // For example, a 100000-frame file under 100 buffers of 512 frames (51200 rendered)
        // reports 48800 frames left out.
        if (options.inputWavPath && input.framesInFile > rendered)
            std::fprintf(stderr, "moq-host: %llu frame(s) of --in audio lie after the last rendered sample and were left out\n",
                         static_cast<unsigned long long>(input.framesInFile - rendered));
    } catch (const HostUsageError& error) {
        // Each handler releases the render resources before reporting, so the unit is torn down as
        // a host would do it.
        release();
        return report(HOST_EXIT_USAGE, error.what());
    } catch (const std::bad_alloc&) {
        release();
        throw;
    } catch (const std::exception& error) {
        release();
        return report(HOST_EXIT_FAILED, error.what());
    }
    // Reached only after the render resources were released.
    if (scriptProblem) return report(HOST_EXIT_FAILED, *scriptProblem);
    std::fflush(stdout);
    return HOST_EXIT_OK;
}
} // namespace

int runHost(const std::vector<std::string>& arguments, const HostUnitFactory& makeUnit,
            const HostParameterCheck& checkParameter) {
    // Checked before parsing, so --help succeeds whatever the other arguments are.
    if (asksForHelp(arguments)) {
        std::fputs(hostUsageText(), stdout);
        return HOST_EXIT_OK;
    }
    try {
        return host(arguments, makeUnit, checkParameter);
    } catch (const std::bad_alloc&) {
        return reportOutOfMemory("moq-host");
    }
}
