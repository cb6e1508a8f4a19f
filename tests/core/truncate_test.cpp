#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>

#include "core/truncate.h"
#include "tests/core/extended_util.h"
#include "tests/rows.h"

namespace {

// The compiler's own conversion is the reference: the fast one must agree
// with it everywhere, most of all just beside the integers, where the step
// through double rounds onto the integer.
struct RoundingMode {
    const char* name;
    int mode;
};
const RoundingMode kModes[] = {
    {"to nearest", FE_TONEAREST}, {"downward", FE_DOWNWARD}, {"upward", FE_UPWARD}, {"toward zero", FE_TOWARDZERO}};

// Puts the rounding mode back to the nearest after each row.
struct InRoundingMode : testing::Test {
    void TearDown() override { std::fesetround(FE_TONEAREST); }
};
using TruncateInMode = Rows<InRoundingMode, RoundingMode>;

TEST_P(TruncateInMode, AgreesWithTheCompilersConversionBesideEveryInteger)
{
    const extended bases[] = {0.0L, 1.0L, 2.0L, 5.0L, 24.0L, 639.0L, 1919.0L, 32766.0L, 32767.0L, 1048575.0L};
    ASSERT_EQ(std::fesetround(GetParam().mode), 0);
    for (extended base : bases) {
        for (extended sign : {1.0L, -1.0L}) {
            extended below = base, above = base;
            for (int step = 0; step < 64; step++) {
                for (extended v : {sign * below, sign * above, sign * (base + 0.5L)}) {
                    EXPECT_EQ(truncate_toward_zero(opaque(v)), static_cast<int32_t>(opaque(v))) << "v = " << v;
                }
                below = step_inward(below);
                above = step_outward(above);
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(, TruncateInMode, testing::ValuesIn(kModes), row_name);

TEST(TruncateTest, AgreesWithTheCompilersConversionOnRandomValues)
{
    std::mt19937_64 gen(42);
    // Uniform over (-40000, 40000) with all 64 bits of the significand in use.
    for (int i = 0; i < 100000; i++) {
        const extended x =
            opaque(extended(static_cast<int64_t>(gen() >> 1)) / extended(uint64_t{1} << 62) * 40000 - extended(40000));
        ASSERT_EQ(truncate_toward_zero(x), static_cast<int32_t>(x)) << "v = " << x;
    }
}

}  // namespace
