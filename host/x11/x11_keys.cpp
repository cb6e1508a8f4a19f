/*
 * Turns one X key press into a virtual key and, where needed, text to type after it, using only
 * range checks and fixed tables. x11_key_press leads: it picks a keysym, has x11_key_to_vk map it,
 * decodes the typed keysym to Unicode, and compares that with x11_us_character to tell whether the
 * same text would appear twice. No state is kept between calls. The tables must agree: a
 * punctuation key marked in kKeys as making a character also needs its row in kPunctuation, or its
 * plain text counts as foreign and the key becomes 0xFF.
 */
#include "host/x11/x11_keys.h"

#include <X11/keysym.h>

namespace {

struct Key {
    unsigned long keysym;
    WORD vk;
    // When false, x11_key_press hands on the typed text without comparing it with the US layout's.
    bool makes_character;
};

constexpr Key kKeys[] = {
    {XK_space, VK_SPACE, true},
    {XK_semicolon, VK_OEM_1, true},
    {XK_equal, VK_OEM_PLUS, true},
    {XK_comma, VK_OEM_COMMA, true},
    {XK_minus, VK_OEM_MINUS, true},
    {XK_period, VK_OEM_PERIOD, true},
    {XK_slash, VK_OEM_2, true},
    {XK_grave, VK_OEM_3, true},
    {XK_bracketleft, VK_OEM_4, true},
    {XK_backslash, VK_OEM_5, true},
    {XK_bracketright, VK_OEM_6, true},
    {XK_apostrophe, VK_OEM_7, true},
    {XK_KP_Multiply, VK_MULTIPLY, true},
    {XK_KP_Add, VK_ADD, true},
    {XK_KP_Subtract, VK_SUBTRACT, true},
    {XK_KP_Divide, VK_DIVIDE, true},
    {XK_KP_Decimal, VK_DECIMAL, true},
    {XK_KP_Delete, VK_DELETE, false},
    {XK_KP_Home, VK_HOME, false},
    {XK_KP_Up, VK_UP, false},
    {XK_KP_Prior, VK_PRIOR, false},
    {XK_KP_Left, VK_LEFT, false},
    {XK_KP_Begin, VK_CLEAR, false},
    {XK_KP_Right, VK_RIGHT, false},
    {XK_KP_End, VK_END, false},
    {XK_KP_Down, VK_DOWN, false},
    {XK_KP_Next, VK_NEXT, false},
    {XK_KP_Insert, VK_INSERT, false},
    {XK_KP_Enter, VK_RETURN, false},
    {XK_Caps_Lock, VK_CAPITAL, false},
    {XK_Escape, VK_ESCAPE, false},
    {XK_Return, VK_RETURN, false},
    {XK_Tab, VK_TAB, false},
    {XK_ISO_Left_Tab, VK_TAB, false},
    {XK_BackSpace, VK_BACK, false},
    {XK_Delete, VK_DELETE, false},
    {XK_Insert, VK_INSERT, false},
    {XK_Left, VK_LEFT, false},
    {XK_Right, VK_RIGHT, false},
    {XK_Up, VK_UP, false},
    {XK_Down, VK_DOWN, false},
    {XK_Home, VK_HOME, false},
    {XK_End, VK_END, false},
    {XK_Prior, VK_PRIOR, false},
    {XK_Next, VK_NEXT, false},
    {XK_Shift_L, VK_SHIFT, false},
    {XK_Shift_R, VK_SHIFT, false},
    {XK_Control_L, VK_CONTROL, false},
    {XK_Control_R, VK_CONTROL, false},
    {XK_Alt_L, VK_MENU, false},
    {XK_Alt_R, VK_MENU, false},
    {XK_Meta_L, VK_MENU, false},
    {XK_Meta_R, VK_MENU, false},
};

// The US layout's shifted digits and punctuation.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
struct Punctuation {
    WORD vk;
    char plain, shifted;
};
// Space and the keypad keys have the same character in both columns, so Shift changes nothing for
// them.
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_SPACE, ' ', ' '},
    {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},      {VK_SUBTRACT, '-', '-'},  {VK_DIVIDE, '/', '/'},
    {VK_DECIMAL, '.', '.'},
};

// The keysyms of Windows-1252's characters beyond Latin-1 that X names in
// its older sets rather than by their Unicode number.
struct Named {
    unsigned long keysym;
    char32_t code;
};
// Searched only after the direct ranges fail; 0x20ac maps to itself but still needs a row, as it
// lies in none of them.
constexpr Named kNamed[] = {
    {0x20ac, 0x20AC}, {0x1a9, 0x0160},  {0x1b9, 0x0161}, {0x1ae, 0x017D}, {0x1be, 0x017E}, {0x13bc, 0x0152},
    {0x13bd, 0x0153}, {0x13be, 0x0178}, {0xaa9, 0x2014}, {0xaaa, 0x2013}, {0xad0, 0x2018}, {0xad1, 0x2019},
    {0xad2, 0x201C},  {0xad3, 0x201D},  {0xafd, 0x201A}, {0xafe, 0x201E}, {0xaf1, 0x2020}, {0xaf2, 0x2021},
    {0xaae, 0x2026},  {0xad5, 0x2030},  {0xac9, 0x2122}, {0x8f6, 0x0192}, {0xae6, 0x2022},
};

}  // namespace

WORD x11_key_to_vk(unsigned long k, bool* makes_character)
{
    *makes_character = false;
    // Letter virtual keys are the capital ASCII codes, so both cases meet there: XK_c and XK_C
    // give 'C'.
    if (k >= XK_a && k <= XK_z) {
        *makes_character = true;
        return WORD('A' + (k - XK_a));
    }
    if (k >= XK_A && k <= XK_Z) {
        *makes_character = true;
        return WORD(k);
    }
    if (k >= XK_0 && k <= XK_9) {
        *makes_character = true;
        return WORD(k);
    }
    if (k >= XK_KP_0 && k <= XK_KP_9) {
        *makes_character = true;
        return WORD(VK_NUMPAD0 + (k - XK_KP_0));
    }
    if (k >= XK_F1 && k <= XK_F12) return WORD(VK_F1 + (k - XK_F1));
    for (const Key& key : kKeys)
        if (key.keysym == k) {
            *makes_character = key.makes_character;
            return key.vk;
        }
    // The flag is still false here, so an unlisted key keeps its text: a base and typed keysym of
    // 0xE9 ends as {0xFF, 0xE9}.
    return 0xFF;
}

char32_t x11_us_character(WORD vk, bool shift, bool caps_lock)
{
    // Shift and Caps Lock cancel each other for letters; the digits and punctuation below ignore
    // Caps Lock.
    if (vk >= 'A' && vk <= 'Z') return shift != caps_lock ? char32_t(vk) : char32_t(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? char32_t(kShiftedDigits[vk - '0']) : char32_t(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char32_t('0' + (vk - VK_NUMPAD0));
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return char32_t(shift ? p.shifted : p.plain);
    return 0;
}

char32_t x11_keysym_to_unicode(unsigned long k)
{
    // These keysyms equal their character codes; the gap from 0x7F to 0x9F holds control codes,
    // not characters.
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return char32_t(k);
    // A top byte of 0x01 marks a keysym that carries its code point in the low 24 bits: 0x010020AC
    // gives 0x20AC.
    if ((k & 0xFF000000) == 0x01000000) return char32_t(k & 0x00FFFFFF);
    for (const Named& n : kNamed)
        if (n.keysym == k) return n.code;
    if (k >= XK_KP_0 && k <= XK_KP_9) return char32_t('0' + (k - XK_KP_0));
    return 0;
}

X11KeyPress x11_key_press(unsigned long base, unsigned long typed, bool shift, bool caps_lock)
{
    // Keypad keys are named by what Num Lock makes of them.
    const bool keypad = base >= XK_KP_Space && base <= XK_KP_9;
    bool makes = false;
    // With Num Lock on, keypad 7 has base XK_KP_Home but typed XK_KP_7; using base would move the
    // cursor instead of typing a digit.
    WORD vk = x11_key_to_vk(keypad ? typed : base, &makes);
    const char32_t text = x11_keysym_to_unicode(typed);
    if (!makes) return {vk, text};
    // Shift+2 typing '@' matches the US character and goes in as {'2', 0}; where it types '"'
    // instead, the result is {0xFF, '"'}. Keypad operators such as XK_KP_Add decode to 0 and so
    // keep their virtual key.
    if (text == 0 || text == x11_us_character(vk, shift, caps_lock)) return {vk, 0};
    return {0xFF, text};
}
