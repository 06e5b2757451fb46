#pragma once
// An output without a sound device: a thread renders one buffer per buffer
// period of the clock and discards it, or hands it through a preallocated ring
// to a writer thread that appends it to a 32-bit float WAV file (the header is
// brought up to date after each write, so the file is valid while it grows).
// Thread contract: as AudioOutput.

#include "platform/dispatch/SpscRing.h"
#include "platform/engine/AudioOutput.h"

#include <array>
#include <atomic>
#include <thread>

namespace engine {

class PacedAudioOutput final : public AudioOutput {
public:
    // An empty path discards the audio.
    explicit PacedAudioOutput(std::string wavPath);
    ~PacedAudioOutput() override;

    bool start(RenderCallback render, NSError* outError) override;
    void stop() override;

    // Buffers the writer could not take in time (the ring was full).
    std::uint64_t droppedBuffers() const { return dropped_.load(); }

private:
    using Block = std::array<float, FRAMES_PER_BUFFER * CHANNELS>; // interleaved
    static constexpr std::size_t RING_BLOCKS = 256;                 // about 2.7 s of audio

    void renderLoop(std::stop_token stop, RenderCallback render);
    void writeLoop(std::stop_token stop);

    std::string path_;
    void* file_ = nullptr; // SNDFILE*, kept out of this header
    std::unique_ptr<dispatch::SpscRing<Block, RING_BLOCKS>> ring_;
    std::atomic<std::uint64_t> dropped_{0};
    std::jthread writer_;
    std::jthread renderer_;
};

} // namespace engine
