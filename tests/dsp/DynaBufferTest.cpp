/*
 * Tests DynaBuffer, a resizable float array. It starts with no storage for a count of 0. ensure
 * only grows it, and on growth gives 16-byte aligned, zeroed floats. readjust sets the size
 * exactly and zeroes the contents. A count of 0 or less releases the storage.
 */
#include "dsp/DynaBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

bool allZero(DynaBuffer& b) {
    for (int32_t i = 0; i < b.getSize(); ++i)
        if (b[i] != 0.0f) return false;
    return true;
}

TEST(DynaBuffer, StartsEmptyAndEnsureAllocatesAlignedZeroes) {
    DynaBuffer b(0);
    EXPECT_EQ(b.getBuffer(), nullptr);
    EXPECT_EQ(b.getSize(), 0);
    b.clear();
    b.free();
    float* p = b.ensure(8);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(b.getSize(), 8);
    EXPECT_TRUE(allZero(b));
}

TEST(DynaBuffer, EnsureGrowsOnlyAndReadjustFitsExactly) {
    DynaBuffer b(8);
    b[7] = 3.0f;
    // A smaller request keeps both the storage pointer and the data in place.
    float* kept = b.ensure(4);
    EXPECT_EQ(b.getSize(), 8);
    EXPECT_EQ(b[7], 3.0f);
    EXPECT_EQ(kept, b.getBuffer());

    b.ensure(16);
    EXPECT_EQ(b.getSize(), 16);
    EXPECT_TRUE(allZero(b));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.getBuffer()) % 16, 0u);

    b[0] = 1.0f;
    // Shrinking with readjust clears the 1.0 written just before.
    b.readjust(4);
    EXPECT_EQ(b.getSize(), 4);
    EXPECT_TRUE(allZero(b));
}

TEST(DynaBuffer, NonPositiveCountReleases) {
    for (int32_t count : {0, -1}) {
        DynaBuffer b(8);
        EXPECT_EQ(b.allocate(count), nullptr);
        EXPECT_EQ(b.getSize(), 0);
    }
    DynaBuffer r(8);
    r.readjust(-3);
    EXPECT_EQ(r.getBuffer(), nullptr);
}

} // namespace
