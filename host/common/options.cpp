/*
 * Turns the command line into a HostOptions, then settles whether the saver draws inside another
 * program's X window. parse_host_options walks the words once, looks the dashed ones up in
 * kOptions and lets the entry found set its flag or read its value; words that are not the host's
 * are joined into program_text. The small parsers return false on bad input, the entry words the
 * reason, and the parser puts the option as it was written in front. resolve_embedding works on
 * the parsed result, since it looks at program_text and at the settings still left at -1.
 */
#include "host/common/options.h"

#include "host/common/scale.h"
#include "platform/host.h"
#include "program/molvane_program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The screen's coordinates are signed 16-bit and its pixels are held in
// memory: beyond this a mistyped size would only exhaust it.
constexpr int kMaxScreenSide = 8192;
// Longer virtual runs are surely mistakes, and keep the milliseconds in range.
constexpr uint64_t kMaxSeconds = 24 * 60 * 60;
constexpr uint64_t kMaxDisplayIndex = 255;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits only, no sign, no blanks; false beyond limit.
bool parse_decimal(std::string_view s, uint64_t limit, uint64_t* out)
{
    // Nineteen nines still fit in 64 bits, so the loop cannot wrap and the limit needs only one
    // check at the end. Leading zeros count towards the nineteen.
    if (s.empty() || s.size() > 19) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (!is_digit(c)) return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > limit) return false;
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
        // A dot needs digits after it, so "5." fails here; ".5" fails further down, where the
        // whole part is empty.
        if (frac.empty() || frac.size() > 3) return false;
    }
    uint64_t ms = 0;
    if (!frac.empty()) {
        if (!parse_decimal(frac, 999, &ms)) return false;
        // Multiplies by ten for each digit left out: "2.5" goes from 5 to 50 to 500 milliseconds,
        // "2.05" from 5 to 50.
        for (size_t i = frac.size(); i < 3; i++) ms *= 10;
    }
    if (!parse_decimal(s, limit, whole)) return false;
    *millis = uint16_t(ms);
    return true;
}

bool parse_size(std::string_view s, int* w, int* h)
{
    // Splits at the first x; a second one, as in "1x2x3", stays in the height and fails there as a
    // non-digit. Both sides are read before w or h is written, so a refused size leaves them as
    // they were.
    size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parse_decimal(s.substr(0, x), kMaxScreenSide, &a) || !parse_decimal(s.substr(x + 1), kMaxScreenSide, &b))
        return false;
    if (a == 0 || b == 0) return false;
    *w = int(a);
    *h = int(b);
    return true;
}

// Folds ASCII letters only, whatever the locale, and passes a negative char through unchanged,
// where std::tolower would need a cast first.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

// The text is put together on the first call, so that the ranges of balls, speed and interval come
// from the constants the parsers check. The string is static, so the pointer stays valid after the
// return.
const char* host_usage()
{
    static const std::string usage =
        std::string() +
        "usage: molvane [options] [argument]\n"
        "  argument            /s runs the saver, /c configures it (as the desktop passes them)\n"
        "Every option also with one dash (-root, -balls 10), and as --name=value:\n"
        "  --windir DIR        folder of control.ini (default $MOLVANE_WINDIR, else\n"
        "                      ${XDG_CONFIG_HOME:-~/.config}/molvane)\n"
        "  --screen WxH        size of the screen (default: the monitor over the scale for the\n"
        "                      full-screen saver, else 640x480), in the middle on black\n"
        "  --window            show the saver in a window rather than full screen\n"
        "  --scale N|auto      each pixel of the screen as an N by N block, N from 1 to 8; auto keeps\n"
        "                      the screen wider than 1280 (default: auto full screen, embedded and\n"
        "                      for the settings, else 1)\n"
        "  --display-index N   the monitor for the saver, from 0 (default: the pointer's); the others\n"
        "                      are black\n"
        "  --headless          no display; a virtual clock (5 seconds unless --seconds)\n"
        "  --record FILE.gif   record the screen as an animated GIF (implies --headless)\n"
        "  --seconds S         seconds to run (virtual ones when headless)\n"
        "  --clock SECONDS[.MMM]  time of day at start, seconds since 1970 (reproducible runs)\n"
        "  --root              run the saver in the root window, or in $XSCREENSAVER_WINDOW when set\n"
        "  --window-id ID      run the saver inside the X window ID (decimal or 0x hex),\n"
        "                      as xscreensaver and its preview ask; ends on SIGTERM\n"
        "  --own-settings      embedded, take what --balls, --speed and --interval leave out\n"
        "                      from control.ini (for daemons without sliders, as MATE's)\n"
        "  --balls N           number of balls for this run, 1 to " +
        std::to_string(kMaxBalls) + "\n" + "  --speed N           ball speed for this run, 0 to " +
        std::to_string(kMaxSpeed) + " (the default is " + std::to_string(kDefaultSpeed) + ")\n" +
        "  --interval MS       milliseconds between two steps for this run, " + std::to_string(kMinTimerInterval) +
        " to " + std::to_string(kMaxInterval) + "\n" +
        "                      (these three override control.ini and write nothing)\n"
        "  --display NAME      the X display to show on (as $DISPLAY names one)\n"
        "  --visual VISUAL     the X visual for the saver's window: default, best, color,\n"
        "                      TrueColor, DirectColor or a visual's id; the default one when\n"
        "                      the display has no such visual that Molvane can draw with\n"
        "  --fps               the frame rate and the CPU load in the bottom-left corner\n"
        "  --version           the version of this build\n"
        "  --help, -h          this text\n"
        "  --                  every word after it is the argument\n";
    return usage.c_str();
}

const char* host_version() { return "molvane " MOLVANE_VERSION; }

namespace {

// A window id as X prints them: decimal, or hexadecimal after 0x.
bool parse_window_id(std::string_view s, uint32_t* out)
{
    uint64_t v = 0;
    // The prefix needs something after it: a bare "0x" takes the decimal branch and fails on the
    // x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        // Eight hexadecimal digits are exactly 32 bits, so the cast to uint32_t loses nothing; the
        // decimal branch gets the same bound from UINT32_MAX.
        if (s.size() > 8) return false;
        for (char c : s) {
            int d = is_digit(c) ? c - '0' : (lower(c) >= 'a' && lower(c) <= 'f') ? lower(c) - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + uint64_t(d);
        }
    } else if (!parse_decimal(s, UINT32_MAX, &v)) {
        return false;
    }
    // Zero is refused in both notations, so an id that parses is a nonzero one, from --window-id
    // and from $XSCREENSAVER_WINDOW alike.
    if (v == 0) return false;
    *out = uint32_t(v);
    return true;
}

// The result is never negative, as a sign does not parse. So -1 in HostOptions keeps meaning "not
// given", and --speed 0 stays a setting of its own.
bool parse_setting(std::string_view v, uint64_t lo, uint64_t hi, int* out)
{
    uint64_t n = 0;
    if (!parse_decimal(v, hi, &n) || n < lo) return false;
    *out = int(n);
    return true;
}

// How an option with a value reads it into o; false with why it cannot, in
// words that follow the option as it was written ("wants ...", "needs ...").
using ReadValue = bool (*)(std::string_view v, HostOptions& o, std::string* why);

// Returns false in every case, so that an entry can write "parse(...) || wants(...)" and give the
// reason and fail in one expression.
bool wants(std::string_view v, const std::string& what, std::string* why)
{
    *why = "wants " + what + ", not \"" + std::string(v) + "\"";
    return false;
}

// v into *out, unless it is empty.
bool take_text(std::string_view v, std::string* out, const char* what, std::string* why)
{
    // An empty value, as in "--windir=", would look just like an option that was never given,
    // because HostOptions marks that with an empty string.
    if (v.empty()) {
        *why = std::string("needs ") + what;
        return false;
    }
    *out = v;
    return true;
}

// The host's options, each also spelt with one dash, as every xscreensaver
// hack takes its own. An option either sets a flag or reads a value.
struct Option {
    const char* name;  // with two dashes
    // An entry sets exactly one of flag and read, the other being null. The parser tests read
    // first and follows flag when read is null, so an entry with neither would go through a null
    // member pointer.
    bool HostOptions::*flag;
    ReadValue read;
};
// A new option needs an entry here and no change to the parser's loop. The lambdas capture
// nothing, which lets them convert to the plain function pointer of ReadValue.
constexpr Option kOptions[] = {
    {"--windir", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) { return take_text(v, &o.windir, "a folder", why); }},
    {"--screen", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         return parse_size(v, &o.screen_width, &o.screen_height) ||
                wants(v, "WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide), why);
     }},
    {"--window", &HostOptions::window, nullptr},
    {"--scale", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         uint64_t n = 0;
         // Zero is refused as a scale because HostOptions keeps 0 for an option not given.
         if (equal_ignoring_case(v, "auto"))
             o.scale = kScaleAuto;
         else if (parse_decimal(v, uint64_t(kMaxScale), &n) && n >= 1)
             o.scale = int(n);
         else
             return wants(v, "1 to " + std::to_string(kMaxScale) + " or auto", why);
         return true;
     }},
    {"--display-index", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         uint64_t n = 0;
         if (!parse_decimal(v, kMaxDisplayIndex, &n)) return wants(v, "a monitor's number from 0", why);
         o.display_index = int(n);
         return true;
     }},
    {"--headless", &HostOptions::headless, nullptr},
    {"--record", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         if (!take_text(v, &o.record, "a file name", why)) return false;
         // Only a name that says what it will hold: a word meant for the
         // program (/s) is never taken for a file to make or replace.
         const std::string_view gif = ".gif";
         // The length is compared first: for a name shorter than the ending, v.end() - gif.size()
         // would point before its start. Only the name's side is lowered, so ".GIF" passes too.
         if (v.size() < gif.size() || !std::equal(gif.begin(), gif.end(), v.end() - gif.size(), [](char a, char b) {
                 return a == std::tolower(static_cast<unsigned char>(b));
             })) {
             // take_text has already stored the name, so it is taken back before the refusal.
             o.record.clear();
             return wants(v, "a file name that ends in .gif", why);
         }
         o.headless = true;
         return true;
     }},
    {"--seconds", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         uint64_t whole = 0;
         uint16_t ms = 0;
         // The limit on the whole seconds alone would let 86400.5 through, so the sum is checked
         // as well: 86400500 is more than 86400000. "0" and "0.000" both come to 0 and are
         // refused.
         if (!parse_seconds_millis(v, kMaxSeconds, &whole, &ms) || whole * 1000 + ms == 0 ||
             whole * 1000 + ms > kMaxSeconds * 1000)
             return wants(v, "a number of seconds above 0, at most " + std::to_string(kMaxSeconds), why);
         o.has_seconds = true;
         o.seconds_ms = whole * 1000 + ms;
         return true;
     }},
    {"--clock", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         uint64_t whole = 0;
         if (!parse_seconds_millis(v, UINT32_MAX, &whole, &o.clock_ms))
             return wants(v, "SECONDS[.MMM] since 1970", why);
         // Time 0 is a valid start, so this flag, not the value, tells that a clock was given.
         o.has_clock = true;
         o.clock_sec = uint32_t(whole);
         return true;
     }},
    {"--root", &HostOptions::root, nullptr},
    {"--window-id", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         if (!parse_window_id(v, &o.window_id)) return wants(v, "an X window id (decimal or 0x hex)", why);
         o.has_window_id = true;
         return true;
     }},
    {"--own-settings", &HostOptions::own_settings, nullptr},
    {"--balls", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         return parse_setting(v, 1, kMaxBalls, &o.balls) ||
                wants(v, "a number of balls from 1 to " + std::to_string(kMaxBalls), why);
     }},
    {"--speed", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         return parse_setting(v, 0, kMaxSpeed, &o.speed) ||
                wants(v, "a speed from 0 to " + std::to_string(kMaxSpeed), why);
     }},
    {"--interval", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         return parse_setting(v, kMinTimerInterval, kMaxInterval, &o.interval) ||
                wants(v,
                      "milliseconds from " + std::to_string(kMinTimerInterval) + " to " + std::to_string(kMaxInterval),
                      why);
     }},
    {"--display", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         return take_text(v, &o.display, "a display's name, as :0", why);
     }},
    {"--visual", nullptr,
     [](std::string_view v, HostOptions& o, std::string* why) {
         return take_text(v, &o.visual, "a visual's name or id", why);
     }},
    {"--fps", &HostOptions::fps, nullptr},
    {"--version", &HostOptions::version, nullptr},
    {"--help", &HostOptions::help, nullptr},
    {"--h", &HostOptions::help, nullptr},
};

// Names are compared whole, so there are no abbreviations. Dropping the first dash of the table's
// name gives the other spelling: "--root" also matches "-root", and the entry "--h" is what makes
// "-h" work.
const Option* find_option(std::string_view word)
{
    for (const Option& o : kOptions) {
        const std::string_view name = o.name;
        if (word == name || word == name.substr(1)) return &o;
    }
    return nullptr;
}

// The words a desktop passes to a screen saver, which the program reads:
// -s, -c, -p or -a in either case, alone or with ":" and a window's number
// (the window, when it comes as a word of its own, has no dash).
bool desktop_word(std::string_view w)
{
    if (w.size() < 2 || w[0] != '-' || !std::strchr("scpa", lower(w[1]))) return false;
    if (w.size() == 2) return true;
    // "-p:" with no number after it is refused, as is "-px"; "-p:123" goes on to the digit check.
    if (w[2] != ':' || w.size() == 3) return false;
    for (char c : w.substr(3))
        if (!is_digit(c)) return false;
    return true;
}

}  // namespace

bool parse_host_options(int argc, const char* const* argv, HostOptions* out, std::string* error)
{
    // Filled apart from *out, which is assigned only after every check has passed, so a failed
    // parse leaves the caller's options untouched.
    HostOptions o;
    std::string text;
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        // Only the first "--" is dropped; a later one is a word of the program's like any other.
        if (!options_end && arg == "--") {
            options_end = true;
            continue;
        }
        std::string_view word = arg, value;
        bool has_value = false;
        const Option* option = nullptr;
        // A lone "-" is not looked up and goes to the program.
        if (!options_end && arg.size() > 1 && arg[0] == '-') {
            size_t eq = arg.find('=');
            if (eq != std::string_view::npos) {
                word = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                has_value = true;
            }
            option = find_option(word);
            // find_option saw the word without its "=value", but desktop_word gets all of it, so
            // "-s=1" is an unknown option while "-s:1" passes.
            if (!option && !desktop_word(arg)) {
                *error = "unknown option " + std::string(arg);
                return false;
            }
        }
        if (!option) {
            // Not ours: the program's, word for word.
            if (!text.empty()) text += ' ';
            text += arg;
            continue;
        }
        if (!option->read) {
            if (has_value) {
                *error = std::string(word) + " takes no value";
                return false;
            }
            // The arrow binds tighter than ".*", so this sets the member of o that the entry's
            // flag points to.
            o.*option->flag = true;
            continue;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                *error = std::string(word) + " needs a value";
                return false;
            }
            // The next word is the value whatever it looks like, even with a dash in front.
            // Stepping i keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        std::string why;
        if (!option->read(value, o, &why)) {
            *error = std::string(word) + " " + why;
            return false;
        }
    }
    // A recording holds every block of the scale: no larger than a screen may be.
    const int side = std::max(o.screen_width ? o.screen_width : kDefaultScreenWidth,
                              o.screen_height ? o.screen_height : kDefaultScreenHeight);
    // Checked after the loop, because --record, --scale and --screen may come in any order. An
    // absent scale is 0 and kScaleAuto is negative, so neither is tested. A 2000x100 screen at
    // scale 5 would be 10000 pixels wide and is refused; the default 640 at scale 8 gives 5120 and
    // passes.
    if (!o.record.empty() && o.scale > 1 && side * o.scale > kMaxScreenSide) {
        *error = "--scale " + std::to_string(o.scale) + " makes the recording over " + std::to_string(kMaxScreenSide) +
                 " pixels a side";
        return false;
    }
    o.program_text = std::move(text);
    *out = std::move(o);
    return true;
}

bool resolve_embedding(HostOptions* o, const char* xscreensaver_window, bool saver_run, EmbedTarget* target,
                       std::string* error)
{
    *target = {};
    uint32_t env_window = 0;
    // A variable that does not parse as a window id counts as unset, without an error.
    const bool env = xscreensaver_window && parse_window_id(xscreensaver_window, &env_window);
    const bool asked = o->root || o->has_window_id;
    const bool saver = o->program_text.empty() || saver_run;
    // --record is covered by headless, which it sets. The width alone tells whether --screen was
    // given, since parse_size accepts no zero side.
    const bool own_screen = o->headless || o->window || o->screen_width != 0;
    // With the variable set but no -root or --window-id, a run with a screen of its own, say
    // --window, is not embedded: it returns true with the kind None and *o unchanged. The same
    // conflict is an error below only when embedding was asked for outright.
    if (!asked && !(env && saver && !own_screen)) return true;
    if (!saver) {
        *error = "-root and --window-id run the saver; \"" + o->program_text + "\" has no place in another window";
        return false;
    }
    if (own_screen) {
        *error = "-root and --window-id draw into a window that exists: no --headless, --record, --window or --screen";
        return false;
    }
    // The order is the precedence: the explicit id, then the variable, and the root window only
    // for -root without a usable variable.
    if (o->has_window_id) {
        target->kind = EmbedTarget::Window;
        target->window = o->window_id;
    } else if (env) {
        target->kind = EmbedTarget::Window;
        target->window = env_window;
    } else {
        target->kind = EmbedTarget::Root;
    }
    // Done after saver and the error text have used program_text; a run that names nothing becomes
    // a saver run.
    if (o->program_text.empty()) o->program_text = "/s";
    if (o->own_settings) return true;
    // Only a setting still at -1 is filled in, so one from the command line stands, even --speed
    // 0.
    if (o->balls < 0) o->balls = kDefaultBalls;
    if (o->speed < 0) o->speed = kDefaultSpeed;
    if (o->interval < 0) o->interval = kDefaultInterval;
    return true;
}
