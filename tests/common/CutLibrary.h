#pragma once
// Damaged copies of a shared library, as a full disk, an interrupted install or an
// interrupted preallocated copy leave them. Each is made from the library's own
// program headers, so it damages what the loader maps whatever the build's layout;
// a library whose headers leave no room for the damage fails the test with a
// message saying so (call them under ASSERT_NO_FATAL_FAILURE).

#include <cstdint>
#include <filesystem>

namespace moqtest {

// A copy cut short inside its last loaded segment (its headers whole);
// `heldBytes` receives the copy's length.
void copyCutLibrary(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::uintmax_t* heldBytes = nullptr);

// A copy of full length whose bytes from `fromOffset` on are zeros: where an
// interrupted preallocated copy stopped.
void copyLibraryWithZeroTail(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::uintmax_t fromOffset);

// Where the library's loaded segments' bytes begin and end in its file: the first
// loaded segment's offset and the greatest end (p_offset + p_filesz).
struct LoadedBytes {
    std::uintmax_t begin = 0;
    std::uintmax_t end = 0;
    std::uintmax_t lastSegmentBegin = 0; // the offset of the segment that ends last
};
void readLoadedBytes(const std::filesystem::path& library, LoadedBytes& bytes);

// A whole copy whose program headers are damaged: how are they damaged. The first
// two the header check sees; the loader faults on the others, which only a load
// can tell.
enum class SegmentDamage {
    SmallerInMemoryThanInTheFile, // the last loaded segment's p_memsz below its p_filesz
    EndPastAnyFile,               // the last loaded segment's p_offset + p_filesz past 2^64 - 1
    DynamicSectionOnSecondSegment, // the dynamic section moved to the second loaded segment's start (code, mostly)
    SecondOverFirst,              // the second loaded segment's address the first's: they overlap
};
void copyLibraryWithDamagedSegment(const std::filesystem::path& from, const std::filesystem::path& to,
                                   SegmentDamage damage);

} // namespace moqtest
