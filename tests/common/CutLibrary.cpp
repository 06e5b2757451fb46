#include "tests/common/CutLibrary.h"

#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace moqtest {

void copyCutLibrary(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(to, CUT_LIBRARY_BYTES);
}

void copyLibraryWithDamagedSegment(const std::filesystem::path& from, const std::filesystem::path& to,
                                   SegmentDamage damage) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ElfW(Ehdr) header{};
    if (bytes.size() < sizeof header) throw std::runtime_error("no ELF header in " + from.string());
    std::memcpy(&header, bytes.data(), sizeof header);
    std::size_t last = 0;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) last = header.e_phoff + i * sizeof segment;
    }
    if (!last) throw std::runtime_error("no loaded segment in " + from.string());
    ElfW(Phdr) segment{};
    std::memcpy(&segment, bytes.data() + last, sizeof segment);
    if (damage == SegmentDamage::SmallerInMemoryThanInTheFile)
        segment.p_memsz = 1;
    else
        segment.p_offset = ~decltype(segment.p_offset){0} - 0xFFF;
    std::memcpy(bytes.data() + last, &segment, sizeof segment);
    std::filesystem::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace moqtest
