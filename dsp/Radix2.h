#pragma once
// In-place iterative radix-2 transform of n complex values stored as interleaved (re, im) pairs.
// sign -1 is the forward transform, +1 the inverse; neither scales the result.
// n must be a power of two and at least 2. Templated so that table building can run in double.

#include <cmath>
#include <cstdint>
#include <utility>

namespace SPECTRO {

template <typename T>
void radix2(int32_t sign, T* frame, int32_t n) {
    if (frame == nullptr || n < 2) return;
    const int32_t length = 2 * n;

    for (int32_t i = 2; i < length - 2; i += 2) {
        int32_t j = 0;
        for (int32_t bit = 2; bit < length; bit <<= 1) {
            if (i & bit) ++j;
            j <<= 1;
        }
        if (i < j) {
            std::swap(frame[i], frame[j]);
            std::swap(frame[i + 1], frame[j + 1]);
        }
    }

    const T pi = static_cast<T>(3.14159265358979323846);
    for (int32_t le = 4; le <= length; le <<= 1) {
        const int32_t le2 = le >> 1;
        const T arg = pi / static_cast<T>(le2 >> 1);
        const T wr = std::cos(arg);
        const T wi = static_cast<T>(sign) * std::sin(arg);
        T ur = 1;
        T ui = 0;
        for (int32_t j = 0; j < le2; j += 2) {
            for (int32_t i = j; i < length; i += le) {
                T* p1 = frame + i;
                T* p2 = p1 + le2;
                const T tr = p2[0] * ur - p2[1] * ui;
                const T ti = p2[0] * ui + p2[1] * ur;
                p2[0] = p1[0] - tr;
                p2[1] = p1[1] - ti;
                p1[0] += tr;
                p1[1] += ti;
            }
            const T next = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = next;
        }
    }
}

} // namespace SPECTRO
