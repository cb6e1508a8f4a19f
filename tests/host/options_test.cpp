/*
 * Runs tables of argument lists through parse_host_options and checks both what it sets and the
 * text it leaves for the program. The parsed options are flattened into one string, so a row can
 * state a whole result as a literal and an option set by mistake shows up as well. A second table
 * carries the parsed options on into resolve_embedding, which depends on the parser having run
 * first. The remaining tests look at the usage text, the version and the choice of the Windows
 * directory. That last one changes the environment of the test process and puts it back at its
 * end.
 */
#include "host/common/options.h"
#include "program/molvane_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// For a row with ok false the text is never compared, and expect needs to hold just the start of
// the message. A row can therefore say "--screen" and leave the rest of the wording open.
struct Case {
    // The pointers are to string literals, so copying them into another vector raises no question
    // of ownership.
    std::vector<const char*> args;  // after the program's name
    bool ok;
    std::string text;    // what WinMain gets
    std::string expect;  // the options that differ from the defaults, or the error's beginning
};

// The options that differ from the defaults, in a fixed order.
std::string describe(const HostOptions& o)
{
    // The order of these lines is the order a row must use in expect, whatever the order on the
    // command line: "--record a.gif --scale 8" comes out as "scale=8 headless record=a.gif". Each
    // part ends in a blank, which separates it from the next.
    std::ostringstream s;
    if (!o.windir.empty()) s << "windir=" << o.windir << ' ';
    // A width of 0 means that no screen was asked for; the height is shown along with the width
    // and not tested by itself.
    if (o.screen_width) s << "screen=" << o.screen_width << 'x' << o.screen_height << ' ';
    if (o.window) s << "window ";
    // 0 stands for no scale given. The automatic scale is a special value of the same field, so it
    // is written as a word and a row need not know its number.
    if (o.scale) s << "scale=" << (o.scale == kScaleAuto ? std::string("auto") : std::to_string(o.scale)) << ' ';
    // Here 0 is a real index and is shown, so "not given" is a negative number. The same holds
    // below for balls, speed and interval: "--speed=0" must come out as "speed=0", not vanish.
    if (o.display_index >= 0) s << "display=" << o.display_index << ' ';
    if (o.headless) s << "headless ";
    if (!o.record.empty()) s << "record=" << o.record << ' ';
    // Seconds are kept as whole milliseconds, so "2.5" reads back as 2500.
    if (o.has_seconds) s << "ms=" << o.seconds_ms << ' ';
    // The part after the plus sign is milliseconds. The fraction is read as a decimal one, so ".5"
    // and ".500" both give 500.
    if (o.has_clock) s << "clock=" << o.clock_sec << '+' << o.clock_ms << ' ';
    if (o.help) s << "help ";
    if (o.version) s << "version ";
    if (o.root) s << "root ";
    // Shown in decimal even if it was given in hexadecimal: 0x1A reads back as 26.
    if (o.has_window_id) s << "window-id=" << o.window_id << ' ';
    if (o.balls >= 0) s << "balls=" << o.balls << ' ';
    if (o.speed >= 0) s << "speed=" << o.speed << ' ';
    if (o.interval >= 0) s << "interval=" << o.interval << ' ';
    if (!o.display.empty()) s << "x-display=" << o.display << ' ';
    if (!o.visual.empty()) s << "visual=" << o.visual << ' ';
    if (o.fps) s << "fps ";
    if (o.own_settings) s << "own-settings ";
    std::string r = s.str();
    // Drops the blank after the last part. With every option at its default the string is empty,
    // and pop_back on an empty string is undefined, hence the test.
    if (!r.empty()) r.pop_back();
    return r;
}

TEST(HostOptions, SplitsTheHostsOptionsFromTheProgramsText)
{
    // Limits are covered from both sides: a scale of 8 passes and 9 fails, balls pass at 1 and 100
    // and fail at 0 and 101, an interval passes at 10 and fails at 9, and a window id passes at
    // 4294967295 and fails one above. The rows with --record expect "headless" too, since
    // recording turns it on.
    const Case cases[] = {
        {{}, true, "", ""},
        {{"-S"}, true, "-S", ""},
        {{"/s "}, true, "/s ", ""},  // the blank stays: WinMain takes it for configure
        {{"/c", "extra", "words"}, true, "/c extra words", ""},
        {{"--window", "/s", "--headless"}, true, "/s", "window headless"},
        {{"--windir", "/x/y", "/c"}, true, "/c", "windir=/x/y"},
        {{"--screen", "800x600", "s"}, true, "s", "screen=800x600"},
        {{"--screen", "1X1"}, true, "", "screen=1x1"},
        {{"--record", "a.gif", "--seconds", "3"}, true, "", "headless record=a.gif ms=3000"},
        {{"--seconds", "2.5"}, true, "", "ms=2500"},
        {{"--clock", "700000000.500"}, true, "", "clock=700000000+500"},
        {{"--clock", "700000000.5"}, true, "", "clock=700000000+500"},
        {{"--clock", "4294967295"}, true, "", "clock=4294967295+0"},
        {{"--help"}, true, "", "help"},
        {{"--scale", "3", "/s", "--display-index", "1"}, true, "/s", "scale=3 display=1"},
        {{"--scale=AUTO"}, true, "", "scale=auto"},
        {{"--scale", "8"}, true, "", "scale=8"},
        {{"--version"}, true, "", "version"},
        // Host options stand anywhere among the program's words, as
        // xscreensaver's preview appends its own.
        {{"/c", "extra", "--window", "words"}, true, "/c extra words", "window"},
        {{"/s", "--window-id", "0x1A"}, true, "/s", "window-id=26"},
        {{"-window-id", "42", "/s"}, true, "/s", "window-id=42"},
        {{"--window-id=0X00ff"}, true, "", "window-id=255"},
        {{"-window-id=4294967295"}, true, "", "window-id=4294967295"},
        {{"-root"}, true, "", "root"},
        {{"/s", "--root"}, true, "/s", "root"},
        // --name=value, for every option that takes one.
        {{"--windir=/x", "/c"}, true, "/c", "windir=/x"},
        {{"--screen=800x600", "--seconds=1.5"}, true, "", "screen=800x600 ms=1500"},
        {{"--balls=1", "--speed=0", "--interval=10"}, true, "", "balls=1 speed=0 interval=10"},
        {{"--balls", "100", "--speed", "65535", "--interval", "65535"},
         true,
         "",
         "balls=100 speed=65535 interval=65535"},
        // The flags every xscreensaver hack takes, with one dash or two.
        {{"-display", ":1", "-root"}, true, "", "root x-display=:1"},
        {{"--display=host:0.1"}, true, "", "x-display=host:0.1"},
        {{"-visual", "TrueColor", "-root"}, true, "", "root visual=TrueColor"},
        {{"--visual", "0x21"}, true, "", "visual=0x21"},
        {{"-visual=best"}, true, "", "visual=best"},
        {{"-fps", "-root"}, true, "", "root fps"},
        {{"--fps", "/s"}, true, "/s", "fps"},
        {{"-h"}, true, "", "help"},
        {{"--h"}, true, "", "help"},
        {{"-help"}, true, "", "help"},
        {{"/c", "--help"}, true, "/c", "help"},
        {{"-display"}, false, "", "-display needs a value"},
        {{"--display="}, false, "", "--display needs"},
        {{"-visual="}, false, "", "-visual needs"},
        // An error names the option as it was written.
        {{"-fps=1"}, false, "", "-fps takes no value"},
        {{"--fps=1"}, false, "", "--fps takes no value"},
        {{"-display="}, false, "", "-display needs"},
        {{"-window-id", "0"}, false, "", "-window-id wants"},
        {{"-H"}, true, "-H", ""},  // the program's, as any other single-dash word
        {{"-root", "--own-settings"}, true, "", "root own-settings"},
        // Single-dash words other than xscreensaver's are the program's,
        // and so is everything after a lone "--".
        {{"-window", "-windir", "-s=1"}, true, "-window -windir -s=1", ""},
        {{"/c", "--", "--window", "-root"}, true, "/c --window -root", ""},
        {{"--"}, true, "", ""},
        // Unknown "--" options, near misses of the host's included.
        {{"--anything"}, false, "", "unknown option --anything"},
        {{"/s", "--Window"}, false, "", "unknown option --Window"},
        {{"--windows=1"}, false, "", "unknown option --windows"},
        {{"--window=1"}, false, "", "--window takes no value"},
        {{"-root=yes"}, false, "", "-root takes no value"},
        // Missing or bad values.
        {{"--screen", "800"}, false, "", "--screen"},
        {{"--screen", "0x600"}, false, "", "--screen"},
        {{"--screen", "800x600x2"}, false, "", "--screen"},
        {{"--screen", "-800x600"}, false, "", "--screen"},
        {{"--screen", "99999x600"}, false, "", "--screen"},
        {{"--seconds"}, false, "", "--seconds"},
        {{"/s", "--seconds"}, false, "", "--seconds"},
        {{"--seconds", "0"}, false, "", "--seconds"},
        {{"--seconds", "1e3"}, false, "", "--seconds"},
        {{"--seconds", "99999999"}, false, "", "--seconds"},
        {{"--clock", "4294967296"}, false, "", "--clock"},
        {{"--clock", "7.1234"}, false, "", "--clock"},
        {{"--clock", "7."}, false, "", "--clock"},
        {{"--clock", " 7"}, false, "", "--clock"},
        {{"--windir", ""}, false, "", "--windir"},
        {{"--record"}, false, "", "--record"},
        // A recording's name ends in .gif, in any case; nothing else is taken
        // for a file to make.
        {{"--record", "/s"}, false, "", "--record wants a file name that ends in .gif, not \"/s\""},
        {{"--record", "notes.txt"}, false, "", "--record"},
        {{"--record", "a.gif.txt"}, false, "", "--record"},
        {{"--record", "gif"}, false, "", "--record"},
        {{"--record", "out/"}, false, "", "--record"},
        {{"--record=a.GiF"}, true, "", "headless record=a.GiF"},
        {{"--record", "/tmp/Saver.GIF"}, true, "", "headless record=/tmp/Saver.GIF"},
        {{"--scale", "0"}, false, "", "--scale"},
        {{"--scale", "9"}, false, "", "--scale"},
        {{"--scale", "2x"}, false, "", "--scale"},
        {{"--scale"}, false, "", "--scale"},
        {{"--display-index", "-1"}, false, "", "--display-index"},
        {{"--display-index=one"}, false, "", "--display-index"},
        {{"--record", "a.gif", "--screen", "2000x1000", "--scale", "5"}, false, "", "--scale 5"},
        {{"--record", "a.gif", "--scale", "8"}, true, "", "scale=8 headless record=a.gif"},
        {{"--windir="}, false, "", "--windir"},
        {{"--seconds="}, false, "", "--seconds"},
        {{"--window-id"}, false, "", "--window-id needs a value"},
        {{"-window-id"}, false, "", "-window-id needs a value"},
        {{"--window-id", "0"}, false, "", "--window-id"},
        {{"--window-id", "0x"}, false, "", "--window-id"},
        {{"--window-id", "0x123456789"}, false, "", "--window-id"},
        {{"--window-id", "4294967296"}, false, "", "--window-id"},
        {{"--window-id", "-1"}, false, "", "--window-id"},
        {{"--window-id", "12abc"}, false, "", "--window-id"},
        {{"--balls", "0"}, false, "", "--balls"},
        {{"--balls", "101"}, false, "", "--balls"},
        {{"--speed", "65536"}, false, "", "--speed"},
        {{"--speed", "-1"}, false, "", "--speed"},
        {{"--interval", "9"}, false, "", "--interval"},
        {{"--interval="}, false, "", "--interval"},
    };
    for (const Case& c : cases) {
        // Fills the place of the program's name, so that a row starts at the first real argument.
        // No null pointer is added at the end, unlike the argv of main, so the parser has to stop
        // at the count it is given.
        std::vector<const char*> argv = {"molvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The brackets make empty arguments and stray blanks visible in a failure: "--windir" with
        // an empty value prints as [--windir][].
        std::string line;
        for (const char* a : c.args) line += std::string("[") + a + "]";
        // Made anew for each row, so nothing set by one row can show up in the next.
        HostOptions o;
        std::string error;
        bool ok = parse_host_options(int(argv.size()), argv.data(), &o, &error);
        // Ends the test at the first row with the wrong verdict, because then neither the options
        // nor the error would be worth comparing. The checks below let the later rows run on.
        ASSERT_EQ(ok, c.ok) << line << ": " << error;
        if (ok) {
            EXPECT_EQ(o.program_text, c.text) << line;
            EXPECT_EQ(describe(o), c.expect) << line;
        } else {
            // Searching backwards from position 0 can match nowhere but at the start, so this asks
            // whether the error begins with the expected words.
            EXPECT_EQ(error.rfind(c.expect, 0), 0u) << line << ": " << error;
        }
    }
}

// Each row is parsed and then resolved, and the outcome is written as one string: the kind of
// target or the window's number, then the program's text.
TEST(HostOptions, EmbeddingFollowsXscreensaversConventions)
{
    struct Embed {
        std::vector<const char*> args;
        // Handed to resolve_embedding as an argument, so the real environment plays no part here.
        // A null pointer stands for a variable that is not set.
        const char* env;     // $XSCREENSAVER_WINDOW
        const char* expect;  // "none", "root" or the window, then the text; or a word of the error
    };
    // A variable that holds no number is passed over, not refused: "junk" with -root still gives
    // the root window. A recording with -root fails with the message about --headless, because
    // --record has turned that on.
    const Embed cases[] = {
        {{"-root"}, nullptr, "root /s"},
        {{"-root"}, "0x2a", "42 /s"},  // the variable wins over -root
        {{"-root"}, "junk", "root /s"},
        {{"/s", "--window-id", "7"}, "0x2a", "7 /s"},  // an explicit id wins over it
        {{}, "0x2a", "42 /s"},
        {{"-S"}, "0x2a", "42 -S"},
        {{"/c"}, "0x2a", "none /c"},  // the settings, asked for by hand
        {{"--headless", "/s"}, "0x2a", "none /s"},
        {{"-S"}, nullptr, "none -S"},
        {{}, nullptr, "none "},
        {{"/c", "-root"}, nullptr, "error: has no place"},
        {{"-root", "--headless"}, nullptr, "error: --headless"},
        {{"--record", "a.gif", "-root"}, nullptr, "error: --headless"},
        {{"--window-id", "5", "--window"}, "0x2a", "error: --window"},
        {{"--screen", "8x8", "-root"}, nullptr, "error: --screen"},
    };
    for (const Embed& c : cases) {
        std::vector<const char*> argv = {"molvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : c.args) line += std::string("[") + a + "]";
        HostOptions o;
        std::string error;
        // Options that clash, such as -root with --headless, must still parse. The clash is
        // reported by resolve_embedding.
        ASSERT_TRUE(parse_host_options(int(argv.size()), argv.data(), &o, &error)) << line << error;
        EmbedTarget target;
        std::string got;
        // program_saver_run is given the text as it was parsed, since arguments are evaluated
        // before the call. The text is read again afterwards because the call can fill it in:
        // "-root" alone parses to an empty text and ends as "root /s".
        if (!resolve_embedding(&o, c.env, program_saver_run(o.program_text), &target, &error))
            got = "error: " + error;
        else if (target.kind == EmbedTarget::None)
            got = "none " + o.program_text;
        else if (target.kind == EmbedTarget::Root)
            got = "root " + o.program_text;
        else
            got = std::to_string(target.window) + " " + o.program_text;
        // Takes off the 7 characters of "error: " and looks for the remaining words anywhere in
        // the message, so a row can quote its middle.
        if (std::string(c.expect).rfind("error: ", 0) == 0)
            EXPECT_NE(got.find(std::string(c.expect).substr(7)), std::string::npos) << line << ": " << got;
        else
            EXPECT_EQ(got, c.expect) << line;
    }
}

TEST(HostOptions, HelpNamesEveryOptionAndVersionIsTheBuilds)
{
    const std::string usage = host_usage();
    // The blank after "--window" keeps "--window-id" from counting as a mention of it.
    for (const char* name :
         {"--windir", "--screen",        "--window ",  "--headless",  "--record", "--seconds", "--clock",
          "-root",    "--root",          "-window-id", "--window-id", "--balls",  "--speed",   "--interval",
          "--scale",  "--display-index", "--version",  "--help",      "-h",       "-display",  "-visual",
          "-fps"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    EXPECT_EQ(std::string(host_version()), "molvane " MOLVANE_VERSION);
}

// The sources are tried in the order of the columns, and each row takes away one more of them or
// spoils it.
TEST(HostOptions, WindowsDirectoryFallsBackThroughTheEnvironment)
{
    struct Env {
        const char* windir_option;
        const char* molvane_windir;
        const char* xdg_config_home;
        const char* home;
        const char* expect;
    };
    // An empty MOLVANE_WINDIR counts as not set, and a relative XDG_CONFIG_HOME is passed over in
    // favour of HOME. The option and MOLVANE_WINDIR are used as they stand, while the other two
    // get a subdirectory added.
    const Env cases[] = {
        {"/opt", "/env", "/xdg", "/home/u", "/opt"},
        {nullptr, "/env", "/xdg", "/home/u", "/env"},
        {nullptr, "", "/xdg", "/home/u", "/xdg/molvane"},
        {nullptr, nullptr, "relative", "/home/u", "/home/u/.config/molvane"},
        {nullptr, nullptr, nullptr, "/home/u", "/home/u/.config/molvane"},
    };
    // A null value removes the variable, which setenv cannot do; the 1 makes it replace a value
    // that is already there.
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    const char* names[] = {"MOLVANE_WINDIR", "XDG_CONFIG_HOME", "HOME"};
    // The flag tells a variable that was not set from one that was empty, as both are saved as an
    // empty string.
    std::vector<std::pair<std::string, bool>> saved;
    // The value is copied into a string at once, because later changes to the environment may
    // invalidate the pointer from getenv.
    for (const char* n : names) saved.emplace_back(std::getenv(n) ? std::getenv(n) : "", std::getenv(n) != nullptr);
    // All three variables are set or removed for each row, so neither the caller's environment nor
    // the row before can leak in.
    for (const Env& e : cases) {
        set("MOLVANE_WINDIR", e.molvane_windir);
        set("XDG_CONFIG_HOME", e.xdg_config_home);
        set("HOME", e.home);
        HostOptions o;
        // Assigning a null pointer to a std::string is undefined, so a row without the option
        // leaves the field empty.
        if (e.windir_option) o.windir = e.windir_option;
        // A failure here must not leave the function, or the environment would not be restored
        // below; an ASSERT would return at once.
        EXPECT_EQ(resolve_windows_directory(o), e.expect);
    }
    for (size_t i = 0; i < saved.size(); i++) set(names[i], saved[i].second ? saved[i].first.c_str() : nullptr);
}

}  // namespace
