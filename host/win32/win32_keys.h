// The Windows front end's keyboard: what a key press becomes for the
// platform. Windows' virtual keys are the platform's own codes, so every key
// goes in as itself, and the one table of host/common/keys.h decides what of
// the text the user's layout made of it is typed beside it (only what the
// platform would not make of the key itself). Plain logic.
#pragma once

#include "host/common/keys.h"

// vk: the key Windows named; typed: the character the layout made of it
// with the modifiers held, 0 for none.
KeyPress win32_key_press(WORD vk, char32_t typed, bool shift, bool caps_lock);
