#pragma once
// Writes planar float audio as AAC in an MP4 file with the "M4A " brand, through
// libavcodec's own AAC encoder. Output is bit-exact for the same input.
// Any thread.

#include <string>
#include <vector>

namespace loops {

// False with the library's text in `error` when the file cannot be written.
bool writeM4A(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
              std::string& error);

} // namespace loops
