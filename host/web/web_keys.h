// The web front end's keyboard: what a browser's key event becomes for the
// platform, from the event's code (the key's place, named for a US layout)
// and key (the text it types, or the key's name).
//
// Letters, digits and the space bar go in as their keys when they type what
// they would on a US layout, so that the platform makes their characters
// (and Alt with a letter reaches a dialog's mnemonics). Any other text (a
// shifted digit's symbol, punctuation, a layout's own letters, what AltGr
// makes) is typed as Unicode after a key press of VK code 0xFF, a key with no
// meaning of its own, so that it counts as a key and types nothing twice.
// Kept apart from the page so that it needs no browser.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win16.h"

struct WebKeyPress {
    WORD vk;        // 0: nothing goes in
    char32_t text;  // typed after the key, 0: none
};

WebKeyPress web_key_press(std::string_view code, std::string_view key, bool shift, bool caps_lock);
