/*
 * Checks how a command line is split into the host's options and the text left for the program,
 * which window the saver then draws in, and where its Windows directory is. The tables hold
 * argument words with the expected outcome; parse_host_options() fills a HostOptions, and
 * describe() turns that into one line to compare. The embedding rows go a step further and hand
 * the parsed options to resolve_embedding(), which may still change the program's text. The last
 * table changes real environment variables, which its fixture saves and restores.
 */
#include "host/common/options.h"
#include "program/molvane_program.h"
#include "tests/rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One command line and its outcome. With ok set, text and expect must both match exactly; without
// it, text is not looked at and expect is only the beginning of the error.
struct Case {
    std::vector<const char*> args;  // after the program's name
    bool ok;
    std::string text;    // what WinMain gets
    std::string expect;  // the options that differ from the defaults, or the error's beginning
};

// A row of argument words, named by them: "--balls=1 /s" is
// DashDashBallsIs1SlashS; a row with $XSCREENSAVER_WINDOW set ends in
// InWindow and its value. A second row of the same name gets its place in
// the table after it.
template <class Row> std::string row_words(const Row& row)
{
    // Spells the signs out as words, since a gtest name may hold only letters and digits, and
    // without this -root and --root would end up with one name. The blank before each argument
    // keeps neighbouring words apart.
    std::string words;
    for (const char* a : row.args) {
        words += ' ';
        for (const char* c = a; *c; c++) {
            switch (*c) {
            case '-': words += " dash "; break;
            case '/': words += " slash "; break;
            case '=': words += " is "; break;
            case '.': words += " dot "; break;
            case ':': words += " colon "; break;
            case ' ': words += " blank "; break;
            default: words += *c;
            }
        }
    }
    // Embed has an env member and Case has none; the requires test lets one template serve both. A
    // null env adds nothing to the name.
    if constexpr (requires { row.env; })
        if (row.env) words += std::string(" in window ") + row.env;
    const std::string name = test_name_of(words);
    // The row without arguments gives no words at all, and gtest does not accept an empty name.
    return name.empty() ? std::string("Nothing") : name;
}

template <class Row, size_t N> std::string words_name(const Row (&rows)[N], size_t index)
{
    // Names within a suite must differ. The first row with a name keeps it bare, and a later one
    // gets an underscore and its own index, which no other row shares. Each name is compared with
    // all rows before it, which is cheap enough for tables of this size.
    const std::string name = row_words(rows[index]);
    for (size_t i = 0; i < index; i++)
        if (row_words(rows[i]) == name) return name + "_" + std::to_string(index);
    return name;
}

// The options that differ from the defaults, in a fixed order.
std::string describe(const HostOptions& o)
{
    // Each item ends in a blank, so items can be added without knowing which comes first. The
    // order here is the order the tables' expect strings have to follow, whatever the order of the
    // arguments.
    std::ostringstream s;
    if (!o.windir.empty()) s << "windir=" << o.windir << ' ';
    // A width of 0 stands for no size given; the tables expect 0x600 to be refused, so it cannot
    // be mistaken for a real one.
    if (o.screen_width) s << "screen=" << o.screen_width << 'x' << o.screen_height << ' ';
    if (o.window) s << "window ";
    // 0 is the unset scale, and kScaleAuto is a marker rather than a factor, so it prints as a
    // word.
    if (o.scale) s << "scale=" << (o.scale == kScaleAuto ? std::string("auto") : std::to_string(o.scale)) << ' ';
    // 0 is a valid index here, so a negative number marks the option as not given.
    if (o.display_index >= 0) s << "display=" << o.display_index << ' ';
    // Recording switches this on too: --record a.gif reads "headless record=a.gif" although
    // --headless was not among the words.
    if (o.headless) s << "headless ";
    if (!o.record.empty()) s << "record=" << o.record << ' ';
    // Held in milliseconds: 2.5 seconds give ms=2500.
    if (o.has_seconds) s << "ms=" << o.seconds_ms << ' ';
    // The fraction counts as a decimal part and not as a number of milliseconds: 700000000.5 and
    // 700000000.500 both give 700000000+500.
    if (o.has_clock) s << "clock=" << o.clock_sec << '+' << o.clock_ms << ' ';
    if (o.help) s << "help ";
    if (o.version) s << "version ";
    if (o.root) s << "root ";
    // Printed in decimal however it was written, so 0x1A shows as 26 and 0X00ff as 255.
    if (o.has_window_id) s << "window-id=" << o.window_id << ' ';
    // These three are negative while not given. Testing for non-zero would lose --speed=0, which
    // is a valid choice and shows as speed=0.
    if (o.balls >= 0) s << "balls=" << o.balls << ' ';
    if (o.speed >= 0) s << "speed=" << o.speed << ' ';
    if (o.interval >= 0) s << "interval=" << o.interval << ' ';
    if (!o.display.empty()) s << "x-display=" << o.display << ' ';
    if (!o.visual.empty()) s << "visual=" << o.visual << ' ';
    if (o.fps) s << "fps ";
    if (o.own_settings) s << "own-settings ";
    std::string r = s.str();
    // Drops the last item's blank; pop_back on an empty string is undefined, and with nothing but
    // defaults there is none to drop.
    if (!r.empty()) r.pop_back();
    return r;
}

// The host's options and the program's words, each row the words after
// the program's name.
const Case kWords[] = {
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
    {{"--balls", "100", "--speed", "65535", "--interval", "65535"}, true, "", "balls=100 speed=65535 interval=65535"},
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
    {{"-H"}, false, "", "unknown option -H"},  // only -h is the help
    {{"-root", "--own-settings"}, true, "", "root own-settings"},
    // Every option with one dash as well, as xscreensaver's hacks take theirs.
    {{"-balls", "10", "/s"}, true, "/s", "balls=10"},
    {{"--balls", "10", "/s"}, true, "/s", "balls=10"},
    {{"-root", "-balls", "10"}, true, "", "root balls=10"},
    {{"-window", "-windir", "/x", "-scale=2"}, true, "", "windir=/x window scale=2"},
    {{"-speed=5", "-interval", "20", "-own-settings"}, true, "", "speed=5 interval=20 own-settings"},
    {{"-rot"}, false, "", "unknown option -rot"},
    {{"-balls"}, false, "", "-balls needs a value"},
    // The words a desktop passes to a saver are the program's, in either
    // case, alone or with a window after them; so is every word without a
    // dash, and everything after a lone "--".
    {{"/s", "/c"}, true, "/s /c", ""},
    {{"/c:123"}, true, "/c:123", ""},
    {{"-c:123"}, true, "-c:123", ""},
    {{"-P", "1234"}, true, "-P 1234", ""},
    {{"-a"}, true, "-a", ""},
    {{"-A:77", "--fps"}, true, "-A:77", "fps"},
    {{"-"}, true, "-", ""},
    {{"-s=1"}, false, "", "unknown option -s=1"},
    {{"-c:"}, false, "", "unknown option -c:"},
    {{"-c:12x"}, false, "", "unknown option -c:12x"},
    {{"-x"}, false, "", "unknown option -x"},
    {{"-sc"}, false, "", "unknown option -sc"},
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

// Rows takes a fixture as its first argument; these tests have nothing to set up.
struct NoFixture : testing::Test {};
using HostOptionWords = Rows<NoFixture, Case>;

// Runs the parser on one row, then checks either the result or the message. The parse flag is
// asserted first, because after a wrong verdict neither of the two would mean anything.
TEST_P(HostOptionWords, SplitTheHostsOptionsFromTheProgramsText)
{
    const Case& c = GetParam();
    // The program's name takes place 0, as in main. Unlike main's argv this one has no null
    // pointer after the last word, so the parser has to stop at argc, also when a row ends in an
    // option that lacks its value, such as --seconds.
    std::vector<const char*> argv = {"molvane"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    HostOptions o;
    std::string error;
    bool ok = parse_host_options(int(argv.size()), argv.data(), &o, &error);
    ASSERT_EQ(ok, c.ok) << error;
    if (ok) {
        EXPECT_EQ(o.program_text, c.text);
        // The whole line is compared, so an option that was set without being asked for fails the
        // row as well.
        EXPECT_EQ(describe(o), c.expect);
    } else {
        // rfind with position 0 can match only at the start, which makes it a test for a prefix.
        // The rows can thus give just the option's name and leave the wording after it free.
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << error;
        // The message has to stay on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}
INSTANTIATE_TEST_SUITE_P(, HostOptionWords, testing::ValuesIn(kWords),
                         [](const auto& info) { return words_name(kWords, info.index); });

// A command line together with the window xscreensaver names, and where the saver must draw. The
// words in these rows all parse; a row that expects an error gets it from the step after that.
struct Embed {
    std::vector<const char*> args;
    // Handed to resolve_embedding() as an argument and never set in the process, so nothing needs
    // restoring; null is the unset variable.
    const char* env;     // $XSCREENSAVER_WINDOW
    // The text after the target is the program's text as it stands afterwards: -root alone leaves
    // it empty, and "root /s" shows that the saver's word was added. "none " ends in a blank
    // because the text stayed empty.
    const char* expect;  // "none", "root" or the window, then the text; or a word of the error
};
const Embed kEmbeds[] = {
    {{"-root"}, nullptr, "root /s"},
    {{"-root"}, "0x2a", "42 /s"},  // the variable wins over -root
    {{"-root"}, "junk", "root /s"},
    {{"-root", "-balls", "10"}, nullptr, "root /s"},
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

using Embedding = Rows<NoFixture, Embed>;

TEST_P(Embedding, FollowsXscreensaversConventions)
{
    const Embed& c = GetParam();
    std::vector<const char*> argv = {"molvane"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    HostOptions o;
    std::string error;
    // A parse error here would be a mistake in the row, so it ends the test and is not taken for
    // the error the row may expect.
    ASSERT_TRUE(parse_host_options(int(argv.size()), argv.data(), &o, &error)) << error;
    EmbedTarget target;
    std::string got;
    // program_saver_run() sees the text as parsed, before the call can change it. The branches
    // below read program_text only afterwards, and so see an added /s.
    if (!resolve_embedding(&o, c.env, program_saver_run(o.program_text), &target, &error))
        got = "error: " + error;
    else if (target.kind == EmbedTarget::None)
        got = "none " + o.program_text;
    else if (target.kind == EmbedTarget::Root)
        got = "root " + o.program_text;
    else
        got = std::to_string(target.window) + " " + o.program_text;
    // For an error row the seven characters of "error: " are cut off and the rest may stand
    // anywhere in the outcome. If no error came, got is a target such as "root /s", which does not
    // hold the words looked for, and the row fails.
    if (std::string(c.expect).rfind("error: ", 0) == 0)
        EXPECT_NE(got.find(std::string(c.expect).substr(7)), std::string::npos) << got;
    else
        EXPECT_EQ(got, c.expect);
}
INSTANTIATE_TEST_SUITE_P(, Embedding, testing::ValuesIn(kEmbeds),
                         [](const auto& info) { return words_name(kEmbeds, info.index); });

TEST(HostOptions, HelpNamesEveryOptionAndVersionIsTheBuilds)
{
    const std::string usage = host_usage();
    // "--window " has a blank at its end, as otherwise the text of --window-id would satisfy it
    // and a missing --window would go unseen.
    for (const char* name :
         {"--windir", "--screen",        "--window ",  "--headless",  "--record", "--seconds", "--clock",
          "-root",    "--root",          "-window-id", "--window-id", "--balls",  "--speed",   "--interval",
          "--scale",  "--display-index", "--version",  "--help",      "-h",       "-display",  "-visual",
          "-fps"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    // The two literals are joined at compile time, so MOLVANE_VERSION has to be defined as a
    // quoted string.
    EXPECT_EQ(std::string(host_version()), "molvane " MOLVANE_VERSION);
}

// The places a Windows directory can come from, in the order they are tried, and the one that must
// win. A null variable is unset, while "" is set but empty: the second row of the table shows that
// an empty MOLVANE_WINDIR is passed over like a missing one.
struct Env {
    const char* name;
    const char* windir_option;
    const char* molvane_windir;
    const char* xdg_config_home;
    const char* home;
    const char* expect;
};
// Going down the table the winning source moves one step on while the later ones stay set, so a
// wrong order shows as a wrong folder.
const Env kEnvs[] = {
    {"the option first", "/opt", "/env", "/xdg", "/home/u", "/opt"},
    {"then MOLVANE_WINDIR", nullptr, "/env", "/xdg", "/home/u", "/env"},
    {"then XDG_CONFIG_HOME", nullptr, "", "/xdg", "/home/u", "/xdg/molvane"},
    {"a relative XDG_CONFIG_HOME ignored", nullptr, nullptr, "relative", "/home/u", "/home/u/.config/molvane"},
    {"then HOME", nullptr, nullptr, nullptr, "/home/u", "/home/u/.config/molvane"},
};

// Puts the three variables back as they were.
class KeptEnvironment : public testing::Test {
protected:
    // Null removes the variable; setenv must not be given a null value.
    static void set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void SetUp() override
    {
        // The flag beside the value tells unset from empty, which the string alone cannot, as a
        // std::string must not be built from a null pointer. The copy matters too, since the test
        // overwrites these variables.
        for (const char* n : kNames)
            saved_.emplace_back(std::getenv(n) ? std::getenv(n) : "", std::getenv(n) != nullptr);
    }
    void TearDown() override
    {
        // saved_ was filled in the order of kNames, so equal indexes belong together. gtest calls
        // this after a failed check as well, so the next test starts from the old values.
        for (size_t i = 0; i < saved_.size(); i++) set(kNames[i], saved_[i].second ? saved_[i].first.c_str() : nullptr);
    }

private:
    // A variable that a test sets but this list lacks would keep the test's value for the rest of
    // the run.
    static constexpr const char* kNames[] = {"MOLVANE_WINDIR", "XDG_CONFIG_HOME", "HOME"};
    std::vector<std::pair<std::string, bool>> saved_;
};
using WindowsDirectory = Rows<KeptEnvironment, Env>;

TEST_P(WindowsDirectory, FallsBackThroughTheEnvironment)
{
    const Env& e = GetParam();
    set("MOLVANE_WINDIR", e.molvane_windir);
    set("XDG_CONFIG_HOME", e.xdg_config_home);
    set("HOME", e.home);
    HostOptions o;
    // Written straight into the field, without the parser; a null option leaves it at its default,
    // as if --windir had not been given.
    if (e.windir_option) o.windir = e.windir_option;
    // The option and MOLVANE_WINDIR are used as they are, while the other two get a folder added:
    // /xdg becomes /xdg/molvane, and /home/u becomes /home/u/.config/molvane.
    EXPECT_EQ(resolve_windows_directory(o), e.expect);
}
INSTANTIATE_TEST_SUITE_P(, WindowsDirectory, testing::ValuesIn(kEnvs), row_name);

}  // namespace
