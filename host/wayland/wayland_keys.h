// The Wayland front end's keyboard: xkb key symbols as virtual keys. Apart
// from the connection, so that it needs neither a compositor nor the
// libraries at run time.
#pragma once

#include <cstdint>

#include "platform/win16.h"

// The virtual-key code for the symbol a key shows on its first level (what
// the layout prints on it), and whether the platform makes a character from
// that key, so that the text xkb gives for the keystroke must be dropped.
// Keypad keys are digits with Num Lock on and moves without. The table is
// the one every front end shares (host/common/keys.h); a key outside it is
// 0xFF, a key with no meaning of its own: still a key press.
WORD xkb_key_to_vk(uint32_t keysym, bool num_lock, bool* makes_character);

// What goes in for one key press: the key, and the text to type after it
// (0: none), from the key's first-level symbol and the character xkb types
// for it with the modifiers held (0: none, or more than one). As on X11 and
// in a browser, a key whose text is not the US layout's goes in as 0xFF with
// its text.
struct WaylandKeyPress {
    WORD vk;
    char32_t text;
};
WaylandKeyPress wayland_key_press(uint32_t first_level, char32_t typed, bool num_lock, bool shift, bool caps_lock);
