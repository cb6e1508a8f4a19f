// The web front end's keyboard: what a browser's key event becomes for the
// platform, from the event's code (the key's place, named for a US layout)
// and key (the text it types, or the key's name).
//
// The keys are those of the table every front end shares
// (host/common/keys.h), so a key is the same virtual key here as on X11 and
// Wayland: a letter by the layout's letter, other keys by their place. The
// keys that make a character on a US layout go in as their keys when they
// type that character, so that the platform makes it (and Alt with a letter
// reaches a dialog's mnemonics). Any other text (a layout's own letters and
// symbols, what AltGr makes) is typed as Unicode after a key press of VK code
// 0xFF, a key with no meaning of its own, so that it counts as a key and
// types nothing twice; a dead key, AltGr and an input method's keys are
// such keys too. Kept apart from the page so that it needs no browser.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win16.h"

struct WebKeyPress {
    WORD vk;        // never 0: every key down is a key
    char32_t text;  // typed after the key, 0: none
};

WebKeyPress web_key_press(std::string_view code, std::string_view key, bool shift, bool caps_lock);
