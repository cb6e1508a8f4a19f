#include "host/win32/win32_keys.h"

namespace {

constexpr char kShiftedDigits[] = ")!@#$%^&*(";
struct Punctuation {
    WORD vk;
    char plain, shifted;
};
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_SPACE, ' ', ' '},
    {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},      {VK_SUBTRACT, '-', '-'},  {VK_DIVIDE, '/', '/'},
    {VK_DECIMAL, '.', '.'},
};

}  // namespace

char32_t win32_us_character(WORD vk, bool shift, bool caps_lock)
{
    if (vk >= 'A' && vk <= 'Z') return shift != caps_lock ? char32_t(vk) : char32_t(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? char32_t(kShiftedDigits[vk - '0']) : char32_t(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char32_t('0' + (vk - VK_NUMPAD0));
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return char32_t(shift ? p.shifted : p.plain);
    return 0;
}

Win32KeyPress win32_key_press(WORD vk, char32_t typed, bool shift, bool caps_lock)
{
    const char32_t us = win32_us_character(vk, shift, caps_lock);
    if (typed == 0 || typed == us) return {vk, 0};
    if (us == 0) return {vk, typed};  // a key of its own that types (a layout's extra key)
    return {0xFF, typed};
}
