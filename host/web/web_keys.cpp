/*
 * Turns one browser key event into a virtual key and, where needed, a character to type. Keys
 * known by their place are looked up first, then function keys; the rest is decided by comparing
 * the key's text with what that place gives on a US layout. No state is kept between calls.
 */
#include "host/web/web_keys.h"

namespace {

struct Named {
    std::string_view code;
    WORD vk;
};

// Keys that type nothing, by their place.
constexpr Named kNamed[] = {
    {"Enter", VK_RETURN},     {"NumpadEnter", VK_RETURN},  {"Escape", VK_ESCAPE},        {"Tab", VK_TAB},
    {"Backspace", VK_BACK},   {"Delete", VK_DELETE},       {"Insert", VK_INSERT},        {"Home", VK_HOME},
    {"End", VK_END},          {"PageUp", VK_PRIOR},        {"PageDown", VK_NEXT},        {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT}, {"ArrowUp", VK_UP},          {"ArrowDown", VK_DOWN},       {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT}, {"ControlLeft", VK_CONTROL}, {"ControlRight", VK_CONTROL}, {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},    {"MetaLeft", VK_MENU},       {"MetaRight", VK_MENU},       {"CapsLock", VK_CAPITAL},
    {"Pause", VK_PAUSE},
};

// The one character of a key's text, 0 when it is a name ("Enter") or not
// one character of UTF-8.
char32_t single_character(std::string_view s)
{
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    size_t n = 0;
    char32_t c = 0;
    if (b(0) < 0x80) {
        n = 1;
        c = b(0);
    } else if ((b(0) & 0xE0) == 0xC0) {
        n = 2;
        c = b(0) & 0x1F;
    } else if ((b(0) & 0xF0) == 0xE0) {
        n = 3;
        c = b(0) & 0x0F;
    } else if ((b(0) & 0xF8) == 0xF0) {
        n = 4;
        c = b(0) & 0x07;
    } else {
        return 0;
    }
    // Names fail here: "Enter" starts with a one-byte character but is five bytes long.
    if (s.size() != n) return 0;
    for (size_t i = 1; i < n; i++) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        // For the bytes C3 A9 the lead leaves 3, then 3 << 6 | 0x29 gives 0xE9.
        c = (c << 6) | (b(i) & 0x3F);
    }
    return c;
}

}  // namespace

WebKeyPress web_key_press(std::string_view code, std::string_view key, bool shift, bool caps_lock)
{
    for (const Named& n : kNamed)
        if (n.code == code) return {n.vk, 0};
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        // "F12" gives 1 * 10 + 2 = 12; "F13" gives 13 and falls through to the text rules.
        const int n = code.size() == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
        if (n >= 1 && n <= 12) return {WORD(VK_F1 + n - 1), 0};
    }
    const char32_t text = single_character(key);
    // What the key types on a US layout, where the platform makes it.
    WORD vk = 0;
    char32_t us = 0;
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        vk = WORD(code[3]);
        // Shift and Caps Lock cancel out: with both on, the lower-case letter is expected.
        us = shift != caps_lock ? char32_t(code[3]) : char32_t(code[3] - 'A' + 'a');
    } else if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        vk = WORD(code[5]);
        // A shifted digit has no expected character, so its symbol leaves as text with 0xFF.
        us = shift ? 0 : char32_t(code[5]);
    } else if (code == "Space") {
        vk = VK_SPACE;
        us = ' ';
    }
    // A text that is a name, such as "Dead", still sends the key itself. KeyQ typing 'a' differs
    // from the expected 'q' and goes on as text.
    if (vk && (text == us || text == 0)) return {vk, 0};
    if (text >= 0x20 && text != 0x7F) return {0xFF, text};
    return {vk, 0};
}
