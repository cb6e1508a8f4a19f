#include "host/win32/scr_command.h"

#include <cctype>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A window handle as the desktop writes it: decimal digits, nothing else,
// not 0, and no wider than a handle.
bool parse_window(std::string_view s, uint64_t* out)
{
    if (s.empty() || s.size() > 20) return false;
    uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const uint64_t next = n * 10 + uint64_t(c - '0');
        if (next < n) return false;
        n = next;
    }
    if (n == 0) return false;
    *out = n;
    return true;
}

}  // namespace

ScrCommand scr_command(std::string_view command_line)
{
    ScrCommand junk;
    junk.program_text = std::string(command_line);
    const std::string_view text = trim(command_line);
    if (text.empty()) return ScrCommand{};  // the settings, unowned, as the program takes ""
    if (text.size() < 2 || (text[0] != '/' && text[0] != '-')) return junk;
    const char letter = (char)std::tolower((unsigned char)text[1]);
    std::string_view rest = text.substr(2);
    // "/c:123" or "/p 123"; a form with nothing after the letter has no window.
    bool has_rest = !rest.empty();
    if (has_rest) {
        if (rest[0] != ':' && !is_blank(rest[0])) return junk;
        rest = trim(rest.substr(1));
    }
    uint64_t window = 0;
    if (has_rest && !parse_window(rest, &window)) return junk;

    ScrCommand c;
    switch (letter) {
    case 's':
        if (has_rest) return junk;
        c.mode = ScrCommand::Saver;
        c.program_text = std::string(text.substr(0, 2));  // the program's own "/s", "-S"...
        return c;
    case 'c':
        c.mode = ScrCommand::Settings;
        c.window = window;
        c.owner_is_active = !has_rest;
        c.program_text = std::string(text.substr(0, 2));
        return c;
    case 'p':
        if (!has_rest) return junk;
        c.mode = ScrCommand::Preview;
        c.window = window;
        c.program_text = "/s";
        return c;
    case 'a':
        if (!has_rest) return junk;
        c.mode = ScrCommand::ChangePassword;
        c.window = window;
        return c;
    default: return junk;
    }
}
