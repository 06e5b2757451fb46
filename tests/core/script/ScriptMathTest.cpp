// Scripts call the whole math set, in its float and double forms: the IEEE
// conversions and closeTo beside the trigonometric and rounding functions.
// Expected values are worked out by hand from the IEEE 754 formats and the
// relative tolerance closeTo applies.

#include "tests/core/script/ScriptHostFixture.h"

namespace {

// Infinity and a quiet NaN of both widths, made from their bit patterns.
const char* const NON_FINITE =
    "const float INF = fpFromIEEE(uint(0x7F800000));\n"
    "const float NAN = fpFromIEEE(uint(0x7FC00000));\n"
    "const double DINF = fpFromIEEE(uint64(0x7FF0000000000000));\n"
    "const double DNAN = fpFromIEEE(uint64(0x7FF8000000000000));\n";

} // namespace

TEST_F(ScriptHostTest, FloatConversionsGiveTheIEEEBits) {
    ExpectChecksPass({
        "check(fpToIEEE(1.0f) == 0x3F800000, '1f');",
        "check(fpToIEEE(-2.0f) == 0xC0000000, '-2f');",
        "check(fpToIEEE(-0.0f) == 0x80000000, '-0f');",
        "check(fpToIEEE(0.1f) == 0x3DCCCCCD, '0.1f');",
        "check(fpFromIEEE(uint(0x3F800000)) == 1.0f, 'from 1f');",
        "check(fpFromIEEE(uint(0x00000001)) > 0 && fpFromIEEE(uint(0x00000001)) < 1e-44f, 'smallest subnormal');",
        "check(fpToIEEE(fpFromIEEE(uint(0x40490FDB))) == 0x40490FDB, 'pi round trip');",
        "check(fpToIEEE(INF) == 0x7F800000 && INF > 3.4e38f && INF == INF * 2, 'inf');",
        "check(NAN != NAN && fpToIEEE(NAN) == 0x7FC00000, 'nan keeps its bits');",
    }, NON_FINITE);
}

TEST_F(ScriptHostTest, DoubleConversionsGiveTheIEEEBits) {
    ExpectChecksPass({
        "uint64 one = fpToIEEE(1.0); check(one == 0x3FF0000000000000, '1');",
        "check(fpToIEEE(-2.0) == 0xC000000000000000, '-2');",
        "check(fpToIEEE(0.1) == 0x3FB999999999999A, '0.1');",
        "double d = fpFromIEEE(uint64(0x3FF0000000000000)); check(d == 1.0, 'from 1');",
        // Past what a float holds: the double form was called.
        "check(fpFromIEEE(uint64(0x7FEFFFFFFFFFFFFF)) > 1e308, 'largest double');",
        "check(fpToIEEE(fpFromIEEE(uint64(0x400921FB54442D18))) == 0x400921FB54442D18, 'pi round trip');",
        "check(fpToIEEE(DINF) == 0x7FF0000000000000 && DINF == DINF * 2, 'inf');",
        "check(DNAN != DNAN && fpToIEEE(DNAN) == 0x7FF8000000000000, 'nan keeps its bits');",
    }, NON_FINITE);
}

TEST_F(ScriptHostTest, CloseToComparesRelativelyWithItsDefaultTolerances) {
    ExpectChecksPass({
        // float: 1e-5 by default, relative to the sum of the magnitudes.
        "check(closeTo(1.0f, 1.000001f), 'f within');",
        "check(!closeTo(1.0f, 1.0001f), 'f outside');",
        "check(closeTo(1000000.0f, 1000001.0f), 'f large within');",
        "check(closeTo(1.0f, 1.1f, 0.1f) && !closeTo(1.0f, 1.1f, 0.01f), 'f own tolerance');",
        // Against zero the difference itself is compared.
        "check(closeTo(0.0f, 0.000001f) && !closeTo(0.0f, 0.0001f), 'f zero');",
        // double: 1e-10 by default. 1 + 1e-9 is 1 as a float, so a float form would say true.
        "check(closeTo(1.0, 1.0 + 1e-12), 'd within');",
        "check(!closeTo(1.0, 1.0 + 1e-9), 'd outside');",
        "check(closeTo(1.0, 1.0 + 1e-9, 1e-8), 'd own tolerance');",
        "check(closeTo(0.0, 1e-11) && !closeTo(0.0, 1e-9), 'd zero');",
        // Equal infinities are close; NaN is close to nothing, itself included.
        "check(closeTo(INF, INF) && !closeTo(INF, -INF) && !closeTo(NAN, NAN) && !closeTo(NAN, 1.0f), 'f inf and nan');",
        "check(closeTo(DINF, DINF) && !closeTo(DNAN, DNAN) && !closeTo(1.0, DNAN), 'd inf and nan');",
        // The rest of the set is still there.
        "check(abs(-2.5f) == 2.5f && floor(1.5f) == 1 && fraction(2.25f) == 0.25f && sqrt(16.0f) == 4, 'set');",
    }, NON_FINITE);
}
