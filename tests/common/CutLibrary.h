#pragma once
// A copy of a shared library cut short as a full disk or an interrupted install
// leaves one: its headers whole, its loaded segments not (every library the tests
// cut maps far more than this).

#include <cstdint>
#include <filesystem>

namespace moqtest {

inline constexpr std::uintmax_t CUT_LIBRARY_BYTES = 64 * 1024;

void copyCutLibrary(const std::filesystem::path& from, const std::filesystem::path& to);

// A whole copy whose last loaded segment's header is damaged: how is it damaged.
enum class SegmentDamage {
    SmallerInMemoryThanInTheFile, // p_memsz below p_filesz
    EndPastAnyFile,               // p_offset + p_filesz past 2^64
};
void copyLibraryWithDamagedSegment(const std::filesystem::path& from, const std::filesystem::path& to,
                                   SegmentDamage damage);

} // namespace moqtest
