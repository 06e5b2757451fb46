#include "dsp/FourierTransform.h"

#include <cmath>
#include <cstring>

namespace SPECTRO {

namespace {

// Vectors of T of 16 and 32 bytes (GCC vector extension: element-wise arithmetic; the compiler
// splits a 32-byte vector into two registers where the target has no wider ones).
template <typename T, int bytes>
struct Vector;
template <>
struct Vector<float, 16> {
    typedef float type __attribute__((vector_size(16)));
};
template <>
struct Vector<double, 16> {
    typedef double type __attribute__((vector_size(16)));
};
template <>
struct Vector<float, 32> {
    typedef float type __attribute__((vector_size(32)));
};
template <>
struct Vector<double, 32> {
    typedef double type __attribute__((vector_size(32)));
};

// One radix-2 stage of half-span h >= 4 over split arrays; the inner loop runs over contiguous
// elements and vectorises. Inverse transforms use the conjugate twiddles.
template <typename T, bool inverse>
[[gnu::always_inline]] inline void stage(T* __restrict re, T* __restrict im, const T* __restrict cosines, const T* __restrict sines, int32_t n,
           int32_t h) {
    const T* __restrict c = cosines + h;
    const T* __restrict s = sines + h;
    for (int32_t g = 0; g < n; g += 2 * h) {
        T* __restrict r1 = re + g;
        T* __restrict i1 = im + g;
        T* __restrict r2 = r1 + h;
        T* __restrict i2 = i1 + h;
        for (int32_t j = 0; j < h; ++j) {
            const T wi = inverse ? s[j] : -s[j];
            const T tr = r2[j] * c[j] - i2[j] * wi;
            const T ti = r2[j] * wi + i2[j] * c[j];
            r2[j] = r1[j] - tr;
            i2[j] = i1[j] - ti;
            r1[j] += tr;
            i1[j] += ti;
        }
    }
}

// Two radix-2 stages of half-spans h and 2h in one pass over the data: three complex products
// per four points instead of four, and half the memory traffic. Written on 16-byte vectors
// (h must be a multiple of the lane count).
template <typename T, bool inverse, int bytes>
[[gnu::always_inline]] inline void stagePair(T* re, T* im, const T* cosines, const T* sines, int32_t n, int32_t h) {
    using V = typename Vector<T, bytes>::type;
    constexpr int32_t lanes = static_cast<int32_t>(sizeof(V) / sizeof(T));
    const auto load = [](const T* p) {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto store = [](T* p, V v) { std::memcpy(p, &v, sizeof v); };
    for (int32_t g = 0; g < n; g += 4 * h) {
        for (int32_t j = 0; j < h; j += lanes) {
            const int32_t a0 = g + j, a1 = a0 + h, a2 = a1 + h, a3 = a2 + h;
            const V w1r = load(cosines + h + j);
            const V w2r = load(cosines + 2 * h + j);
            const V w1i = inverse ? load(sines + h + j) : -load(sines + h + j);
            const V w2i = inverse ? load(sines + 2 * h + j) : -load(sines + 2 * h + j);
            const V x0r = load(re + a0), x0i = load(im + a0);
            const V x1r = load(re + a1), x1i = load(im + a1);
            const V x2r = load(re + a2), x2i = load(im + a2);
            const V x3r = load(re + a3), x3i = load(im + a3);
            // First stage: (x0, x1) and (x2, x3) with twiddle w1.
            const V t1r = x1r * w1r - x1i * w1i, t1i = x1r * w1i + x1i * w1r;
            const V t3r = x3r * w1r - x3i * w1i, t3i = x3r * w1i + x3i * w1r;
            const V b0r = x0r + t1r, b0i = x0i + t1i;
            const V b1r = x0r - t1r, b1i = x0i - t1i;
            const V b2r = x2r + t3r, b2i = x2i + t3i;
            const V b3r = x2r - t3r, b3i = x2i - t3i;
            // Second stage: w2 for (b0, b2); w2 and a quarter turn for (b1, b3), the turn being
            // +i for the inverse and -i for the forward transform.
            const V u2r = b2r * w2r - b2i * w2i, u2i = b2r * w2i + b2i * w2r;
            const V v3r = b3r * w2r - b3i * w2i, v3i = b3r * w2i + b3i * w2r;
            const V u3r = inverse ? -v3i : v3i, u3i = inverse ? v3r : -v3r;
            store(re + a0, b0r + u2r);
            store(im + a0, b0i + u2i);
            store(re + a2, b0r - u2r);
            store(im + a2, b0i - u2i);
            store(re + a1, b1r + u3r);
            store(im + a1, b1i + u3i);
            store(re + a3, b1r - u3r);
            store(im + a3, b1i - u3i);
        }
    }
}

// Bit reversal and the first two radix-2 stages (twiddles 1 and +-i) in one pass: each group of
// four outputs gathers its inputs from their bit-reversed positions in the interleaved frame.
template <typename T>
[[gnu::always_inline]] inline void gatherFirstStages(const T* frame, const int32_t* reversed, T* re, T* im, int32_t n, T sign) {
    for (int32_t g = 0; g < n; g += 4) {
        const T* p0 = frame + 2 * reversed[g];
        const T* p1 = frame + 2 * reversed[g + 1];
        const T* p2 = frame + 2 * reversed[g + 2];
        const T* p3 = frame + 2 * reversed[g + 3];
        const T ar = p0[0] + p1[0], ai = p0[1] + p1[1];
        const T br = p0[0] - p1[0], bi = p0[1] - p1[1];
        const T cr = p2[0] + p3[0], ci = p2[1] + p3[1];
        const T dr = p2[0] - p3[0], di = p2[1] - p3[1];
        // d times the quarter turn sign * i.
        const T er = -sign * di, ei = sign * dr;
        re[g] = ar + cr;
        im[g] = ai + ci;
        re[g + 2] = ar - cr;
        im[g + 2] = ai - ci;
        re[g + 1] = br + er;
        im[g + 1] = bi + ei;
        re[g + 3] = br - er;
        im[g + 3] = bi - ei;
    }
}

// The whole transform after preparation: gather with the first two stages, stage pairs, the odd
// stage left over, and the interleaved result.
template <typename T>
[[gnu::always_inline]] inline void pipeline(int32_t sign, T* frame, const int32_t* reversed, const T* cosines,
                                            const T* sines, T* r, T* m, int32_t n) {
    if (n == 2) {
        const T ar = frame[0], ai = frame[1];
        frame[0] = ar + frame[2];
        frame[1] = ai + frame[3];
        frame[2] = ar - frame[2];
        frame[3] = ai - frame[3];
        return;
    }
    gatherFirstStages(frame, reversed, r, m, n, sign < 0 ? T(-1) : T(1));
    int32_t h = 4;
    for (; 2 * h < n; h *= 4) {
        // h = 4 holds one 16-byte vector of floats; every later h a multiple of 32 bytes.
        if (h == 4) {
            if (sign < 0) stagePair<T, false, 16>(r, m, cosines, sines, n, h);
            else stagePair<T, true, 16>(r, m, cosines, sines, n, h);
        } else {
            if (sign < 0) stagePair<T, false, 32>(r, m, cosines, sines, n, h);
            else stagePair<T, true, 32>(r, m, cosines, sines, n, h);
        }
    }
    if (h < n) {
        if (sign < 0) stage<T, false>(r, m, cosines, sines, n, h);
        else stage<T, true>(r, m, cosines, sines, n, h);
    }
    for (int32_t i = 0; i < n; ++i) {
        frame[2 * i] = r[i];
        frame[2 * i + 1] = m[i];
    }
}

// The float transform is built twice on x86-64, for the baseline and for processors with AVX2
// and FMA; the loader picks one when the program starts.
// The start-up choice is an indirect function, resolved before ThreadSanitizer's
// runtime is ready: that build keeps the one baseline version.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define MOQ_TRANSFORM_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define MOQ_TRANSFORM_CLONES
#endif

MOQ_TRANSFORM_CLONES void run(int32_t sign, float* frame, const int32_t* reversed, const float* cosines,
                              const float* sines, float* r, float* m, int32_t n) {
    pipeline(sign, frame, reversed, cosines, sines, r, m, n);
}

void run(int32_t sign, double* frame, const int32_t* reversed, const double* cosines, const double* sines, double* r,
         double* m, int32_t n) {
    pipeline(sign, frame, reversed, cosines, sines, r, m, n);
}

} // namespace

template <typename T>
void FourierTransform<T>::prepare(int32_t size) {
    if (size < 2 || (size & (size - 1)) != 0) {
        n = 0;
        return;
    }
    if (size == n) return;
    n = size;
    reversed.resize(static_cast<size_t>(n));
    int32_t bits = 0;
    while ((1 << bits) < n) ++bits;
    for (int32_t i = 0; i < n; ++i) {
        int32_t r = 0;
        for (int32_t b = 0; b < bits; ++b)
            if (i & (1 << b)) r |= 1 << (bits - 1 - b);
        reversed[static_cast<size_t>(i)] = r;
    }
    cosines.assign(static_cast<size_t>(n), T(0));
    sines.assign(static_cast<size_t>(n), T(0));
    constexpr double pi = 3.14159265358979323846;
    for (int32_t h = 1; h < n; h *= 2) {
        for (int32_t j = 0; j < h; ++j) {
            const double angle = pi * static_cast<double>(j) / static_cast<double>(h);
            cosines[static_cast<size_t>(h + j)] = static_cast<T>(std::cos(angle));
            sines[static_cast<size_t>(h + j)] = static_cast<T>(std::sin(angle));
        }
    }
    re.assign(static_cast<size_t>(n), T(0));
    im.assign(static_cast<size_t>(n), T(0));
}

template <typename T>
void FourierTransform<T>::transform(int32_t sign, T* frame) {
    if (frame == nullptr || n == 0) return;
    run(sign, frame, reversed.data(), cosines.data(), sines.data(), re.data(), im.data(), n);
}

template class FourierTransform<float>;
template class FourierTransform<double>;

} // namespace SPECTRO
