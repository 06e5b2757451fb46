#pragma once
// In-place complex transform of n interleaved (re, im) pairs, n a power of two and at least 2.
// sign -1 is the forward transform, +1 the inverse; neither scales the result.
// prepare() builds the twiddle and bit-reversal tables and the scratch arrays for one size (it
// allocates); transform() then allocates nothing. Single-threaded: one caller at a time.
// The twiddle factors are computed once in double precision, so the error does not grow with
// the stage count as a running recurrence would. The stages work on split real and imaginary
// arrays, whose inner loops the compiler turns into vector code.

#include <cstdint>
#include <vector>

namespace SPECTRO {

template <typename T>
class FourierTransform {
public:
    // Keeps the capacity of a larger earlier size: preparing back and forth does not reallocate.
    void prepare(int32_t n);
    int32_t size() const { return n; }
    // Nothing happens for a NULL frame or before prepare().
    void transform(int32_t sign, T* frame);

private:
    int32_t n = 0;
    std::vector<int32_t> reversed; // reversed[i]: bit-reversed position of element i
    std::vector<T> cosines;        // entry h + j: cos(pi j / h) for the stage of half-span h
    std::vector<T> sines;          // entry h + j: sin(pi j / h)
    std::vector<T> re;
    std::vector<T> im;
};

extern template class FourierTransform<float>;
extern template class FourierTransform<double>;

} // namespace SPECTRO
