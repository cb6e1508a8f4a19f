#include "host/web/web_keys.h"

#include "host/common/keys.h"

namespace {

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

// The key a layout's letter or unshifted symbol names, as X names a key by
// the symbol of its first level: on AZERTY the key at Q's place is A, and a
// layout's own minus key is the minus key wherever it sits. 0: none.
WORD key_of_layout_text(char32_t text, bool shift)
{
    if (text >= 'a' && text <= 'z') return WORD(text - 'a' + 'A');
    if (text >= 'A' && text <= 'Z') return WORD(text);
    if (shift || text >= 0x80) return 0;
    const PcKey k = pc_key_of_keysym(uint32_t(text));  // a Latin-1 character is its own keysym
    return k.makes_character ? k.vk : 0;
}

}  // namespace

WebKeyPress web_key_press(std::string_view code, std::string_view key, bool shift, bool caps_lock)
{
    // AltGr (the third level's shift), a dead key, a key an input method
    // takes, one the browser cannot name: keys of no meaning of their own.
    if (key == "AltGraph" || key == "Dead" || key == "Process" || key == "Unidentified" || key.empty())
        return {kVkNoMeaning, 0};
    const char32_t text = single_character(key);
    // The keypad by what Num Lock makes of it: a digit or the point, or a move.
    const bool digit = (text >= '0' && text <= '9') || text == '.' || text == ',';
    if (const WORD vk = keypad_key_of_code(code, digit)) {
        const KeyPress k = key_press({vk, digit}, text, shift, caps_lock);
        return {k.vk, k.text};
    }
    PcKey k = pc_key_of_code(code);
    if (const WORD vk = key_of_layout_text(text, shift); vk && (!k.vk || k.makes_character)) k = {vk, true};
    const KeyPress p = key_press(k, text, shift, caps_lock);
    return {p.vk, p.text};
}
