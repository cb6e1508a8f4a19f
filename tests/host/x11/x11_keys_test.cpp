// The X11 front end's keyboard: which keys the platform types itself, and
// what text goes in beside a key.
#include "host/x11/x11_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

TEST(X11Keys, KeysThatTheUsLayoutTypesAreMarked)
{
    struct Case {
        unsigned long keysym;
        WORD vk;
        bool types;
    };
    // There is no Num Lock column: X gives the keypad's two meanings different keysyms, so XK_KP_7
    // is the digit and XK_KP_Home the movement key.
    const Case cases[] = {
        {XK_a, 'A', true},
        {XK_Z, 'Z', true},
        {XK_0, '0', true},
        {XK_space, VK_SPACE, true},
        {XK_semicolon, VK_OEM_1, true},
        {XK_apostrophe, VK_OEM_7, true},
        {XK_KP_7, VK_NUMPAD7, true},
        {XK_KP_Home, VK_HOME, false},
        {XK_KP_Delete, VK_DELETE, false},
        {XK_F1, VK_F1, false},
        {XK_F12, VK_F12, false},
        {XK_Escape, VK_ESCAPE, false},
        {XK_Return, VK_RETURN, false},
        {XK_KP_Enter, VK_RETURN, false},
        {XK_Tab, VK_TAB, false},
        {XK_ISO_Left_Tab, VK_TAB, false},
        {XK_BackSpace, VK_BACK, false},
        {XK_Left, VK_LEFT, false},
        {XK_Shift_R, VK_SHIFT, false},
        {XK_Control_L, VK_CONTROL, false},
        {XK_Alt_R, VK_MENU, false},
        // A key of another layout: still a key press, its letter comes as text.
        {XK_odiaeresis, 0xFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keysym " + std::to_string(c.keysym));
        // Starts as the opposite of what is expected, so a call that never writes the flag fails
        // the row.
        bool types = !c.types;
        // The keysym is printed in hexadecimal here, while the trace above has it in decimal.
        EXPECT_EQ(x11_key_to_vk(c.keysym, &types), c.vk) << std::hex << c.keysym;
        EXPECT_EQ(types, c.types) << std::hex << c.keysym;
    }
}

// The key, and the text typed beside it when the platform would not make
// that text itself.
TEST(X11Keys, TextGoesInOnlyWhereTheUsLayoutWouldNotMakeIt)
{
    struct Case {
        const char* what;
        // base is what the key gives without modifiers, typed what it gives with them. Shift and 2
        // has the base XK_2 in both layouts; XK_at is what a US keyboard types, so no text is
        // needed, but XK_quotedbl is not, so the quote goes in as text.
        unsigned long base, typed;
        bool shift, caps;
        WORD vk;
        // 0 means no text. In each row that has text the key is 0xFF, so the platform does not
        // type a character of its own beside it. For the Unicode keysym, 0x1000142 less the offset
        // 0x1000000 leaves the character 0x142.
        char32_t text;
    } cases[] = {
        {"a", XK_a, XK_a, false, false, 'A', 0},
        {"shift a", XK_a, XK_A, true, false, 'A', 0},
        {"caps a", XK_a, XK_A, false, true, 'A', 0},
        {"shift 2 on a US layout", XK_2, XK_at, true, false, '2', 0},
        {"shift 2 on a German layout", XK_2, XK_quotedbl, true, false, 0xFF, '"'},
        {"AltGr q on a German layout", XK_q, XK_at, false, false, 0xFF, '@'},
        {"o with diaeresis", XK_odiaeresis, XK_odiaeresis, false, false, 0xFF, 0xF6},
        {"the euro sign", XK_e, XK_EuroSign, false, false, 0xFF, 0x20AC},
        {"a Unicode keysym", XK_l, 0x1000142, false, false, 0xFF, 0x142},
        {"keypad 7 with Num Lock", XK_KP_Home, XK_KP_7, false, false, VK_NUMPAD7, 0},
        {"keypad 7 without", XK_KP_Home, XK_KP_Home, false, false, VK_HOME, 0},
        {"Escape", XK_Escape, XK_Escape, false, false, VK_ESCAPE, 0},
        {"Return", XK_Return, XK_Return, false, false, VK_RETURN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const X11KeyPress k = x11_key_press(c.base, c.typed, c.shift, c.caps);
        EXPECT_EQ(k.vk, c.vk) << c.what;
        // Compared as plain integers, so a failure prints the code point as a number.
        EXPECT_EQ(uint32_t(k.text), uint32_t(c.text)) << c.what;
    }
}

}  // namespace
