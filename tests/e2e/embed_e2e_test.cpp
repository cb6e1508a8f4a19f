// The real molvane as an xscreensaver hack: drawing into windows the test
// makes with Xlib, as xscreensaver and its preview make theirs.
#include "tests/rows.h"
#include "xserver.h"

#include <filesystem>

// After GoogleTest, whose names Xlib's macros (None, Bool) would take.
#include <X11/Xlib.h>

namespace {

using namespace e2e;

constexpr unsigned long kGrey = 0x404040;  // the test windows' own background

bool ball_colour(uint32_t p) { return p == 0x00FFFF || p == 0x000080; }

struct Area {
    int x, y, w, h;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

class Embedded : public SaverOnX {
protected:
    void SetUp() override
    {
        SaverOnX::SetUp();
        if (HasFatalFailure()) return;
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        stop(second, SIGKILL);
        if (x) XCloseDisplay(x);
        SaverOnX::TearDown();
    }

    // A plain window of the test's own, mapped, as a saver daemon makes one.
    Window make_window(const Area& a)
    {
        XSetWindowAttributes attr = {};
        attr.background_pixel = kGrey;
        Window w = XCreateWindow(x, DefaultRootWindow(x), a.x, a.y, unsigned(a.w), unsigned(a.h), 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixel, &attr);
        XMapWindow(x, w);
        XSync(x, False);
        return w;
    }

    static std::string id(Window w) { return std::to_string(w); }

    pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                const std::string& err = "molvane.err")
    {
        std::vector<std::string> argv = {MOLVANE_EXE, "--windir", dir + "/win"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> e = env;
        e.insert(e.end(), extra_env.begin(), extra_env.end());
        return spawn(argv, e, -1, dir + "/" + err);
    }

    size_t balls_in(const Picture& pic, const Area& a) const
    {
        size_t n = 0;
        for (int py = a.y; py < a.y + a.h; py++)
            for (int px = a.x; px < a.x + a.w; px++) n += ball_colour(pic.rgb[size_t(py) * pic.width + px]);
        return n;
    }

    // Waits until every area shows balls; the last screenshot in *pic.
    void wait_for_balls(const std::vector<Area>& areas, Picture* pic)
    {
        auto until = Clock::now() + 20s;
        for (;;) {
            ASSERT_TRUE(screenshot(pic));
            bool all = true;
            for (const Area& a : areas) all = all && balls_in(*pic, a) > 0;
            if (all) return;
            ASSERT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended:\n" << errors();
            ASSERT_LT(Clock::now(), until) << "no balls appeared:\n" << errors();
            std::this_thread::sleep_for(100ms);
        }
    }

    void ends_with_zero(pid_t& pid, std::chrono::milliseconds within, const std::string& what)
    {
        int status = wait_for(pid, within);
        ASSERT_NE(status, -1) << what << ": molvane still runs\n" << errors();
        pid = -1;
        ASSERT_TRUE(WIFEXITED(status)) << what << ": died by signal " << WTERMSIG(status) << "\n" << errors();
        EXPECT_EQ(WEXITSTATUS(status), 0) << what << "\n" << errors();
    }

    Display* x = nullptr;
    pid_t second = -1;
};

TEST_F(Embedded, DrawsOnlyInsideItsWindowTakesNoGrabIgnoresInputAndEndsOnSigterm)
{
    const Area area{100, 80, 320, 240};
    Window w = make_window(area);
    Picture before;
    ASSERT_TRUE(screenshot(&before));
    XWindowAttributes was;
    XGetWindowAttributes(x, w, &was);

    molvane = start({"--window-id", id(w)});  // no argument: the saver all the same
    Picture pic;
    wait_for_balls({area}, &pic);

    // Inside: balls on black. Outside: the screen exactly as it was.
    size_t black = 0, outside_changed = 0;
    for (int py = 0; py < pic.height; py++)
        for (int px = 0; px < pic.width; px++) {
            const size_t i = size_t(py) * pic.width + px;
            if (area.contains(px, py))
                black += pic.rgb[i] == 0;
            else
                outside_changed += pic.rgb[i] != before.rgb[i];
        }
    EXPECT_GT(black * 2, size_t(area.w * area.h)) << "the window is not mostly black";
    EXPECT_EQ(outside_changed, 0u) << "drawn outside its window";

    // The window is as the test left it, and nobody holds a grab.
    XWindowAttributes now;
    XGetWindowAttributes(x, w, &now);
    EXPECT_EQ(std::tie(now.x, now.y, now.width, now.height, now.map_state, now.border_width),
              std::tie(was.x, was.y, was.width, was.height, was.map_state, was.border_width));
    EXPECT_EQ(XGrabPointer(x, DefaultRootWindow(x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime),
              GrabSuccess);
    XUngrabPointer(x, CurrentTime);
    EXPECT_EQ(XGrabKeyboard(x, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabKeyboard(x, CurrentTime);
    XSync(x, False);

    // Input is xscreensaver's business: none of it ends the saver.
    for (const char* to : {"150 100", "300 250", "200 120"}) {
        std::string xs = to, ys = xs.substr(xs.find(' ') + 1);
        output_of({XDOTOOL_EXE, "mousemove", xs.substr(0, xs.find(' ')), ys}, env);
    }
    output_of({XDOTOOL_EXE, "click", "1"}, env);
    output_of({XDOTOOL_EXE, "key", "a", "Escape", "Return"}, env);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(wait_for(molvane, 0ms), -1) << "input ended the embedded saver:\n" << errors();

    kill(molvane, SIGTERM);
    ends_with_zero(molvane, kPromptly, "SIGTERM");
    EXPECT_EQ(errors(), "");
}

TEST_F(Embedded, TheWindowsDestructionEndsIt)
{
    const Area area{0, 0, 200, 150};
    Window w = make_window(area);
    molvane = start({"/s", "--window-id", id(w)});
    Picture pic;
    wait_for_balls({area}, &pic);
    XDestroyWindow(x, w);
    XSync(x, False);
    ends_with_zero(molvane, kPromptly, "the window destroyed");
}

// One by its id, one by -root with $XSCREENSAVER_WINDOW, as xscreensaver
// runs one hack per monitor; the settings of each run are its own.
TEST_F(Embedded, TwoRunSideBySideEachInItsWindowWithItsOwnSettings)
{
    const Area left{20, 100, 400, 300}, right{520, 100, 400, 300};
    Window a = make_window(left), b = make_window(right);
    molvane = start({"--window-id", id(a), "--balls", "1"});
    second = start({"-root"},
                   {"XSCREENSAVER_WINDOW=0x" +
                    [&] {
                        char hex[16];
                        std::snprintf(hex, sizeof hex, "%lx", b);
                        return std::string(hex);
                    }()},
                   "second.err");
    Picture pic;
    wait_for_balls({left, right}, &pic);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(screenshot(&pic));
    const size_t one = balls_in(pic, left), fifty = balls_in(pic, right);
    EXPECT_GT(one, 0u);
    EXPECT_GT(fifty, one * 20) << "--balls 1 beside the default 50";
    size_t outside = 0;
    for (int py = 0; py < pic.height; py++)
        for (int px = 0; px < pic.width; px++)
            if (!left.contains(px, py) && !right.contains(px, py))
                outside += ball_colour(pic.rgb[size_t(py) * pic.width + px]);
    EXPECT_EQ(outside, 0u);
    ASSERT_EQ(wait_for(second, 0ms), -1) << "the second one ended";
    kill(molvane, SIGTERM);
    kill(second, SIGTERM);
    ends_with_zero(molvane, kPromptly, "the first");
    ends_with_zero(second, kPromptly, "the second");
}

// xscreensaver leaves out the argument of a slider at its default: the saver
// then runs with that default, the slider's, whatever control.ini holds.
TEST_F(Embedded, ASliderLeftOutIsItsDefaultWhateverControlIniHolds)
{
    std::filesystem::create_directories(dir + "/win");
    std::ofstream(dir + "/win/control.ini") << "[ScreenSaver.Molvane]\nNumberOfBalls=5\nBallSpeed=0\n";
    const Area left{0, 0, 400, 300}, right{500, 0, 400, 300};
    molvane = start({"--window-id", id(make_window(left))});
    second = start({"--window-id", id(make_window(right)), "--balls", "50", "--speed", "201"}, {}, "second.err");
    Picture pic;
    wait_for_balls({left, right}, &pic);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(screenshot(&pic));
    const double ratio = double(balls_in(pic, left)) / double(balls_in(pic, right));
    EXPECT_GT(ratio, 0.9) << "the left out sliders took control.ini's 5 balls";
    EXPECT_LT(ratio, 1.1);
    kill(molvane, SIGTERM);
    kill(second, SIGTERM);
    ends_with_zero(molvane, kPromptly, "the first");
    ends_with_zero(second, kPromptly, "the second");
}

TEST_F(Embedded, AResizedWindowRestartsTheGasAtItsSize)
{
    const Area small{0, 0, 200, 150}, large{0, 0, 640, 480};
    Window w = make_window(small);
    molvane = start({"--window-id", id(w)});
    Picture pic;
    wait_for_balls({small}, &pic);
    XResizeWindow(x, w, unsigned(large.w), unsigned(large.h));
    XSync(x, False);
    // The balls start again on their lattice over the whole new window: soon
    // some stand where the small one never reached, and the window is black.
    const Area beyond{320, 240, 320, 240};
    wait_for_balls({beyond}, &pic);
    size_t black = 0;
    for (int py = 0; py < large.h; py++)
        for (int px = 0; px < large.w; px++) black += pic.rgb[size_t(py) * pic.width + px] == 0;
    EXPECT_GT(black * 2, size_t(large.w * large.h)) << "the new part was not drawn";
    kill(molvane, SIGTERM);
    ends_with_zero(molvane, kPromptly, "after the resize");
}

TEST_F(Embedded, RootDrawsOverTheWholeScreen)
{
    molvane = start({"-root"});
    Picture pic;
    wait_for_balls({{0, 0, 512, 384}, {512, 384, 512, 384}}, &pic);
    kill(molvane, SIGTERM);
    ends_with_zero(molvane, kPromptly, "-root");
}

// Debian's xscreensaver with Molvane as its one hack: it shows the balls when
// told to blank, and its SIGTERM ends Molvane when told to stop.
TEST_F(Embedded, XscreensaverRunsItAndEndsIt)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run xscreensaver as another user";
    std::string home;
    ASSERT_NO_FATAL_FAILURE(make_nobody_home(&home));
    std::ofstream(home + "/.xscreensaver") << "timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\n"
                                           << "splash: False\nmode: one\nselected: 0\n"
                                           << "programs: \"Molvane\" " << MOLVANE_EXE << " -root \\n\n";
    ASSERT_EQ(chown((home + "/.xscreensaver").c_str(), kNobody, kNobody), 0);
    std::vector<std::string> user_env = {"DISPLAY=" + display, "HOME=" + home, "PATH=/usr/bin:/bin"};
    for (const std::string& e : env)
        if (e.rfind("ASAN_", 0) == 0 || e.rfind("LSAN_", 0) == 0 || e.rfind("UBSAN_", 0) == 0) user_env.push_back(e);
    second = spawn(as_nobody({XSCREENSAVER_EXE, "-no-splash"}), user_env, -1, dir + "/xscreensaver.log");
    auto until = Clock::now() + 20s;
    while (output_of(as_nobody({XSCREENSAVER_COMMAND_EXE, "-activate"}), user_env).find("blanking") ==
           std::string::npos) {
        ASSERT_LT(Clock::now(), until) << "xscreensaver does not answer";
        std::this_thread::sleep_for(200ms);
    }

    // Its hack: the molvane that runs with this display.
    auto hacks = [&] {
        std::vector<pid_t> out;
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            const std::string name = e.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream cmd(e.path() / "cmdline"), environ_of(e.path() / "environ");
            std::string argv0, all;
            std::getline(cmd, argv0, '\0');
            std::getline(environ_of, all, '\x01');
            // xscreensaver names the screen too: ":N.0".
            const size_t at = all.find("DISPLAY=" + display);
            const char next = at == std::string::npos ? 'x' : all[at + 8 + display.size()];
            if (argv0 == MOLVANE_EXE && (next == '\0' || next == '.')) out.push_back(pid_t(std::stol(name)));
        }
        return out;
    };
    Picture pic;
    auto full = [&](int half) { return Area{half * 400, 0, 400, 600}; };
    until = Clock::now() + 20s;
    for (;;) {
        ASSERT_TRUE(screenshot(&pic));
        if (balls_in(pic, full(0)) > 0 && balls_in(pic, full(1)) > 0) break;
        ASSERT_LT(Clock::now(), until) << "no balls while xscreensaver blanks";
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_EQ(hacks().size(), 1u);

    output_of(as_nobody({XSCREENSAVER_COMMAND_EXE, "-deactivate"}), user_env);
    // xscreensaver fades out and signals its hacks in its own time, slower on a
    // loaded machine; the wait ends as soon as the run is gone.
    until = Clock::now() + kPromptly + 10s;
    while (!hacks().empty() && Clock::now() < until) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(hacks().empty()) << "molvane still runs after xscreensaver ended it";
    output_of(as_nobody({XSCREENSAVER_COMMAND_EXE, "-exit"}), user_env);
    stop(second, SIGTERM);
    second = -1;
}

// What xscreensaver or a user sees when a run cannot start: status 2 and
// the reason on one line, never a hang or a crash.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    bool display;
    const char* says;
};
const Refusal kRefusals[] = {
    {"an unknown option", {"--bogus", "/s"}, true, "unknown option --bogus"},
    {"a typo of -root", {"-rot"}, true, "unknown option -rot"},
    {"the settings in the root window", {"/c", "-root"}, true, "run the saver"},
    {"the root window and a window of its own", {"-root", "--window"}, true, "no --headless"},
    {"a window that does not exist", {"--window-id", "0x7fffff"}, true, "no window 0x7fffff"},
    {"the root window without a display", {"-root"}, false, "no display"},
    {"the saver without a display", {"/s"}, false, "no display"},
};
using EmbeddedRefusal = Rows<Embedded, Refusal>;

TEST_P(EmbeddedRefusal, ExitsWithTwoAndSaysWhy)
{
    const Refusal& c = GetParam();
    std::vector<std::string> e;
    for (const std::string& v : env)
        if (c.display || v.rfind("DISPLAY=", 0) != 0) e.push_back(v);
    std::vector<std::string> argv = {MOLVANE_EXE, "--windir", dir + "/win"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    pid_t pid = spawn(argv, e, -1, dir + "/molvane.err");
    int status = wait_for(pid, 10000ms);
    ASSERT_NE(status, -1) << "still runs";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << errors();
    EXPECT_NE(errors().find(c.says), std::string::npos) << errors();
    // One line, which points to the help when the words were wrong.
    const std::string said = errors();
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    if (std::string(c.says).rfind("unknown option", 0) == 0) {
        EXPECT_NE(said.find("--help"), std::string::npos) << said;
    }
}
INSTANTIATE_TEST_SUITE_P(, EmbeddedRefusal, testing::ValuesIn(kRefusals), row_name);

TEST_F(Embedded, VersionIsTheBuilds)
{
    EXPECT_EQ(output_of({MOLVANE_EXE, "--version"}, env), "molvane " MOLVANE_VERSION "\n");
}

}  // namespace
