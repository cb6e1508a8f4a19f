// The keyboard every front end shares: one table of the keys of a PC
// keyboard, each by its place (the name a browser gives it, the key's
// KeyboardEvent.code), by the symbol X and xkb give it on its first level
// (the two number their symbols alike), and by the virtual key the platform
// takes for it. So the same key is the same virtual key on X11, on Wayland
// and in a browser.
//
// Every key goes in as a key. A key of no meaning to the platform (a dead
// key, a layout's own letter, AltGr, a key outside the table) goes in as VK
// code 0xFF, so that it still counts as a key press and types nothing.
// Letters, digits, the space bar and the punctuation and keypad keys make
// their characters on a US layout through the platform's TranslateMessage;
// a front end types any other text as Unicode beside the key.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win16.h"

// Keys that came after the old system, by the numbers its successors give
// them; the platform takes them as keys of no meaning of their own.
#ifndef VK_LWIN
#define VK_LWIN 0x5B     // the left Windows (Super, Meta, Command) key
#define VK_RWIN 0x5C     // the right one
#define VK_APPS 0x5D     // the context-menu key
#define VK_F13 0x7C      // F13 to F24 follow on
#define VK_OEM_102 0xE2  // the key between left Shift and Z of a 102-key keyboard
#endif

// A key of no meaning of its own.
constexpr WORD kVkNoMeaning = 0xFF;

struct PcKey {
    WORD vk = 0;  // 0: no key of the table
    // The platform makes the key's character itself (the US layout's).
    bool makes_character = false;
};

// By the symbol of the key's first level (keypad keys aside).
PcKey pc_key_of_keysym(uint32_t keysym);
// By the key's place.
PcKey pc_key_of_code(std::string_view code);

// The keypad's keys mean one thing with Num Lock on (a digit, the decimal
// point: characters) and another without (a move, Delete, Clear). vk 0:
// not a keypad key of the two meanings.
WORD keypad_key_of_keysym(uint32_t keysym, bool num_lock);
WORD keypad_key_of_code(std::string_view code, bool num_lock);
// Whether a keypad keysym is the one Num Lock makes (a digit or the point).
bool keypad_keysym_is_digit(uint32_t keysym);

// What goes in for one key press: the key, then the text to type after it
// (0: none).
struct KeyPress {
    WORD vk;
    char32_t text;
};
// key: the table's; text: what the layout types with the modifiers held
// (0: nothing, or no character). The text goes in where the platform would
// not make that very character of the key itself; a key that would make
// another goes in as a key of no meaning, so nothing is typed twice.
KeyPress key_press(PcKey key, char32_t text, bool shift, bool caps_lock);

// The character the platform makes for a key that makes one, as the US
// layout has it (shift held, caps lock on); 0 for the others.
char32_t us_character(WORD vk, bool shift, bool caps_lock);
