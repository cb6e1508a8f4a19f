#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program/password.h"

namespace {

bool acceptable(unsigned x)
{
    return (x >= 0x21 && x <= 0x7E && x != '=' && x != '[' && x != ']') || x == 0x91 || x == 0x92 || x >= 0xA0;
}

std::string convert(std::string s)
{
    char buf[64] = {};
    std::strncpy(buf, s.c_str(), sizeof buf - 1);
    ConvertString(buf);
    return buf;
}

}  // namespace

TEST(PasswordScramble, TwiddleBitsTakesExactlyTheAcceptableBytes)
{
    int accepted = 0;
    for (unsigned x = 0; x < 256; x++) {
        BYTE c = 0;
        // Only the low byte of the mixing value counts.
        const BOOL changed = TwiddleBits(&c, (int16_t)(0x5A00 | x));
        EXPECT_EQ(changed != 0, acceptable(x)) << x;
        EXPECT_EQ(c, changed ? x : 0u) << x;
        accepted += changed != 0;
    }
    EXPECT_EQ(accepted, 189);
}

TEST(PasswordScramble, EveryLengthKeepsItsLengthAndMakesOnlyAcceptableBytes)
{
    // Texts of every length up to the field's 20 characters, over all kinds
    // of bytes: letters, digits, blanks, controls and the 8-bit range.
    for (int n = 0; n <= 20; n++) {
        for (int seed = 0; seed < 50; seed++) {
            char in[21] = {}, upper[21] = {}, out[21] = {};
            for (int i = 0; i < n; i++) in[i] = (char)(1 + (seed * 37 + i * 101 + n * 7) % 255);
            std::memcpy(upper, in, sizeof in);
            AnsiUpper(upper);
            std::memcpy(out, in, sizeof in);
            ConvertString(out);
            ASSERT_EQ((int)std::strlen(out), n) << "length " << n << " seed " << seed;
            for (int i = 0; i < n; i++)
                EXPECT_TRUE(acceptable((BYTE)out[i]) || out[i] == upper[i]) << "length " << n << " at " << i;
        }
    }
}

TEST(PasswordScramble, OneCharacterGetsOnePass)
{
    // Steps with the length 1, then with the constant 0x4D: 'A' (0x41) ^ 1 =
    // 0x40, ^ 0x4D = 0x0D, which is refused.
    EXPECT_EQ(convert("a"), "@");
    // ' ' ^ 1 = '!' accepted, ^ 0x4D = 'l'.
    EXPECT_EQ(convert(" "), "l");
    EXPECT_EQ(convert(""), "");
}

TEST(PasswordScramble, LetterCaseIsFoldedFirst)
{
    EXPECT_EQ(convert("Molvane"), convert("mOLVANE"));
    EXPECT_EQ(convert("\xE9t\xE9"), convert("\xC9T\xC9"));  // accented letters too
    EXPECT_NE(convert("molvane"), convert("molvanf"));
}

TEST(PasswordScramble, StoredFormsStayValid)
{
    // Passwords stored by earlier runs must still be accepted: the scrambled
    // form of these texts is fixed for good.
    EXPECT_EQ(convert("molvane"), "MOLVANC");
    EXPECT_EQ(convert("Secret 1"), "&u0s!d0A");
    EXPECT_EQ(convert("x"), "Y");
    EXPECT_EQ(convert("\xE9l\xE8ve 2026"), "\xC9"
                                           "L"
                                           "\xC8"
                                           "VEP;mp\"");
}

TEST(PasswordScramble, ConvertingTwiceChangesTheTextAgain)
{
    const std::string once = convert("password");
    EXPECT_NE(convert(once), once);
}
