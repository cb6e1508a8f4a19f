#include "host/win32/win32_keys.h"

KeyPress win32_key_press(WORD vk, char32_t typed, bool shift, bool caps_lock)
{
    // The keys whose character the platform makes are the ones the US
    // layout gives one, shifted or not.
    const PcKey key{vk, us_character(vk, false, false) != 0 || us_character(vk, true, false) != 0};
    return key_press(key, typed, shift, caps_lock);
}
