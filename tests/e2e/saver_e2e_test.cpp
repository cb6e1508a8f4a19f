// The real molvane on a real X server (Xvfb): the saver covers the screen
// with balls on black and ends when the mouse moves.
#include <algorithm>

#include "tests/rows.h"
#include "xserver.h"

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

namespace {

using namespace e2e;

TEST_F(SaverOnX, ShowsBallsOnBlackAndEndsWhenTheMouseMoves)
{
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");

    auto until = Clock::now() + 20s;
    while (!window_shown()) {
        ASSERT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended before showing a window:\n" << errors();
        ASSERT_LT(Clock::now(), until) << "no window appeared:\n" << errors();
        std::this_thread::sleep_for(100ms);
    }

    // The animation needs a moment to draw its first balls.
    Picture pic;
    size_t black = 0, cyan = 0, dark_blue = 0;
    until = Clock::now() + 20s;
    for (;;) {
        ASSERT_TRUE(screenshot(&pic)) << "cannot read the screen";
        black = cyan = dark_blue = 0;
        for (uint32_t p : pic.rgb) {
            black += p == 0x000000;
            cyan += p == 0x00FFFF;
            dark_blue += p == 0x000080;
        }
        if ((cyan && dark_blue && black * 2 > pic.rgb.size()) || Clock::now() >= until) break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(pic.width, 1024);
    EXPECT_EQ(pic.height, 768);
    EXPECT_GT(black * 2, pic.rgb.size()) << "the screen is not mostly black";
    EXPECT_GT(cyan, 0u) << "no cyan of the balls";
    EXPECT_GT(dark_blue, 0u) << "no dark blue of the balls";

    // The first movement sets where the mouse was; the next ones, each more
    // than 4 pixels on, end the saver.
    for (const char* to : {"100 100", "120 130", "200 200", "300 260"}) {
        std::string x = to, y = x.substr(x.find(' ') + 1);
        x = x.substr(0, x.find(' '));
        output_of({XDOTOOL_EXE, "mousemove", x, y}, env);
        std::this_thread::sleep_for(100ms);
    }
    int status = wait_for(molvane, 10000ms);
    ASSERT_NE(status, -1) << "molvane still runs after the mouse moved:\n" << errors();
    molvane = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "molvane died by signal " << WTERMSIG(status) << ":\n" << errors();
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
}

// A password set through the configure dialog guards the saver: a wrong one
// brings the invalid-password box, the right one ends the saver. The dialogs
// live inside the one window of the platform's screen, so they are driven by
// the keyboard alone.
TEST_F(SaverOnX, APasswordSetInTheConfigureDialogGuardsTheSaver)
{
    auto ended = [&](int code) {
        int status = wait_for(molvane, 10000ms);
        ASSERT_NE(status, -1) << "molvane still runs:\n" << errors();
        molvane = -1;
        ASSERT_TRUE(WIFEXITED(status)) << errors();
        EXPECT_EQ(WEXITSTATUS(status), code) << errors();
    };

    // Protection on, then "&Set Password...": the letter S reaches the
    // interval field first, then the button; the new password twice.
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/c"}, env, -1, dir + "/molvane.err");
    wait_shown();
    output_of({XDOTOOL_EXE, "mousemove", "512", "384"}, env);
    keys({"alt+p", "alt+s", "alt+s", "Return", "type:secret", "Tab", "type:secret", "Return", "Return"});
    ended(0);  // a normal end, though WinMain's configure mode returns 1
    const std::string ini = file_text(dir + "/win/control.ini");
    ASSERT_NE(ini.find("PWProtected=1"), std::string::npos) << ini;
    ASSERT_NE(ini.find("Password="), std::string::npos) << ini;

    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
    wait_shown();
    keys({"shift", "type:wrong", "Return"});
    // The invalid-password box over the prompt: grey dialogs and the red
    // stop sign in the middle of the black screen.
    Picture pic;
    size_t grey = 0, red = 0;
    auto until = Clock::now() + 10s;
    do {
        ASSERT_TRUE(screenshot(&pic));
        grey = red = 0;
        for (int y = 200; y < 568; y++)
            for (int x = 212; x < 812; x++) {
                uint32_t p = pic.rgb[size_t(y) * pic.width + x];
                grey += p == 0xC0C0C0;
                red += p == 0xFF0000;
            }
        if (grey > 20000 && red > 100) break;
        std::this_thread::sleep_for(200ms);
    } while (Clock::now() < until);
    EXPECT_GT(grey, 20000u) << "no dialog in the middle of the screen";
    EXPECT_GT(red, 100u) << "no stop sign: not the invalid-password box";
    keys({"Return"});
    EXPECT_EQ(wait_for(molvane, 500ms), -1) << "a wrong password ended the saver";
    keys({"shift", "type:secret", "Return"});
    ended(0);
}

// One saver for each display: a second X server with the same settings
// folder gets a saver of its own, while a second start on a display that has
// one (under another spelling of its name) ends quietly, showing nothing.
TEST_F(SaverOnX, EachDisplayGetsItsOwnSaverAndOnlyOne)
{
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;

    pid_t other_server = -1, other = -1;
    std::string other_display;
    ASSERT_NO_FATAL_FAILURE(start_server("xvfb-other.log", &other_server, &other_display));
    std::vector<std::string> other_env = env;
    for (std::string& e : other_env)
        if (e.rfind("DISPLAY=", 0) == 0) e = "DISPLAY=" + other_display;
    other = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, other_env, -1, dir + "/other.err");
    auto shown_on = [](const std::vector<std::string>& on) {
        const std::string ids = output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", "^Molvane$"}, on);
        return size_t(std::count(ids.begin(), ids.end(), '\n'));
    };
    auto until = Clock::now() + 20s;
    while (shown_on(other_env) == 0 && wait_for(other, 0ms) == -1 && Clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(shown_on(other_env), 1u) << "no saver on the other display";
    EXPECT_EQ(wait_for(other, 0ms), -1) << "the other display's saver ended";

    std::vector<std::string> same_env = env;
    for (std::string& e : same_env)
        if (e.rfind("DISPLAY=", 0) == 0) e += ".0";
    pid_t second = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, same_env, -1, dir + "/second.err");
    int status = wait_for(second, 20000ms);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second saver on one display";
    stop(second, SIGKILL);
    EXPECT_EQ(shown_on(env), 1u);
    EXPECT_EQ(wait_for(molvane, 0ms), -1) << "the first saver ended:\n" << errors();

    stop(other, SIGKILL);
    stop(other_server, SIGTERM);
}

// Without a runtime folder the lock lives in the user's own folder of the
// temporary folder, whatever Windows directory each saver was given: the
// second saver on the display ends at once with status 0, and says why.
TEST_F(SaverOnX, TwoSaversWithDifferentFoldersShareTheDisplaysLock)
{
    ASSERT_EQ(mkdir((dir + "/tmp").c_str(), 01777), 0);
    ASSERT_EQ(chmod((dir + "/tmp").c_str(), 01777), 0);
    ASSERT_EQ(mkdir((dir + "/win2").c_str(), 0700), 0);
    std::vector<std::string> no_runtime;
    for (const std::string& e : env)
        if (e.rfind("XDG_RUNTIME_DIR=", 0) != 0) no_runtime.push_back(e);
    no_runtime.push_back("TMPDIR=" + dir + "/tmp");
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, no_runtime, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;
    pid_t second = spawn({MOLVANE_EXE, "--windir", dir + "/win2", "/s"}, no_runtime, -1, dir + "/second.err");
    int status = wait_for(second, 20000ms);
    stop(second, SIGKILL);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second saver on one display";
    EXPECT_EQ(file_text(dir + "/second.err"), "molvane: a saver already runs on this display\n");
    EXPECT_EQ(wait_for(molvane, 0ms), -1) << "the first saver ended:\n" << errors();
    struct stat st;
    ASSERT_EQ(lstat((dir + "/tmp/molvane-" + std::to_string(geteuid())).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Too little memory for its screen (8192x8192, 64 MiB, in 50 MB of address
// space, where a saver of a common size needs about 14)
// is one line and status 1 on a display too, in every mode: embedded, the
// window it is given is that large, at a scale of 1 (at its own scale, 6,
// the screen is small and the saver runs).
struct Starved {
    const char* name;
    const char* arguments;
};
const Starved kStarved[] = {
    {"the saver", "--screen 8192x8192 /s"},
    {"the saver in a window", "--screen 8192x8192 --window /s"},
    {"the settings", "--screen 8192x8192 /c"},
    {"a window of another program", "--scale 1 --window-id WINDOW"},
};
using OutOfMemoryOnX = Rows<SaverOnX, Starved>;
TEST_P(OutOfMemoryOnX, IsOneLineAndStatusOne)
{
#ifdef MOLVANE_SANITIZED
    GTEST_SKIP() << "a sanitizer keeps its own account of memory";
#endif
    const Starved& c = GetParam();
    std::string arguments = c.arguments;
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    if (const size_t at = arguments.find("WINDOW"); at != std::string::npos) {
        const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 8192, 8192, 0, 0, 0);
        XMapWindow(x, w);
        XSync(x, False);
        arguments.replace(at, 6, std::to_string(w));
    }
    molvane =
        spawn({"/bin/sh", "-c",
               std::string("ulimit -v 50000 && exec '") + MOLVANE_EXE + "' --windir '" + dir + "/win' " + arguments},
              env, -1, dir + "/molvane.err");
    const int status = wait_for(molvane, 20000ms);
    ASSERT_NE(status, -1) << "still runs";
    molvane = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(errors(), "molvane: out of memory\n");
    XCloseDisplay(x);
}
INSTANTIATE_TEST_SUITE_P(, OutOfMemoryOnX, testing::ValuesIn(kStarved), row_name);

}  // namespace
