#include "platform/engine/units/SoundBankLoadRoom.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace soundbank {

namespace {
constexpr std::uint64_t ROOM_PER_FILE_BYTE = 3;
constexpr std::uint64_t ROOM_BESIDE = std::uint64_t{16} << 20;

bool underAddressSpaceLimit() {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}
} // namespace

bool roomToLoad(std::uint64_t fileBytes) {
    if (fileBytes > (SIZE_MAX - ROOM_BESIDE) / ROOM_PER_FILE_BYTE) return false;
    const auto bytes = static_cast<std::size_t>(fileBytes * ROOM_PER_FILE_BYTE + ROOM_BESIDE);
    // Reserved without access or backing: it costs nothing but the address space,
    // which is what a limit counts.
    void* room = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return false;
    ::munmap(room, bytes);
    return true;
}

// The library's threads come from the OpenMP runtime it links; the runtime's own
// calls are looked up, so nothing here depends on how the library was built.
SerialLoad::SerialLoad() {
    if (!underAddressSpaceLimit()) return;
    auto set = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    auto get = reinterpret_cast<int (*)()>(::dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
    if (!set || !get) return;
    savedThreads_ = get();
    setThreads_ = set;
    setThreads_(1);
}

SerialLoad::~SerialLoad() {
    if (setThreads_) setThreads_(savedThreads_);
}

} // namespace soundbank
