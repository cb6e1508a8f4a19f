// KERNEL: strings of the ANSI character set and wsprintf.
#include <algorithm>
#include <cstring>

#include "platform/kernel/kernel.h"

namespace {

// Folds case, converts, compares and formats text one byte at a time in Windows-1252. The case
// functions, the case-blind comparison and the IsChar tests all rest on upper and lower, which
// leave a byte without a counterpart unchanged. Formatting runs from wsprintf into wvsprintf,
// which builds each field and sends it through Out, where the length limit is kept. Bytes are cast
// to BYTE before they are looked at, since a plain char may be signed and 0xE9 would then be
// negative.
inline BYTE upper(BYTE c)
{
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // Accented letters lie 0x20 apart as in ASCII, so 0xE9 becomes 0xC9; 0xF7 is the division
    // sign, not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    }
    return c;
}

inline BYTE lower(BYTE c)
{
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    }
    return c;
}

// 0xDF, the sharp s, has no capital in this character set, so the case test alone would miss it.
inline bool letter(BYTE c) { return upper(c) != c || lower(c) != c || c == 0xDF; }

}  // namespace

namespace plat {

// Where Windows-1252 puts characters that Latin-1 keeps for controls.
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The five unassigned bytes, 0x81 for example, come out as 0.
unsigned unicode_of(BYTE c) { return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c; }

bool ansi_of(char32_t u, BYTE* out)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *out = BYTE(u);
        return true;
    }
    // Code points 0x80 to 0x9F themselves match no entry and are refused: the bytes there stand
    // for other characters, as 0x80 does for U+20AC.
    for (BYTE i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == u) {
            *out = BYTE(0x80 + i);
            return true;
        }
    return false;
}

}  // namespace plat

int lstrlen(LPCSTR s) { return s ? (int)std::strlen(s) : 0; }

LPSTR lstrcpy(LPSTR d, LPCSTR s)
{
    if (!d || !s) return nullptr;
    return std::strcpy(d, s);
}

LPSTR lstrcpyn(LPSTR d, LPCSTR s, int n)
{
    // n counts the terminating NUL: with n = 4, "Hello" is stored as "Hel". With n of 0 or less
    // not even the NUL is written.
    if (!d || !s || n <= 0) return d;
    int i = 0;
    for (; i < n - 1 && s[i]; ++i) d[i] = s[i];
    d[i] = 0;
    return d;
}

LPSTR lstrcat(LPSTR d, LPCSTR s)
{
    if (!d || !s) return nullptr;
    return std::strcat(d, s);
}

int lstrcmp(LPCSTR a, LPCSTR b)
{
    // A null pointer sorts before any string, and two nulls are equal.
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    for (;; ++a, ++b) {
        BYTE x = (BYTE)*a, y = (BYTE)*b;
        if (x != y || !x) return x < y ? -1 : (x > y ? 1 : 0);
    }
}

int lstrcmpi(LPCSTR a, LPCSTR b)
{
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    for (;; ++a, ++b) {
        // Folding to capitals decides where the signs between the two alphabets sort: '_' (0x5F)
        // comes after 'B' (0x42), so "a_" is greater than "ab".
        BYTE x = upper((BYTE)*a), y = upper((BYTE)*b);
        if (x != y || !x) return x < y ? -1 : (x > y ? 1 : 0);
    }
}

LPSTR AnsiUpper(LPSTR s)
{
    if (!s) return s;
    for (char* p = s; *p; ++p) *p = (char)upper((BYTE)*p);
    return s;
}

LPSTR AnsiLower(LPSTR s)
{
    if (!s) return s;
    for (char* p = s; *p; ++p) *p = (char)lower((BYTE)*p);
    return s;
}

UINT AnsiUpperBuff(LPSTR s, UINT n)
{
    if (!s) return 0;
    // The count alone ends the loop; a NUL inside the buffer is passed over like any other byte.
    for (UINT i = 0; i < n; ++i) s[i] = (char)upper((BYTE)s[i]);
    return n;
}

UINT AnsiLowerBuff(LPSTR s, UINT n)
{
    if (!s) return 0;
    for (UINT i = 0; i < n; ++i) s[i] = (char)lower((BYTE)s[i]);
    return n;
}

LPSTR AnsiNext(LPCSTR p) { return const_cast<LPSTR>(p && *p ? p + 1 : p); }
// Never steps back past start.
LPSTR AnsiPrev(LPCSTR start, LPCSTR p) { return const_cast<LPSTR>(p > start ? p - 1 : start); }

BOOL IsCharAlpha(char ch) { return letter((BYTE)ch); }
BOOL IsCharAlphaNumeric(char ch) { return letter((BYTE)ch) || (ch >= '0' && ch <= '9'); }
BOOL IsCharUpper(char ch) { return lower((BYTE)ch) != (BYTE)ch; }
BOOL IsCharLower(char ch) { return upper((BYTE)ch) != (BYTE)ch || (BYTE)ch == 0xDF; }

namespace {

constexpr int kMaxOutput = 1024;  // the terminating NUL included

struct Out {
    char* p;
    int n = 0;
    void put(char c)
    {
        // Characters beyond 1023 are dropped without notice, which keeps the last place free for
        // the NUL that wvsprintf writes at index n.
        if (n < kMaxOutput - 1) p[n++] = c;
    }
    void pad(int count, char c)
    {
        for (int i = 0; i < count; ++i) put(c);
    }
};

}  // namespace

int wvsprintf(LPSTR out_buf, LPCSTR fmt, va_list ap)
{
    if (!out_buf || !fmt) return 0;
    Out out{out_buf};
    for (const char* f = fmt; *f; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        const char* start = f++;
        bool left = false, zero = false, alt = false;
        // Flags come in any order, and a leading 0 is taken here, before the width: "%05d" gives
        // zero and a width of 5.
        for (;; ++f) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else if (*f == '#')
                alt = true;
            else
                break;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        // -1 means no precision was given, which differs from 0: "%.d" counts as a precision of 0.
        int prec = -1;
        if (*f == '.') {
            prec = 0;
            ++f;
            while (*f >= '0' && *f <= '9') prec = prec * 10 + (*f++ - '0');
        }
        bool is_long = false;
        if (*f == 'l' || *f == 'L') {
            is_long = true;
            ++f;
        }
        char body[40];
        int len = 0;
        int prefix = 0;  // sign and 0x, which come before zero padding
        const char* text = body;
        bool negative = false;
        switch (*f) {
        case '%': out.put('%'); continue;
        case 'c':
            body[0] = (char)va_arg(ap, int);
            len = 1;
            // Characters and strings are padded with blanks even when the 0 flag is given.
            zero = false;
            break;
        case 's': {
            text = va_arg(ap, const char*);
            if (!text) text = "(null)";
            len = (int)std::strlen(text);
            // The precision cuts only after the whole text was measured, so the argument must end
            // in a NUL; "%.3s" of "Hello" gives "Hel".
            if (prec >= 0 && len > prec) len = prec;
            zero = false;
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            bool sign = *f == 'd' || *f == 'i';
            unsigned base = (*f == 'x' || *f == 'X') ? 16 : 10;
            const char* digits = *f == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            uint32_t mag;
            int raw = va_arg(ap, int);  // 16- and 32-bit arguments both arrive as int
            if (is_long) {
                int32_t v = (int32_t)raw;
                negative = sign && v < 0;
                // Subtracting in unsigned arithmetic also works for -2147483648, whose positive
                // value does not fit an int32_t.
                mag = negative ? 0u - (uint32_t)v : (uint32_t)v;
            } else {
                // Without the l only the low 16 bits count: 70000 prints as 4464, and -1 under %u
                // as 65535.
                int16_t v = (int16_t)raw;
                negative = sign && v < 0;
                mag = negative ? (uint32_t)(-(int32_t)v) : (uint32_t)(uint16_t)v;
            }
            char tmp[16];
            int nd = 0;
            // Digits come out last one first and are turned round when copied to body; the test at
            // the end gives 0 its one digit.
            do {
                tmp[nd++] = digits[mag % base];
                mag /= base;
            } while (mag);
            // The cap of 16 keeps sign or 0x and digits well within body.
            int min_digits = prec > 0 ? std::min(prec, 16) : 1;
            // Zero with a precision of 0 prints no digit at all.
            if (prec == 0 && nd == 1 && tmp[0] == '0') nd = 0, min_digits = 0;
            if (negative) body[len++] = '-';
            if (alt && base == 16) {
                body[len++] = '0';
                body[len++] = *f;
            }
            prefix = len;
            for (int i = nd; i < min_digits; ++i) body[len++] = '0';
            while (nd) body[len++] = tmp[--nd];
            // A precision already says how many digits to show, so it switches off zero padding:
            // "%06.3d" of 5 gives three blanks and 005.
            if (prec >= 0) zero = false;
            break;
        }
        default:
            // Not a conversion: copy it as it stands.
            for (const char* p = start; p <= f && *p; ++p) out.put(*p);
            // The format ended inside the conversion: step back so that the loop's own step lands
            // on the NUL, not beyond it.
            if (!*f) --f;
            continue;
        }
        int fill = width > len ? width - len : 0;
        if (left) {
            for (int i = 0; i < len; ++i) out.put(text[i]);
            out.pad(fill, ' ');
        } else if (zero) {
            // The prefix goes out before the zeros: "%06d" of -42 gives -00042, and "%#08x" of 255
            // gives 0x0000ff.
            int i = 0;
            for (; i < prefix; ++i) out.put(text[i]);
            out.pad(fill, '0');
            for (; i < len; ++i) out.put(text[i]);
        } else {
            out.pad(fill, ' ');
            for (int i = 0; i < len; ++i) out.put(text[i]);
        }
    }
    out_buf[out.n] = 0;
    return out.n;
}

int wsprintf(LPSTR out, LPCSTR fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = wvsprintf(out, fmt, ap);
    va_end(ap);
    return n;
}
