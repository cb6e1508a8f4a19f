#include "host/x11/x11_keys.h"

#include <X11/keysym.h>

#include "host/common/keys.h"

namespace {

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

// The keypad's other keys, whose text X names by its own keysyms.
struct KeypadText {
    unsigned long keysym;
    char32_t code;
};
constexpr KeypadText kKeypadText[] = {
    {XK_KP_Space, ' '},     {XK_KP_Equal, '='},    {XK_KP_Multiply, '*'}, {XK_KP_Add, '+'},
    {XK_KP_Separator, ','}, {XK_KP_Subtract, '-'}, {XK_KP_Decimal, '.'},  {XK_KP_Divide, '/'},
};

bool keypad(unsigned long k) { return k >= XK_KP_Space && k <= XK_KP_9; }

}  // namespace

WORD x11_key_to_vk(unsigned long k, bool* makes_character)
{
    // Keypad keys come as Num Lock has them: digits with it, moves without.
    if (const WORD vk = keypad_key_of_keysym(uint32_t(k), keypad_keysym_is_digit(uint32_t(k)))) {
        *makes_character = keypad_keysym_is_digit(uint32_t(k));
        return vk;
    }
    const PcKey key = pc_key_of_keysym(uint32_t(k));
    *makes_character = key.makes_character;
    return key.vk ? key.vk : kVkNoMeaning;
}

char32_t x11_us_character(WORD vk, bool shift, bool caps_lock) { return us_character(vk, shift, caps_lock); }

char32_t x11_keysym_to_unicode(unsigned long k)
{
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return char32_t(k);
    if ((k & 0xFF000000) == 0x01000000) return char32_t(k & 0x00FFFFFF);
    for (const Named& n : kNamed)
        if (n.keysym == k) return n.code;
    if (k >= XK_KP_0 && k <= XK_KP_9) return char32_t('0' + (k - XK_KP_0));
    for (const KeypadText& t : kKeypadText)
        if (t.keysym == k) return t.code;
    return 0;
}

X11KeyPress x11_key_press(unsigned long base, unsigned long typed, bool shift, bool caps_lock)
{
    // Keypad keys are named by what Num Lock makes of them.
    bool makes = false;
    const WORD vk = x11_key_to_vk(keypad(base) ? typed : base, &makes);
    const KeyPress k = key_press({vk, makes}, x11_keysym_to_unicode(typed), shift, caps_lock);
    return {k.vk, k.text};
}
