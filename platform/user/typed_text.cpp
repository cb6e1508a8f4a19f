// USER: text a host's keyboard typed, in Unicode, as the characters of the
// code page (Windows-1252); and the bell that refuses what the code page lacks.
#include "platform/internal.h"

namespace {

// Windows-1252 puts these characters where Latin-1 has C1 controls.
struct HighCharacter {
    char32_t code;
    BYTE byte;
};
constexpr HighCharacter kHigh[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
    {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
    {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

bool is_control(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

}  // namespace

void platform_unicode_char(char32_t ch)
{
    if (is_control(ch)) return;  // Return, Tab, Backspace... come as keys
    if (ch <= 0xFF) {
        platform_char(BYTE(ch));
        return;
    }
    for (const HighCharacter& h : kHigh)
        if (h.code == ch) {
            platform_char(h.byte);
            return;
        }
    // Taking the rest of the text without it would store a password other
    // than the one typed: refused where it is typed, and heard.
    MessageBeep(0);
}

void platform_unicode_text(const char* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        char32_t c;
        int extra;
        if (*p < 0x80) {
            c = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            c = *p & 0x07;
            extra = 3;
        } else {
            p++;  // a stray continuation byte or worse: skip it
            continue;
        }
        p++;
        bool ok = true;
        for (int i = 0; i < extra; i++) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            p++;
        }
        if (ok) platform_unicode_char(c);
    }
}

void MessageBeep(UINT) { plat::g->beeps++; }

int platform_take_beeps()
{
    int n = plat::g->beeps;
    plat::g->beeps = 0;
    return n;
}
