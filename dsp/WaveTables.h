#pragma once
// The 66 shipped single-cycle wave tables of 4096 points, bipolar (-1 .. 1), each starting just
// after a rising zero crossing. They are synthesised once per process, on first use, from the
// harmonic recipe of each table; every later call returns the same storage.

#include <cstdint>

namespace WaveTables {

constexpr int32_t kSize = 4096;
constexpr int32_t kFirstNumbered = 3;
constexpr int32_t kLastNumbered = 64;

const float* table_sine();
const float* table_tri();
const float* table_saw();
const float* table_sqr();
// table_03 .. table_64; NULL for any other number.
const float* table_number(int32_t number);

} // namespace WaveTables
