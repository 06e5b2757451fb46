#pragma once
// Direct discrete Fourier transform in double precision: the reference for the fast transforms.

#include <cmath>
#include <complex>
#include <vector>

namespace dsptest {

inline std::vector<std::complex<double>> dft(const std::vector<std::complex<double>>& x, int sign) {
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n), twiddle(n);
    for (size_t i = 0; i < n; ++i) twiddle[i] = std::polar(1.0, sign * 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n));
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < n; ++i) sum += x[i] * twiddle[(k * i) % n];
        out[k] = sum;
    }
    return out;
}

// The same in long double, the reference for the accuracy of the single-precision transform.
inline std::vector<std::complex<long double>> dftLong(const std::vector<std::complex<double>>& x, int sign) {
    const size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> out(n), twiddle(n);
    for (size_t i = 0; i < n; ++i) twiddle[i] = std::polar(1.0L, sign * 2.0L * pi * static_cast<long double>(i) / static_cast<long double>(n));
    for (size_t k = 0; k < n; ++k) {
        std::complex<long double> sum = 0.0L;
        for (size_t i = 0; i < n; ++i) sum += std::complex<long double>(x[i]) * twiddle[(k * i) % n];
        out[k] = sum;
    }
    return out;
}

// Amplitude of harmonic h of one real cycle of n samples.
inline double harmonic(const float* wave, size_t n, size_t h) {
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(wave[i]) * std::polar(1.0, -2.0 * M_PI * static_cast<double>((h * i) % n) / static_cast<double>(n));
    return 2.0 * std::abs(sum) / static_cast<double>(n);
}

} // namespace dsptest
