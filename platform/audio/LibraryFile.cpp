#include "platform/audio/LibraryFile.h"

#include "platform/audio/LibraryProbe.h"

#include "platform/foundation/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned char NATIVE_CLASS = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;

bool readAt(int fd, void* into, std::size_t bytes, off_t at) {
    auto* to = static_cast<unsigned char*>(into);
    for (std::size_t got = 0; got < bytes;) {
        const ssize_t n = ::pread(fd, to + got, bytes - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether what a file of `size` bytes must hold from `offset` on lies within it.
bool within(std::uint64_t offset, std::uint64_t bytes, std::uint64_t size) {
    return bytes <= size && offset <= size - bytes;
}

// Empty when the file holds every byte its program headers map and those headers are
// sound; else why not. A file
// that is no ELF file of this machine's class is left to the loader, whose own text
// says what it is (too short for a header, not ELF, another class); so is a whole
// library made for another machine.
std::string cutShort(int fd, std::uint64_t size) {
    ElfW(Ehdr) header{};
    if (!readAt(fd, &header, sizeof header, 0)) return {};
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != NATIVE_CLASS ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return {};
    const std::uint64_t tableBytes = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    const auto shortBy = [&](const char* what, std::uint64_t needed) {
        return "the file is cut short: it holds " + std::to_string(size) + " bytes, its " + what + " need " +
               std::to_string(needed);
    };
    const std::uint64_t tableEnd = header.e_phoff + tableBytes;
    std::vector<ElfW(Phdr)> table(header.e_phnum);
    if (!within(header.e_phoff, tableBytes, size) ||
        !readAt(fd, table.data(), tableBytes, static_cast<off_t>(header.e_phoff)))
        return shortBy("program headers", tableEnd);
    std::uint64_t needed = 0;
    for (const ElfW(Phdr)& segment : table) {
        if (segment.p_type != PT_LOAD) continue;
        // The loader trusts these and faults on them: a segment whose end no file can
        // reach, or one that maps more of the file than it has room for in memory.
        if (segment.p_offset > UINT64_MAX - segment.p_filesz || segment.p_memsz < segment.p_filesz)
            return "its program headers are damaged: a loaded segment does not fit its own sizes";
        if (!within(segment.p_offset, segment.p_filesz, size))
            needed = std::max<std::uint64_t>(needed, segment.p_offset + segment.p_filesz);
    }
    return needed ? shortBy("loaded segments", needed) : std::string();
}

} // namespace

void* openLibraryFile(const std::string& path, const std::string& entry, std::string& cause) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        cause = std::string("cannot open the library (") + std::strerror(errno) + ")";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        cause = "it is no regular file";
        return nullptr;
    }
    {
        foundation::Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
            cause = std::string("cannot open the library (") + std::strerror(errno) + ")";
            return nullptr;
        }
        if (!S_ISREG(info.st_mode)) {
            cause = "it is no regular file";
            return nullptr;
        }
        cause = cutShort(fd.get(), static_cast<std::uint64_t>(info.st_size));
        if (!cause.empty()) return nullptr;
    }
    // The loader starts its text with the path, which every line names already.
    const auto withoutPath = [&path](std::string text) {
        if (text.rfind(path + ": ", 0) == 0) text.erase(0, path.size() + 2);
        return text;
    };
    cause = withoutPath(probeLibraryApart(path, info, entry).cause);
    if (!cause.empty()) return nullptr;
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        cause = withoutPath(text ? text : "dlopen failed");
    }
    return handle;
}
