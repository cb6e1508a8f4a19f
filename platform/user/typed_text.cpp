// USER: text a host's keyboard typed, in Unicode, as the characters of the
// code page (Windows-1252); and the bell that refuses what the code page lacks.
#include "platform/user/user_state.h"

namespace {

bool is_control(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

}  // namespace

void platform_unicode_char(char32_t ch)
{
    if (is_control(ch)) return;  // Return, Tab, Backspace... come as keys
    BYTE c;
    if (plat::ansi_of(ch, &c)) {
        platform_char(c);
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

void MessageBeep(UINT) { plat::user->beeps++; }

int platform_take_beeps()
{
    int n = plat::user->beeps;
    plat::user->beeps = 0;
    return n;
}
