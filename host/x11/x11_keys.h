// The X11 front end's keyboard: what a key press becomes for the platform.
//
// Every key goes in as a key. The keys that make a character on a US layout
// (letters, digits, space, the punctuation and keypad keys) make it through
// the platform's TranslateMessage, so the text X gives for such a keystroke
// is dropped when it is the text the platform makes; any other text (an
// accented letter, a layout's own symbols, what AltGr makes) is typed as
// Unicode through the platform, which keeps what its code page holds. A key
// whose text differs from the US one goes in as VK code 0xFF, a key with no
// meaning of its own, so that it still counts as a key press and types
// nothing twice. The keys are those of the table every front end shares
// (host/common/keys.h); keys outside it are 0xFF too. Kept apart from the
// display so that it needs none.
#pragma once

#include <cstdint>

#include "platform/win16.h"

// The virtual key for the keysym of a key without modifiers (keypad keys:
// as the modifiers have them, digits with Num Lock and moves without), and
// whether the platform makes a character from that key.
WORD x11_key_to_vk(unsigned long keysym, bool* makes_character);

// The character the platform makes for a key that makes one, as the US
// layout has it (shift held, caps lock on); 0 for the others.
char32_t x11_us_character(WORD vk, bool shift, bool caps_lock);

// The Unicode character of a keysym (as XLookupString gives it, modifiers
// applied), 0 for one that is no character.
char32_t x11_keysym_to_unicode(unsigned long keysym);

// What goes in for one key press: the virtual key, and the text to type
// after it (0: none).
struct X11KeyPress {
    WORD vk;
    char32_t text;
};
// base: the key's keysym without modifiers; typed: with them, as
// XLookupString gives it.
X11KeyPress x11_key_press(unsigned long base, unsigned long typed, bool shift, bool caps_lock);
