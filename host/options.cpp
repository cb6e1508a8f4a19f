/*
 * Turns the command line into a HostOptions and works out the folder for the program's settings.
 * One pass over argv takes the host's own options, each with its value where it needs one, and
 * checks numbers with strict digit parsers; every other word goes into program_text. The result is
 * built in a local object and moved out at the end, so a failed parse leaves the caller's options
 * as they were. The folder is looked up afterwards from those options, falling back to the
 * environment and then the password database.
 */
#include "host/options.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The screen's coordinates are signed 16-bit and its pixels are held in
// memory: beyond this a mistyped size would only exhaust it.
constexpr int kMaxScreenSide = 8192;
// Longer virtual runs are surely mistakes, and keep the milliseconds in range.
constexpr uint64_t kMaxSeconds = 24 * 60 * 60;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits only, no sign, no blanks; false beyond limit.
bool parse_decimal(std::string_view s, uint64_t limit, uint64_t* out)
{
    // Nineteen digits give at most 9999999999999999999, which fits in 64 bits, so the loop below
    // cannot wrap before the limit is checked. Leading zeros count towards the length.
    if (s.empty() || s.size() > 19)
        return false;
    uint64_t v = 0;
    for (char c : s) {
        if (!is_digit(c))
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    // The limit itself is accepted.
    if (v > limit)
        return false;
    *out = v;
    return true;
}

// "S" or "S.F" with one to three fractional digits, as whole and milliseconds.
bool parse_seconds_millis(std::string_view s, uint64_t limit, uint64_t* whole, uint16_t* millis)
{
    std::string_view frac;
    size_t dot = s.find('.');
    if (dot != std::string_view::npos) {
        frac = s.substr(dot + 1);
        s = s.substr(0, dot);
        // A dot must be followed by digits: "5." is refused, and so is "5.1234".
        if (frac.empty() || frac.size() > 3)
            return false;
    }
    uint64_t ms = 0;
    if (!frac.empty()) {
        if (!parse_decimal(frac, 999, &ms))
            return false;
        // Pads the fraction to thousandths: "1.5" goes 5, 50, 500, and "1.05" goes 5, 50, because
        // its length is already two.
        for (size_t i = frac.size(); i < 3; i++)
            ms *= 10;
    }
    // The whole part is required, so ".5" fails here. The limit covers whole seconds only: with a
    // limit of 86400, "86400.5" still passes, and a caller that needs a strict bound must check
    // the sum.
    if (!parse_decimal(s, limit, whole))
        return false;
    *millis = uint16_t(ms);
    return true;
}

// Splits at the first x of either case. "640x480x2" fails because its second part, "480x2", is not
// all digits.
bool parse_size(std::string_view s, int* w, int* h)
{
    size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos)
        return false;
    uint64_t a = 0, b = 0;
    if (!parse_decimal(s.substr(0, x), kMaxScreenSide, &a) || !parse_decimal(s.substr(x + 1), kMaxScreenSide, &b))
        return false;
    // Zero must not get through, since a width of 0 in HostOptions means that no size was given.
    if (a == 0 || b == 0)
        return false;
    *w = int(a);
    *h = int(b);
    return true;
}

// Changes ASCII letters only, so the result does not depend on the locale.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

}  // namespace

const char* host_usage()
{
    return "usage: molvane [--windir DIR] [--screen WxH] [--window] [--headless]\n"
           "               [--record FILE.gif] [--seconds S] [--clock SECONDS[.MMM]] [argument]\n"
           "  argument            /s runs the saver, /c configures it (as the desktop passes them)\n"
           "  --windir DIR        folder of control.ini (default $MOLVANE_WINDIR, else\n"
           "                      ${XDG_CONFIG_HOME:-~/.config}/molvane)\n"
           "  --screen WxH        size of the screen (default: the display for the saver, else 640x480)\n"
           "  --window            show the saver in a window rather than full screen\n"
           "  --headless          no display; a virtual clock (5 seconds unless --seconds)\n"
           "  --record FILE.gif   record the screen as an animated GIF (implies --headless)\n"
           "  --seconds S         virtual seconds to run headless\n"
           "  --clock SECONDS[.MMM]  time of day at start, seconds since 1970 (reproducible runs)\n"
           "  --help              this text\n";
}

// When an option is repeated, the last value wins.
bool parse_host_options(int argc, const char* const* argv, HostOptions* out, std::string* error)
{
    HostOptions o;
    std::string text;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        bool takes_value = arg == "--windir" || arg == "--screen" || arg == "--record" || arg == "--seconds" ||
                           arg == "--clock";
        const char* value = nullptr;
        if (takes_value) {
            if (i + 1 >= argc) {
                *error = std::string(arg) + " needs a value";
                return false;
            }
            // The next word is taken whatever it looks like: "--windir --help" names a folder
            // called "--help" and shows no help.
            value = argv[++i];
        }
        std::string_view v = value ? value : "";
        if (arg == "--windir") {
            if (v.empty()) {
                *error = "--windir needs a folder";
                return false;
            }
            o.windir = v;
        } else if (arg == "--screen") {
            if (!parse_size(v, &o.screen_width, &o.screen_height)) {
                *error = "--screen wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide) + ", not \"" +
                         std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--record") {
            if (v.empty()) {
                *error = "--record needs a file name";
                return false;
            }
            o.record = v;
            o.headless = true;
        } else if (arg == "--seconds") {
            uint64_t whole = 0;
            uint16_t ms = 0;
            // Checks the sum in milliseconds: "0.000" is refused, "0.001" gives 1, and "86400.001"
            // gives 86400001, just over the limit of 86400000.
            if (!parse_seconds_millis(v, kMaxSeconds, &whole, &ms) || whole * 1000 + ms == 0 ||
                whole * 1000 + ms > kMaxSeconds * 1000) {
                *error = "--seconds wants a number of seconds above 0, at most " + std::to_string(kMaxSeconds) +
                         ", not \"" + std::string(v) + "\"";
                return false;
            }
            o.has_seconds = true;
            o.seconds_ms = whole * 1000 + ms;
        } else if (arg == "--clock") {
            uint64_t whole = 0;
            // Zero is a valid time here, which is why has_clock records that the option was given.
            // The limit keeps the later cast to 32 bits exact.
            if (!parse_seconds_millis(v, UINT32_MAX, &whole, &o.clock_ms)) {
                *error = "--clock wants SECONDS[.MMM] since 1970, not \"" + std::string(v) + "\"";
                return false;
            }
            o.has_clock = true;
            o.clock_sec = uint32_t(whole);
        } else if (arg == "--window") {
            o.window = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help") {
            // Parsing goes on after this, so a bad value in a later option still makes the whole
            // call fail.
            o.help = true;
        } else {
            // Not ours: the program's, word for word.
            if (!text.empty())
                text += ' ';
            // A mistyped host option also lands here and reaches the program instead of raising an
            // error. Word boundaries are lost: "/c" and "x" become "/c x".
            text += arg;
        }
    }
    o.program_text = std::move(text);
    *out = std::move(o);
    return true;
}

bool is_saver_argument(std::string_view text)
{
    // "/S" matches, but "/s x" does not, so one extra word on the command line means this is no
    // longer a saver run.
    return equal_ignoring_case(text, "/s") || equal_ignoring_case(text, "-s") || equal_ignoring_case(text, "s");
}

std::string resolve_windows_directory(const HostOptions& options)
{
    if (!options.windir.empty())
        return options.windir;
    const char* env = std::getenv("MOLVANE_WINDIR");
    // A variable that is set but empty counts as unset, here and for HOME below.
    if (env && *env)
        return env;
    // A relative XDG_CONFIG_HOME is to be ignored, as its convention says.
    env = std::getenv("XDG_CONFIG_HOME");
    if (env && env[0] == '/')
        return std::string(env) + "/molvane";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // The entry belongs to the C library and may be null for a user without one; its folder is
        // copied into the returned string before any other lookup can overwrite it.
        struct passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home)
        return {};
    return std::string(home) + "/.config/molvane";
}
