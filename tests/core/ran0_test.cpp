/*
 * Checks the random generator. ran0 keeps its state XORed with MASK: a call unmasks it, multiplies
 * it by 16807 modulo 2147483647, stores it masked again and returns it over the modulus as a
 * float. random scales a draw from the global idum to its bound and truncates; myrandomize seeds
 * idum.
 */
#include <gtest/gtest.h>

#include "tests/core/draw_stub.h"

namespace {
const int32_t MASK = 123459876;
}  // namespace

TEST(Ran0, PublishedFirstValues)
{
    int32_t s = 123459877;  // unmasks to 1
    EXPECT_EQ(ran0(&s), static_cast<float>(16807.0 / 2147483647.0));
    EXPECT_FLOAT_EQ(static_cast<float>(16807.0 / 2147483647.0), 7.826369e-06f);
    EXPECT_EQ(s, 123443331);
    EXPECT_EQ(s ^ MASK, 16807);

    EXPECT_EQ(ran0(&s), 0.13153779506683350f);
    EXPECT_EQ(s ^ MASK, 282475249);
    EXPECT_EQ(s, 395174869);
}

TEST(Ran0, TenThousandthInnerStateIsTheMinimalStandardCheckValue)
{
    int32_t s = 123459877;
    for (int i = 0; i < 10000; i++) ran0(&s);
    EXPECT_EQ(s ^ MASK, 1043618065);
}

TEST(Ran0, StateEqualToTheMaskIsAFixedPointAtZero)
{
    reset_core();
    // The inner state is now 0, which multiplication cannot leave.
    idum = MASK;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(random(100), 0);
        EXPECT_EQ(idum, MASK);
    }
    int32_t s = MASK;
    EXPECT_EQ(ran0(&s), 0.0f);
}

TEST(Ran0, HighestInnerStatesGiveExactlyOneAndRandomItsBound)
{
    // Floats just below 1 lie 2^-24 apart, so a quotient less than 2^-25 short of 1 rounds up to
    // it: 63/2147483647 is short enough, 64/2147483647 is not.
    for (int32_t inner : {2147483584, 2147483646}) {
        int32_t s = stored_state_before(inner);
        EXPECT_EQ(ran0(&s), 1.0f) << inner;
        EXPECT_EQ(s ^ MASK, inner);
        idum = stored_state_before(inner);
        EXPECT_EQ(random(100), 100);
    }
    int32_t s = stored_state_before(2147483583);
    EXPECT_LT(ran0(&s), 1.0f);
}

TEST(Ran0, MyrandomizeSeedsFromTheTimeOfDay)
{
    reset_core();
    pin_time_of_day(700000000, 500);
    myrandomize();
    EXPECT_EQ(idum, 700000500);
    EXPECT_EQ(ran0(&idum), 0.4175308644771576f);
    EXPECT_EQ(idum ^ MASK, 896640700);
    EXPECT_EQ(idum, 841645976);

    pin_time_of_day(0xFFFFFFFFu, 999);  // wraps in 32 bits
    myrandomize();
    EXPECT_EQ(idum, 998);
}

TEST(Ran0, RandomScalesAndTruncates)
{
    reset_core();
    idum = 123443331;  // next value 0.13153779...
    EXPECT_EQ(random(100), 13);
    idum = 123443331;
    EXPECT_EQ(random(0), 0);
    idum = 123443331;
    EXPECT_EQ(random(65535), static_cast<uint16_t>(static_cast<extended>(0.13153779506683350f) * 65535));
}
