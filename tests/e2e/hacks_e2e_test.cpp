// The flags every xscreensaver hack takes, on a real X server: -visual picks
// the saver window's visual when the display has it, -display names the
// display, -h and -help print the usage.
#include <regex>

#include "tests/rows.h"
#include "xserver.h"

namespace {

using namespace e2e;

// Starts molvane on the test X server with one flag at a time and judges it from outside. Visuals
// come from xdpyinfo and xwininfo, the frame rate from pixels of a screenshot, and the usage text
// and refusals from captured output and exit status. The tests that leave a saver running keep its
// pid in `molvane`, wait until it shows or draws, then stop it and reset the pid to -1 before the
// next start. Runs expected to end by themselves use a local pid and a ten-second wait instead.
class HackFlags : public SaverOnX {
protected:
    // What xdpyinfo says of the display's visuals.
    std::string visual_of_class(const std::string& cls)
    {
        const std::string info = output_of({XDPYINFO_EXE}, env);
        std::smatch m;
        // `\s+` also crosses line ends, so the id and the class may stand on successive lines.
        // Requiring the class right after the id passes over the "default visual id:" line. The
        // first visual of the class wins, and none gives "".
        std::regex visual("visual id:\\s+(0x[0-9a-f]+)\\s+class:\\s+" + cls);
        return std::regex_search(info, m, visual) ? std::string(m[1]) : "";
    }
    std::string default_visual()
    {
        const std::string info = output_of({XDPYINFO_EXE}, env);
        std::smatch m;
        return std::regex_search(info, m, std::regex("default visual id:\\s+(0x[0-9a-f]+)")) ? std::string(m[1]) : "";
    }
    // The visual of the program's window, as xwininfo names it.
    std::string window_visual()
    {
        // xdotool prints one id to a line; only the first is looked up.
        const std::string ids = output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", "^Molvane$"}, env);
        const std::string info = output_of({XWININFO_EXE, "-id", ids.substr(0, ids.find('\n'))}, env);
        std::smatch m;
        return std::regex_search(info, m, std::regex("Visual: (0x[0-9a-f]+)")) ? std::string(m[1]) : "";
    }
};

struct VisualAsked {
    const char* name;
    const char* visual;  // null: the DirectColor visual's id
    bool direct;         // that visual is shown, else the default one
    bool note;           // with a word that the default is used
};
const VisualAsked kVisuals[] = {
    {"the DirectColor visual's id", nullptr, true, false},
    {"DirectColor", "DirectColor", true, false},
    {"default", "default", false, false},
    {"TrueColor", "TrueColor", false, false},
    {"mono", "mono", false, true},
    {"an id the display does not have", "0x7fffff", false, true},
    {"PseudoColor", "PseudoColor", false, true},
};
using HackVisual = Rows<HackFlags, VisualAsked>;

TEST_P(HackVisual, IsTheNamedOneWhenTheDisplayHasItElseTheDefault)
{
    const VisualAsked& c = GetParam();
    const std::string direct = visual_of_class("DirectColor"), def = default_visual();
    ASSERT_FALSE(direct.empty()) << "Xvfb offers no DirectColor visual";
    ASSERT_FALSE(def.empty());
    const std::string asked = c.visual ? c.visual : direct;
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "-visual", asked, "--window", "/s"}, env, -1,
                    dir + "/molvane.err");
    ASSERT_NO_FATAL_FAILURE(wait_shown());
    EXPECT_EQ(window_visual(), c.direct ? direct : def) << "-visual " << asked;
    EXPECT_EQ(errors().find("using the default visual") != std::string::npos, c.note)
        << "-visual " << asked << ": " << errors();
    stop(molvane, SIGTERM);
    molvane = -1;
}
INSTANTIATE_TEST_SUITE_P(, HackVisual, testing::ValuesIn(kVisuals), row_name);

TEST_F(HackFlags, DisplayNamesTheDisplayWithoutTheVariable)
{
    std::vector<std::string> without;
    // `rfind` at position 0 is a prefix test, so only entries that begin with DISPLAY= are
    // dropped.
    for (const std::string& e : env)
        if (e.rfind("DISPLAY=", 0) != 0) without.push_back(e);
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "-display", display, "--window", "/s"}, without, -1,
                    dir + "/molvane.err");
    ASSERT_NO_FATAL_FAILURE(wait_shown());
    stop(molvane, SIGTERM);
    molvane = -1;
    // And a display that is not there is one to say so about.
    const int status = [&] {
        // Covers the other spelling too: two dashes, with the value after an equals sign.
        pid_t p =
            spawn({MOLVANE_EXE, "--windir", dir + "/win", "--display=:999", "/s"}, without, -1, dir + "/molvane.err");
        return wait_for(p, 10000ms);
    }();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << errors();
}

// -fps: a frame rate in the bottom-left corner, white on black, where the
// saver alone draws no white.
struct FpsCase {
    const char* name;
    bool fps;
};
const FpsCase kFps[] = {{"with -fps", true}, {"without", false}};
using HackFps = Rows<HackFlags, FpsCase>;

TEST_P(HackFps, ShowsTheFrameRateInTheBottomLeftCorner)
{
    const bool fps = GetParam().fps;
    std::vector<std::string> args = {MOLVANE_EXE, "--windir", dir + "/win", "-root"};
    if (fps) args.push_back("-fps");
    molvane = spawn(args, env, -1, dir + "/molvane.err");
    ASSERT_NO_FATAL_FAILURE(wait_drawn());
    std::this_thread::sleep_for(1500ms);  // the first figures come after a second
    Picture pic;
    ASSERT_TRUE(screenshot(&pic));
    size_t white = 0, elsewhere = 0;
    for (int y = 0; y < pic.height; y++)
        for (int x = 0; x < pic.width; x++) {
            const bool corner = x < 200 && y >= pic.height - 80;
            (corner ? white : elsewhere) += pic.rgb[size_t(y) * pic.width + x] == 0xFFFFFF;
        }
    if (fps)
        EXPECT_GT(white, 100u) << "no frame rate in the corner";
    else
        EXPECT_EQ(white, 0u);
    EXPECT_EQ(elsewhere, 0u);
    stop(molvane, SIGTERM);
    molvane = -1;
}
INSTANTIATE_TEST_SUITE_P(, HackFps, testing::ValuesIn(kFps), row_name);

struct HelpFlag {
    const char* name;
    const char* flag;
};
const HelpFlag kHelpFlags[] = {{"h", "-h"}, {"dash dash h", "--h"}, {"help", "-help"}, {"dash dash help", "--help"}};
using HackHelp = Rows<HackFlags, HelpFlag>;

TEST_P(HackHelp, WithOneDashOrTwoPrintsTheUsageWithStatusZero)
{
    const char* flag = GetParam().flag;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t p = spawn({MOLVANE_EXE, flag}, env, fds[1]);
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    const int status = wait_for(p, 10000ms);
    ASSERT_TRUE(WIFEXITED(status)) << flag;
    EXPECT_EQ(WEXITSTATUS(status), 0) << flag;
    EXPECT_EQ(out.rfind("usage: molvane", 0), 0u) << flag << ": " << out;
    EXPECT_EQ(output_of({XDOTOOL_EXE, "search", "--name", "^Molvane$"}, env), "") << flag << " opened a window";
}
INSTANTIATE_TEST_SUITE_P(, HackHelp, testing::ValuesIn(kHelpFlags), row_name);

}  // namespace
