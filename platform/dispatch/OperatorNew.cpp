// The process's replaceable operator new and delete: they route every C++ allocation
// through the script memory pool, so script text (std::string inside the script
// library and the C++ runtime) comes from the pool on the render thread and is
// charged to its engine's budget (ScriptMemoryPool.h says when). Built into
// moqplatform, so it reaches every host and the plug-in loaded into it; a sanitizer
// build also compiles it into each program, since the sanitizer runtime is loaded
// ahead of every library and its operators would otherwise win.

#include "platform/dispatch/ScriptMemoryPool.h"

#include <cstddef>
#include <new>

namespace {

// Null only when the system has nothing left: a script's budget never refuses here
// (ScriptMemoryPool.h says why), so no exception of ours leaves a script's library call.
void* allocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* block = ScriptMemoryPool::allocateObject(size)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t size) noexcept {
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    for (;;) {
        if (void* block = ScriptMemoryPool::allocateAligned(size, static_cast<std::size_t>(alignment))) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocateAlignedOrNull(std::size_t size, std::align_val_t alignment) noexcept {
    try {
        return allocateAlignedOrThrow(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

#define MOQ_OPERATOR [[gnu::visibility("default")]]

MOQ_OPERATOR void* operator new(std::size_t size) { return allocateOrThrow(size); }
MOQ_OPERATOR void* operator new[](std::size_t size) { return allocateOrThrow(size); }
MOQ_OPERATOR void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
MOQ_OPERATOR void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }

MOQ_OPERATOR void operator delete(void* block) noexcept { ScriptMemoryPool::release(block); }
MOQ_OPERATOR void operator delete[](void* block) noexcept { ScriptMemoryPool::release(block); }
MOQ_OPERATOR void operator delete(void* block, std::size_t) noexcept { ScriptMemoryPool::release(block); }
MOQ_OPERATOR void operator delete[](void* block, std::size_t) noexcept { ScriptMemoryPool::release(block); }
MOQ_OPERATOR void operator delete(void* block, const std::nothrow_t&) noexcept { ScriptMemoryPool::release(block); }
MOQ_OPERATOR void operator delete[](void* block, const std::nothrow_t&) noexcept { ScriptMemoryPool::release(block); }

MOQ_OPERATOR void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
MOQ_OPERATOR void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
MOQ_OPERATOR void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAlignedOrNull(size, alignment);
}
MOQ_OPERATOR void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAlignedOrNull(size, alignment);
}

MOQ_OPERATOR void operator delete(void* block, std::align_val_t alignment) noexcept {
    ScriptMemoryPool::releaseAligned(block, static_cast<std::size_t>(alignment));
}
MOQ_OPERATOR void operator delete[](void* block, std::align_val_t alignment) noexcept {
    ScriptMemoryPool::releaseAligned(block, static_cast<std::size_t>(alignment));
}
MOQ_OPERATOR void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
    ScriptMemoryPool::releaseAligned(block, static_cast<std::size_t>(alignment));
}
MOQ_OPERATOR void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept {
    ScriptMemoryPool::releaseAligned(block, static_cast<std::size_t>(alignment));
}
MOQ_OPERATOR void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    ScriptMemoryPool::releaseAligned(block, static_cast<std::size_t>(alignment));
}
MOQ_OPERATOR void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    ScriptMemoryPool::releaseAligned(block, static_cast<std::size_t>(alignment));
}
