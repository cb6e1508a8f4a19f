// The Windows front end's keyboard: what a key press becomes for the
// platform. Windows' virtual keys are the platform's own codes, so every key
// goes in as itself; the character the user's layout made of it is dropped
// when it is the one the platform's TranslateMessage makes from a US layout,
// and otherwise typed as Unicode through the platform's code page, with the
// key going in as 0xFF (a key with no meaning of its own), so that it still
// counts as a key press and types nothing twice. Plain logic.
#pragma once

#include "platform/win16.h"

// The character the platform makes for a key on a US layout (shift held,
// caps lock on); 0 for a key that makes none.
char32_t win32_us_character(WORD vk, bool shift, bool caps_lock);

struct Win32KeyPress {
    WORD vk;
    char32_t text;  // to type after the key; 0: none
};
// typed: what the layout made of the key, 0 for nothing.
Win32KeyPress win32_key_press(WORD vk, char32_t typed, bool shift, bool caps_lock);
