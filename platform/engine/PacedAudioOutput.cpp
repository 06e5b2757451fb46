/*
 * Renders audio on its own thread, paced by the steady clock. When a path is set, the rendered
 * audio also goes to a WAV file through libsndfile. start() opens the file and makes the ring
 * before either thread runs, so neither thread ever sees them half made. The render thread is the
 * ring's only producer and the writer thread its only consumer. stop() undoes start() in reverse
 * order and may be called more than once.
 */
#include "platform/engine/PacedAudioOutput.h"

#include <sndfile.h>

#include <chrono>

namespace engine {
namespace {
constexpr OSStatus kAudio_FileNotFoundError = -43;
} // namespace

PacedAudioOutput::PacedAudioOutput(std::string wavPath) : path_(std::move(wavPath)) {}

PacedAudioOutput::~PacedAudioOutput() { stop(); }

bool PacedAudioOutput::start(RenderCallback render, NSError* outError) {
    // Finishes any earlier run, so its threads and file are gone before new ones are made.
    stop();
    if (!path_.empty()) {
        SF_INFO info{};
        info.samplerate = static_cast<int>(SAMPLE_RATE);
        info.channels = static_cast<int>(CHANNELS);
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path_.c_str(), SFM_WRITE, &info);
        if (!file) {
            // libsndfile's text for the failed open goes with the status.
            if (outError) *outError = NSError{NSOSStatusErrorDomain, kAudio_FileNotFoundError, sf_strerror(nullptr)};
            return false;
        }
        file_ = file;
        ring_ = std::make_unique<dispatch::SpscRing<Block, RING_BLOCKS>>();
        writer_ = std::jthread([this](std::stop_token stop) { writeLoop(stop); });
    }
    renderer_ = std::jthread([this, render = std::move(render)](std::stop_token stop) { renderLoop(stop, render); });
    return true;
}

void PacedAudioOutput::stop() {
    // The renderer is stopped first, so nothing enters the ring after the writer's final pass.
    if (renderer_.joinable()) {
        renderer_.request_stop();
        renderer_.join();
    }
    if (writer_.joinable()) {
        writer_.request_stop();
        writer_.join(); // the writer empties the ring before it ends
    }
    if (file_) {
        sf_close(static_cast<SNDFILE*>(file_));
        file_ = nullptr;
    }
    ring_.reset();
}

void PacedAudioOutput::renderLoop(std::stop_token stop, RenderCallback render) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(FRAMES_PER_BUFFER / SAMPLE_RATE));
    std::array<std::array<float, FRAMES_PER_BUFFER>, CHANNELS> planes{};
    std::array<float*, CHANNELS> channels{};
    for (std::size_t c = 0; c < CHANNELS; ++c) channels[c] = planes[c].data();
    // Deadlines are absolute, so time spent rendering does not add drift to the pacing.
    auto next = Clock::now();
    while (!stop.stop_requested()) {
        render(FRAMES_PER_BUFFER, channels.data());
        // A full ring drops the block and counts it, but pacing goes on.
        if (ring_ && !ring_->emplace([&](Block& block) {
                for (std::size_t i = 0; i < FRAMES_PER_BUFFER; ++i)
                    for (std::size_t c = 0; c < CHANNELS; ++c) block[i * CHANNELS + c] = planes[c][i];
            }))
            dropped_.fetch_add(1);
        next += period;
        const auto now = Clock::now();
        // After a long stall the clock starts afresh instead of rendering a burst.
        if (now - next > std::chrono::seconds(1)) next = now;
        std::this_thread::sleep_until(next);
    }
}

void PacedAudioOutput::writeLoop(std::stop_token stop) {
    auto* file = static_cast<SNDFILE*>(file_);
    auto writeAll = [&] {
        bool wrote = false;
        // consume() returns false once the ring is empty.
        while (ring_->consume([&](const Block& block) {
            sf_writef_float(file, block.data(), FRAMES_PER_BUFFER);
        }))
            wrote = true;
        // The header is updated only when new frames were written.
        if (wrote) sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    };
    while (!stop.stop_requested()) {
        writeAll();
        // The ring is polled every 5 ms, well within the time the ring can hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A last pass takes what the renderer pushed before it stopped.
    writeAll();
}

} // namespace engine
