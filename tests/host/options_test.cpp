#include "host/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<const char*> args;  // after the program's name
    bool ok;
    std::string text;       // what WinMain gets
    std::string expect;     // the options that differ from the defaults, or a word of the error
};

// The options that differ from the defaults, in a fixed order.
std::string describe(const HostOptions& o)
{
    std::ostringstream s;
    if (!o.windir.empty()) s << "windir=" << o.windir << ' ';
    if (o.screen_width) s << "screen=" << o.screen_width << 'x' << o.screen_height << ' ';
    if (o.window) s << "window ";
    if (o.headless) s << "headless ";
    if (!o.record.empty()) s << "record=" << o.record << ' ';
    if (o.has_seconds) s << "ms=" << o.seconds_ms << ' ';
    if (o.has_clock) s << "clock=" << o.clock_sec << '+' << o.clock_ms << ' ';
    if (o.help) s << "help ";
    std::string r = s.str();
    if (!r.empty()) r.pop_back();
    return r;
}

TEST(HostOptions, SplitsTheHostsOptionsFromTheProgramsText)
{
    const Case cases[] = {
        {{}, true, "", ""},
        {{"-S"}, true, "-S", ""},
        {{"/s "}, true, "/s ", ""},  // the blank stays: WinMain takes it for configure
        {{"--anything"}, true, "--anything", ""},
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
        // Near misses of the host's names are the program's.
        {{"--windir=/x", "--Window", "-window"}, true, "--windir=/x --Window -window", ""},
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
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"molvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : c.args) line += std::string("[") + a + "]";
        HostOptions o;
        std::string error;
        bool ok = parse_host_options(int(argv.size()), argv.data(), &o, &error);
        ASSERT_EQ(ok, c.ok) << line << ": " << error;
        if (ok) {
            EXPECT_EQ(o.program_text, c.text) << line;
            EXPECT_EQ(describe(o), c.expect) << line;
        } else {
            EXPECT_NE(error.find(c.expect), std::string::npos) << line << ": " << error;
        }
    }
}

TEST(HostOptions, SaverArgumentIsTheWholeTextWithoutRegardToCase)
{
    for (const char* text : {"/s", "/S", "-s", "-S", "s", "S"})
        EXPECT_TRUE(is_saver_argument(text)) << text;
    for (const char* text : {"", "/s ", " /s", "/c", "c", "--s", "/s/s", "/ss"})
        EXPECT_FALSE(is_saver_argument(text)) << "[" << text << "]";
}

TEST(HostOptions, WindowsDirectoryFallsBackThroughTheEnvironment)
{
    struct Env {
        const char* windir_option;
        const char* molvane_windir;
        const char* xdg_config_home;
        const char* home;
        const char* expect;
    };
    const Env cases[] = {
        {"/opt", "/env", "/xdg", "/home/u", "/opt"},
        {nullptr, "/env", "/xdg", "/home/u", "/env"},
        {nullptr, "", "/xdg", "/home/u", "/xdg/molvane"},
        {nullptr, nullptr, "relative", "/home/u", "/home/u/.config/molvane"},
        {nullptr, nullptr, nullptr, "/home/u", "/home/u/.config/molvane"},
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    const char* names[] = {"MOLVANE_WINDIR", "XDG_CONFIG_HOME", "HOME"};
    std::vector<std::pair<std::string, bool>> saved;
    for (const char* n : names)
        saved.emplace_back(std::getenv(n) ? std::getenv(n) : "", std::getenv(n) != nullptr);
    for (const Env& e : cases) {
        set("MOLVANE_WINDIR", e.molvane_windir);
        set("XDG_CONFIG_HOME", e.xdg_config_home);
        set("HOME", e.home);
        HostOptions o;
        if (e.windir_option) o.windir = e.windir_option;
        EXPECT_EQ(resolve_windows_directory(o), e.expect);
    }
    for (size_t i = 0; i < saved.size(); i++)
        set(names[i], saved[i].second ? saved[i].first.c_str() : nullptr);
}

}  // namespace
