/*
 * Makes damaged copies of an ELF shared library, working from the program headers read out of the
 * file's bytes. loadedSegmentHeaders checks the ELF header and collects the file offsets of the
 * PT_LOAD header entries. readLoadedBytesOf reduces these to the lowest segment offset, the
 * greatest segment end and the start of the segment reaching that end. copyCutLibrary truncates a
 * copy inside that segment, copyLibraryWithZeroTail zeros a tail, and
 * copyLibraryWithDamagedSegment rewrites header entries in place. The helpers are void and check
 * with gtest ASSERTs, which only return from the failing helper, so each caller wraps them in
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "tests/common/CutLibrary.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace moqtest {

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, which
// the later size checks reject.
std::string libraryBytes(const std::filesystem::path& library) {
    std::ifstream in(library, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders and truncates any existing file before writing the bytes.
void writeLibraryBytes(const std::filesystem::path& to, const std::string& bytes) {
    std::filesystem::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The offsets of the program headers of loaded segments in `bytes`, in table order.
void loadedSegmentHeaders(const std::filesystem::path& library, const std::string& bytes,
                          std::vector<std::size_t>& headers) {
    // Copied out with memcpy, because the string's storage carries no alignment guarantee for ELF
    // structs.
    ElfW(Ehdr) header{};
    ASSERT_GE(bytes.size(), sizeof header) << library << " holds no ELF header";
    std::memcpy(&header, bytes.data(), sizeof header);
    ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << library << " is no ELF file";
    // Checked before the loop, so every memcpy of a header entry below stays inside `bytes`.
    ASSERT_LE(header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), bytes.size())
        << library << " is too short for its program headers";
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        // Stores the offset of the header entry, not of the segment, so callers can both read and
        // overwrite that entry.
        const std::size_t at = header.e_phoff + i * sizeof segment;
        std::memcpy(&segment, bytes.data() + at, sizeof segment);
        if (segment.p_type == PT_LOAD) headers.push_back(at);
    }
    ASSERT_FALSE(headers.empty()) << library << " has no loaded segment";
}

ElfW(Phdr) segmentAt(const std::string& bytes, std::size_t at) {
    ElfW(Phdr) segment{};
    std::memcpy(&segment, bytes.data() + at, sizeof segment);
    return segment;
}

// `begin` starts at the first entry's offset and takes the minimum. `end` starts at 0, so the
// first segment sets it, and ">=" lets a later entry with an equal end become the last segment.
// For example, segments at (offset 0, size 0x1000) and (0x1000, 0x800) give begin 0, end 0x1800
// and lastSegmentBegin 0x1000.
void readLoadedBytesOf(const std::filesystem::path& library, const std::string& bytes, LoadedBytes& loaded) {
    std::vector<std::size_t> headers;
    ASSERT_NO_FATAL_FAILURE(loadedSegmentHeaders(library, bytes, headers));
    loaded.begin = segmentAt(bytes, headers.front()).p_offset;
    for (const std::size_t at : headers) {
        const ElfW(Phdr) segment = segmentAt(bytes, at);
        loaded.begin = std::min<std::uintmax_t>(loaded.begin, segment.p_offset);
        if (segment.p_offset + segment.p_filesz >= loaded.end) {
            loaded.end = segment.p_offset + segment.p_filesz;
            loaded.lastSegmentBegin = segment.p_offset;
        }
    }
    ASSERT_LE(loaded.end, bytes.size()) << library << " is cut short already";
}

} // namespace

void readLoadedBytes(const std::filesystem::path& library, LoadedBytes& loaded) {
    ASSERT_NO_FATAL_FAILURE(readLoadedBytesOf(library, libraryBytes(library), loaded));
}

// Cuts halfway into the segment that ends last. With lastSegmentBegin 0x3000 and end 0x3400, the
// copy keeps 0x3200 bytes. Requiring at least two bytes puts the cut strictly past that segment's
// start.
void copyCutLibrary(const std::filesystem::path& from, const std::filesystem::path& to, std::uintmax_t* heldBytes) {
    LoadedBytes loaded;
    ASSERT_NO_FATAL_FAILURE(readLoadedBytes(from, loaded));
    ASSERT_GE(loaded.end - loaded.lastSegmentBegin, 2u)
        << "the last loaded segment of " << from << " holds too few bytes of the file to cut it inside";
    const std::uintmax_t cut = loaded.lastSegmentBegin + (loaded.end - loaded.lastSegmentBegin) / 2;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(to, cut);
    if (heldBytes) *heldBytes = cut;
}

void copyLibraryWithZeroTail(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::uintmax_t fromOffset) {
    // The copy keeps the library's full length; only the bytes from fromOffset to the end become
    // zero.
    std::string bytes = libraryBytes(from);
    ASSERT_LT(fromOffset, bytes.size()) << from << " holds no byte at " << fromOffset << " to zero";
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(fromOffset), bytes.end(), '\0');
    writeLibraryBytes(to, bytes);
}

void copyLibraryWithDamagedSegment(const std::filesystem::path& from, const std::filesystem::path& to,
                                   SegmentDamage damage) {
    std::string bytes = libraryBytes(from);
    std::vector<std::size_t> headers;
    ASSERT_NO_FATAL_FAILURE(loadedSegmentHeaders(from, bytes, headers));
    // The overlap, move and dynamic cases read headers[1], so two loaded segments are required.
    ASSERT_GE(headers.size(), 2u) << from << " has one loaded segment: none to overlap or move onto";
    const auto put = [&](std::size_t at, const ElfW(Phdr)& segment) {
        std::memcpy(bytes.data() + at, &segment, sizeof segment);
    };
    ElfW(Phdr) last = segmentAt(bytes, headers.back());
    switch (damage) {
    case SegmentDamage::SmallerInMemoryThanInTheFile:
        last.p_memsz = 1;
        put(headers.back(), last);
        break;
    case SegmentDamage::EndPastAnyFile:
        ASSERT_GT(last.p_filesz, 0u) << "the last loaded segment of " << from << " holds no bytes of the file";
        // Sets the offset to 2^64−1 minus half the size, so offset plus size passes the maximum.
        // With p_filesz 0x800, the end lies 0x400 past it. The assert above rules out p_filesz 0,
        // for which the sum would not pass the maximum.
        last.p_offset = ~decltype(last.p_offset){0} - last.p_filesz / 2;
        put(headers.back(), last);
        break;
    case SegmentDamage::DynamicSectionOnSecondSegment: {
        ElfW(Ehdr) header{};
        std::memcpy(&header, bytes.data(), sizeof header);
        bool moved = false;
        // Every PT_DYNAMIC entry gets the second loaded segment's file offset and address; its
        // sizes stay as they were.
        for (std::size_t i = 0; i < header.e_phnum; ++i) {
            const std::size_t at = header.e_phoff + i * sizeof(ElfW(Phdr));
            ElfW(Phdr) segment = segmentAt(bytes, at);
            if (segment.p_type != PT_DYNAMIC) continue;
            const ElfW(Phdr) second = segmentAt(bytes, headers[1]);
            segment.p_offset = second.p_offset;
            segment.p_vaddr = segment.p_paddr = second.p_vaddr;
            put(at, segment);
            moved = true;
        }
        ASSERT_TRUE(moved) << from << " has no dynamic section to move";
        break;
    }
    case SegmentDamage::SecondOverFirst: {
        // Only the virtual and physical addresses change; the file offsets stay, so the file bytes
        // are untouched.
        ElfW(Phdr) second = segmentAt(bytes, headers[1]);
        second.p_vaddr = second.p_paddr = segmentAt(bytes, headers[0]).p_vaddr;
        put(headers[1], second);
        break;
    }
    }
    writeLibraryBytes(to, bytes);
}

} // namespace moqtest
