/*
 * Checks win32_key_press against a table: each row gives a virtual key, the character it typed and
 * the shift and caps lock states, with the key and text expected back. Every row runs as a test
 * case of its own.
 */
#include "host/win32/win32_keys.h"

#include <gtest/gtest.h>

#include "tests/rows.h"

namespace {

struct Press {
    const char* name;
    WORD vk;
    char32_t typed;
    bool shift, caps;
    // 0xFF is expected where the character differs from the US layout's for that key: 'Y' typing z
    // gives 0xFF with text z, while 'A' typing a stays 'A' with text 0. 0xE2 keeps its own code
    // and carries text too.
    WORD sent;
    char32_t text;
};

const Press kPresses[] = {
    {"a letter as the US layout types it", 'A', U'a', false, false, 'A', 0},
    {"a capital with shift", 'A', U'A', true, false, 'A', 0},
    {"a capital with caps lock", 'A', U'A', false, true, 'A', 0},
    {"a digit", '7', U'7', false, false, '7', 0},
    {"a shifted digit", '7', U'&', true, false, '7', 0},
    {"a key that types nothing", VK_F1, 0, false, false, VK_F1, 0},
    {"Ctrl with a letter, which types no character", 'C', 0, false, false, 'C', 0},
    {"a layout's own letter on a punctuation key", VK_OEM_7, U'\u00e4', false, false, 0xFF, U'\u00e4'},
    {"AltGr's character on a letter key", 'Q', U'@', false, false, 0xFF, U'@'},
    {"a layout's Z where the US has Y", 'Y', U'z', false, false, 0xFF, U'z'},
    {"a character outside the code page still goes in", 'Q', U'\u0416', false, false, 0xFF, U'\u0416'},
    {"a key the US layout lacks", 0xE2, U'<', false, false, 0xE2, U'<'},
    {"the keypad's digit", VK_NUMPAD4, U'4', false, false, VK_NUMPAD4, 0},
};

using Win32KeyPresses = testing::TestWithParam<Press>;

}  // namespace

TEST_P(Win32KeyPresses, GoInAsKeyAndText)
{
    const Press& p = GetParam();
    const KeyPress k = win32_key_press(p.vk, p.typed, p.shift, p.caps);
    EXPECT_EQ(k.vk, p.sent);
    EXPECT_EQ(k.text, p.text);
}

INSTANTIATE_TEST_SUITE_P(, Win32KeyPresses, testing::ValuesIn(kPresses), row_name);
