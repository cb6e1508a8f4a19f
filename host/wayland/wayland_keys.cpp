#include "host/wayland/wayland_keys.h"

#include "host/common/keys.h"

WORD xkb_key_to_vk(uint32_t key, bool num_lock, bool* makes_character)
{
    // The keypad: what a key means hangs on Num Lock, whatever its first
    // level shows.
    if (const WORD vk = keypad_key_of_keysym(key, num_lock)) {
        *makes_character = num_lock;
        return vk;
    }
    const PcKey k = pc_key_of_keysym(key);
    *makes_character = k.makes_character;
    return k.vk ? k.vk : kVkNoMeaning;
}

WaylandKeyPress wayland_key_press(uint32_t first_level, char32_t typed, bool num_lock, bool shift, bool caps_lock)
{
    bool makes = false;
    const WORD vk = xkb_key_to_vk(first_level, num_lock, &makes);
    const KeyPress k = key_press({vk, makes}, typed, shift, caps_lock);
    return {k.vk, k.text};
}
