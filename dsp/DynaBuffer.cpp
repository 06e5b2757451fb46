/*
 * Owns one posix_memalign block. allocate and ensure keep it unless a larger count is asked,
 * readjust reallocates for any different count, and each new block is zero-filled.
 */
#include "dsp/DynaBuffer.h"

#include <cstdlib>
#include <cstring>

DynaBuffer::DynaBuffer(int32_t count) {
    // Not through the virtual table: a subclass is not built yet while this runs.
    if (count != 0) DynaBuffer::allocate(count);
}

DynaBuffer::~DynaBuffer() { DynaBuffer::free(); }

float* DynaBuffer::ensure(int32_t count) { return allocate(count); }

float* DynaBuffer::allocate(int32_t count) {
    if (count == size) return data;
    if (count <= 0) {
        free();
        return data;
    }
    // A smaller count keeps the larger block and its size, so getSize can exceed the count asked.
    if (size < count) {
        free();
        request(count);
    }
    return data;
}

float* DynaBuffer::readjust(int32_t count) {
    if (count == size) return data;
    free();
    if (count > 0) request(count);
    return data;
}

void DynaBuffer::request(int32_t count) {
    void* block = nullptr;
    if (posix_memalign(&block, 16, static_cast<size_t>(count) * sizeof(float)) != 0) return;
    data = static_cast<float*>(block);
    size = count;
    clear();
}

void DynaBuffer::clear() {
    if (data != nullptr && size != 0) std::memset(data, 0, static_cast<size_t>(size) * sizeof(float));
}

void DynaBuffer::free() {
    // Also covers a failed request, which leaves size 0 and data NULL.
    if (size == 0) return;
    std::free(data);
    data = nullptr;
    size = 0;
}
