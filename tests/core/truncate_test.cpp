#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>

#include "core/truncate.h"

namespace {

// The compiler's own conversion is the reference: the fast one must agree
// with it everywhere, most of all just beside the integers, where the step
// through double rounds onto the integer.
TEST(TruncateTest, AgreesWithTheCompilersConversionBesideEveryIntegerAndInAnyRoundingMode)
{
    const long double bases[] = {0.0L, 1.0L, 2.0L, 5.0L, 24.0L, 639.0L, 1919.0L, 32766.0L, 32767.0L, 1048575.0L};
    const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    for (int mode : modes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (long double base : bases) {
            for (long double sign : {1.0L, -1.0L}) {
                long double below = base, above = base;
                for (int step = 0; step < 64; step++) {
                    for (long double v : {sign * below, sign * above, sign * (base + 0.5L)}) {
                        const volatile long double x = v;
                        EXPECT_EQ(truncate_toward_zero(x), static_cast<int32_t>(x)) << "v = " << v << ", mode " << mode;
                    }
                    below = std::nextafter(below, -1e9L);
                    above = std::nextafter(above, 1e9L);
                }
            }
        }
    }
    std::fesetround(FE_TONEAREST);

    std::mt19937_64 gen(42);
    std::uniform_real_distribution<long double> any(-40000.0L, 40000.0L);
    for (int i = 0; i < 100000; i++) {
        const volatile long double x = any(gen);
        ASSERT_EQ(truncate_toward_zero(x), static_cast<int32_t>(x)) << "v = " << x;
    }
}

}  // namespace
