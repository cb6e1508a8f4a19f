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
        // A shifted digit's or a punctuation key's US character: the platform makes it.
        {"Digit1", "!", true, false, '1', 0},
        {"Semicolon", ";", false, false, VK_OEM_1, 0},
        {"Semicolon", ":", true, false, VK_OEM_1, 0},
        // A letter is the layout's, as X and xkb name it.
        {"KeyQ", "a", false, false, 'A', 0},            // AZERTY
        {"Slash", "-", false, false, VK_OEM_MINUS, 0},  // a German layout's minus
        // What the US layout would type differently: a key of no meaning, then the text.
        {"Digit2", "\"", true, false, 0xFF, '"'},              // a German layout's shift 2
        {"Digit1", "&", false, false, 0xFF, '&'},              // AZERTY's unshifted 1
        {"Semicolon", "\xc3\xb6", false, false, 0xFF, 0xF6},   // a German layout's o-umlaut
        {"KeyE", "\xe2\x82\xac", false, false, 0xFF, 0x20AC},  // AltGr+E: the euro sign
        {"NumpadDecimal", ",", false, false, 0xFF, ','},       // a decimal comma
        // The keypad as Num Lock has it.
        {"Numpad5", "5", false, false, VK_NUMPAD5, 0},
        {"Numpad5", "Clear", false, false, VK_CLEAR, 0},
        {"Numpad8", "ArrowUp", false, false, VK_UP, 0},
        {"NumpadDecimal", "Delete", false, false, VK_DELETE, 0},
        {"NumpadAdd", "+", false, false, VK_ADD, 0},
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
        // A dead key, AltGr, an input method's key, and keys the table does
        // not know: keys all the same.
        {"BracketLeft", "Dead", false, false, 0xFF, 0},
        {"AltRight", "AltGraph", false, false, 0xFF, 0},
        {"KeyA", "Process", false, false, 0xFF, 0},
        {"LaunchMail", "LaunchMail", false, false, 0xFF, 0},
        {"", "Unidentified", false, false, 0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.key);
        const WebKeyPress k = web_key_press(c.code, c.key, c.shift, c.caps_lock);
        EXPECT_EQ(k.vk, c.vk) << c.code << " " << c.key;
        EXPECT_EQ(uint32_t(k.text), uint32_t(c.text)) << c.code << " " << c.key;
    }
}

}  // namespace
