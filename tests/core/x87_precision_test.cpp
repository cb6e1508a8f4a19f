#include "core/x87_precision.h"

#include <gtest/gtest.h>

#include "tests/rows.h"

// Only where long double is the x87's: elsewhere there is no control word.
#ifdef MOLVANE_HAS_X87

namespace {

// 1 + 2^-60 holds in 64 bits of mantissa, not in 53 or 24: a sum computed
// in the x87's registers shows which precision the control word sets.
long double one_plus_tiny()
{
    volatile long double one = 1.0L, tiny = 0x1p-60L;
    return one + tiny;
}

struct StartWord {
    const char* name;
    uint16_t word;
    bool changed;
    uint16_t after;
};

const StartWord kStartWords[] = {
    {"the x87's own default", 0x037F, false, 0x037F},
    {"53 bits, as some runtimes start", 0x027F, true, 0x037F},
    {"24 bits, rounding up, a masked exception open", 0x087E, true, 0x0B7E},
};

class X87 : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = x87_control_word();
        // A row unmasks an exception: a flag that earlier arithmetic left
        // raised in the status word would trap at the next x87 operation.
        __asm__ volatile("fnclex");
    }
    void TearDown() override { x87_set_control_word(saved_); }
    uint16_t saved_ = 0;
};

using X87StartWord = Rows<X87, StartWord>;

}  // namespace

TEST_P(X87StartWord, PrecisionIsPutBackTo64BitsAndTheRestKept)
{
    const StartWord& row = GetParam();
    x87_set_control_word(row.word);
    EXPECT_EQ(x87_ensure_extended_precision(), row.changed);
    EXPECT_EQ(x87_control_word(), row.after);
    x87_set_control_word((uint16_t)(row.after & ~0x0C00));  // round to nearest for the sum
    EXPECT_NE(one_plus_tiny(), 1.0L);
}

INSTANTIATE_TEST_SUITE_P(, X87StartWord, testing::ValuesIn(kStartWords), row_name);

TEST_F(X87, TheTestsThemselvesRunAt64Bits)
{
    EXPECT_EQ(x87_control_word() & kX87PrecisionMask, kX87Precision64);
    x87_set_control_word(0x027F);
    EXPECT_EQ(one_plus_tiny(), 1.0L);  // the sum really is rounded at 53 bits
}
#endif
