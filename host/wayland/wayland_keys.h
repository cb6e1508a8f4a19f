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
