// The web front end's keyboard: which browser keys go in as keys the platform
// types itself, and what text goes in beside a key.
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(WebKeys, EachKeyEventBecomesAKeyAndTheTextThePlatformDoesNotMake)
{
    struct Case {
        const char* code;
        const char* key;
        bool shift, caps_lock;
        WORD vk;
        char32_t text;
    };
    const Case cases[] = {
        {"KeyA", "a", false, false, 'A', 0},
        {"KeyA", "A", true, false, 'A', 0},
        {"KeyA", "A", false, true, 'A', 0},
        {"KeyA", "a", true, true, 'A', 0},
        {"Digit7", "7", false, false, '7', 0},
        {"Space", " ", false, false, VK_SPACE, 0},
        // Ctrl or Alt with a letter: the letter's key, for the mnemonics.
        {"KeyS", "s", false, false, 'S', 0},
        // What the US layout would type differently: a key of no meaning, then the text.
        {"Digit1", "!", true, false, 0xFF, '!'},
        {"Semicolon", ";", false, false, 0xFF, ';'},
        {"KeyQ", "a", false, false, 0xFF, 'a'},                // AZERTY
        {"Semicolon", "\xc3\xb6", false, false, 0xFF, 0xF6},   // a German layout's o-umlaut
        {"KeyE", "\xe2\x82\xac", false, false, 0xFF, 0x20AC},  // AltGr+E: the euro sign
        {"Numpad5", "5", false, false, 0xFF, '5'},
        // Keys that type nothing.
        {"Enter", "Enter", false, false, VK_RETURN, 0},
        {"NumpadEnter", "Enter", false, false, VK_RETURN, 0},
        {"Escape", "Escape", false, false, VK_ESCAPE, 0},
        {"Tab", "Tab", true, false, VK_TAB, 0},
        {"Backspace", "Backspace", false, false, VK_BACK, 0},
        {"ArrowDown", "ArrowDown", false, false, VK_DOWN, 0},
        {"F1", "F1", false, false, VK_F1, 0},
        {"F12", "F12", false, false, VK_F12, 0},
        {"AltLeft", "Alt", false, false, VK_MENU, 0},
        {"ShiftRight", "Shift", true, false, VK_SHIFT, 0},
        // A dead key, and a key the table does not know: nothing goes in.
        {"BracketLeft", "Dead", false, false, 0, 0},
        {"LaunchMail", "LaunchMail", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const WebKeyPress k = web_key_press(c.code, c.key, c.shift, c.caps_lock);
        EXPECT_EQ(k.vk, c.vk) << c.code << " " << c.key;
        EXPECT_EQ(uint32_t(k.text), uint32_t(c.text)) << c.code << " " << c.key;
    }
}

}  // namespace
