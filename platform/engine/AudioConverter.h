#pragma once
// Converts whole blocks of planar float audio between sample rates (through
// libswresample) and channel counts. Used off the render thread only: files are
// converted when they are scheduled, never while a buffer is rendered.

#include <cstdint>
#include <vector>

namespace engine {

using PlanarAudio = std::vector<std::vector<float>>;

// Mono feeds every output channel, stereo into mono is averaged, otherwise
// channel i feeds channel i and extra output channels stay silent.
PlanarAudio mapChannels(const PlanarAudio& input, std::uint32_t outputChannels);

// The same audio at `outputRate`, with round(frames × outputRate / inputRate)
// frames, so a loop keeps its length. Empty on a failure of the converter.
PlanarAudio convertRate(const PlanarAudio& input, double inputRate, double outputRate);

} // namespace engine
