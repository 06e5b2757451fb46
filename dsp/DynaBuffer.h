#pragma once
// Resizable float array aligned to 16 bytes: the working storage of the spectral classes.
// Grows only through ensure(), so repeated preparation never reallocates below the largest size.

#include <cstdint>

class DynaBuffer {
public:
    explicit DynaBuffer(int32_t count = 0);
    virtual ~DynaBuffer();
    DynaBuffer(const DynaBuffer&) = delete;
    DynaBuffer& operator=(const DynaBuffer&) = delete;

    virtual float* getBuffer() { return data; }
    virtual int32_t getSize() { return size; }
    virtual float* ensure(int32_t count);
    virtual float* allocate(int32_t count);
    virtual float* readjust(int32_t count);
    virtual void clear();
    virtual void free();

    // No range check: callers keep the index below getSize().
    float& operator[](int32_t i) { return data[i]; }

private:
    // A new zero-filled block of exactly count floats; on failure the buffer stays empty.
    void request(int32_t count);

    int32_t size = 0;
    float* data = nullptr;
};
