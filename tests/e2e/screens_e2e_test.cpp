// Where the saver's screen goes on the display: its window, its place, its
// scale, and the monitors around it.
#include "tests/rows.h"
#include "xserver.h"

#include <functional>
#include <regex>

namespace {

using namespace e2e;

class ScreensOnX : public SaverOnX {
protected:
    // A white root, so that whatever the program leaves uncovered shows.
    ScreensOnX() { server_args = {"-screen", "0", "1024x768x24", "-wr"}; }

    void start(std::vector<std::string> args, const std::vector<std::string>& extra_env = {})
    {
        args.insert(args.begin(), {MOLVANE_EXE, "--windir", dir + "/win"});
        std::vector<std::string> e = env;
        for (const std::string& x : extra_env) {
            const std::string name = x.substr(0, x.find('=') + 1);
            std::erase_if(e, [&](const std::string& old) { return old.rfind(name, 0) == 0; });
            e.push_back(x);
        }
        molvane = spawn(args, e, -1, dir + "/molvane.err");
        wait_shown();
    }

    void end()
    {
        stop(molvane, SIGKILL);
        molvane = -1;
    }

    // The size and place of the program's window (the first of that name).
    bool geometry(int* w, int* h, int* x, int* y) { return geometry_of({"-name", "Molvane"}, w, h, x, y); }

    bool geometry_of(std::vector<std::string> which, int* w, int* h, int* x, int* y)
    {
        which.insert(which.begin(), XWININFO_EXE);
        std::string info = output_of(which, env);
        std::smatch m;
        auto number = [&](const char* label, int* out) {
            if (!std::regex_search(info, m, std::regex(std::string(label) + R"(:\s+(-?\d+))"))) return false;
            *out = std::stoi(m[1]);
            return true;
        };
        return number("Width", w) && number("Height", h) && number("Absolute upper-left X", x) &&
               number("Absolute upper-left Y", y);
    }

    // Screenshots until the balls show (cyan and dark blue) and ok() holds
    // for the picture, or a generous time has passed; the last picture.
    Picture picture_once(const std::function<bool(const Picture&)>& ok, const std::string& screen = "")
    {
        Picture pic;
        auto until = Clock::now() + 20s;
        for (;;) {
            std::vector<std::string> args = {XWD_EXE, "-root", "-silent"};
            if (!screen.empty()) args.insert(args.end(), {"-display", display + "." + screen});
            EXPECT_TRUE(parse_xwd(output_of(args, env), &pic)) << "cannot read the screen";
            if ((balls(pic) && ok(pic)) || Clock::now() >= until) return pic;
            std::this_thread::sleep_for(200ms);
        }
    }

    // Nothing of the white desktop shows, nor of a window with white in it.
    static bool no_white(const Picture& pic)
    {
        for (uint32_t p : pic.rgb)
            if (p == 0xFFFFFF) return false;
        return true;
    }

    static bool all_black(const Picture& pic)
    {
        for (uint32_t p : pic.rgb)
            if (p != 0) return false;
        return !pic.rgb.empty();
    }

    // Moves the pointer on a screen of the server, in steps the saver takes
    // for the user's movement.
    void move_pointer_on(const std::string& screen)
    {
        for (const char* to : {"100 100", "200 200", "300 260"}) {
            std::string x = to, y = x.substr(x.find(' ') + 1);
            x = x.substr(0, x.find(' '));
            output_of({XDOTOOL_EXE, "mousemove", "--screen", screen, x, y}, env);
            std::this_thread::sleep_for(150ms);
        }
    }

    void ends_with(int code)
    {
        int status = wait_for(molvane, 10000ms);
        ASSERT_NE(status, -1) << "molvane still runs:\n" << errors();
        molvane = -1;
        ASSERT_TRUE(WIFEXITED(status)) << errors();
        EXPECT_EQ(WEXITSTATUS(status), code) << errors();
    }

    static bool balls(const Picture& pic)
    {
        bool cyan = false, blue = false;
        for (uint32_t p : pic.rgb) {
            cyan |= p == 0x00FFFF;
            blue |= p == 0x000080;
        }
        return cyan && blue;
    }
};

struct WindowSize {
    const char* name;
    std::vector<std::string> args;
    int w, h;
};
const WindowSize kWindowSizes[] = {
    {"640x480 by default", {"--window", "/s"}, 640, 480},
    {"320x200 asked", {"--window", "--screen", "320x200", "/s"}, 320, 200},
    {"320x200 at scale 2", {"--window", "--screen", "320x200", "--scale", "2", "/s"}, 640, 400},
};
using ScreensWindow = Rows<ScreensOnX, WindowSize>;

TEST_P(ScreensWindow, OpensAtTheScreensSizeTimesTheScale)
{
    const WindowSize& c = GetParam();
    start(c.args);
    if (HasFatalFailure()) return;
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_TRUE(geometry(&w, &h, &x, &y));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    end();
}
INSTANTIATE_TEST_SUITE_P(, ScreensWindow, testing::ValuesIn(kWindowSizes), row_name);

// Without a window manager the full-screen window must cover the monitor by
// itself, with the smaller screen in its middle and black around it.
TEST_F(ScreensOnX, SmallerScreenSitsInTheMiddleOnBlack)
{
    start({"--screen", "640x480", "/s"});
    if (HasFatalFailure()) return;
    const int left = (1024 - 640) / 2, top = (768 - 480) / 2;
    auto outside = [&](int x, int y) { return x < left || x >= left + 640 || y < top || y >= top + 480; };
    auto black_around = [&](const Picture& pic) {
        for (int y = 0; y < pic.height; y++)
            for (int x = 0; x < pic.width; x++)
                if (outside(x, y) && pic.rgb[size_t(y) * pic.width + x] != 0) return false;
        return true;
    };
    Picture pic = picture_once(black_around);
    ASSERT_EQ(pic.width, 1024);
    EXPECT_TRUE(balls(pic)) << "no balls on the screen";
    EXPECT_TRUE(black_around(pic)) << "not black around the screen";
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_TRUE(geometry(&w, &h, &x, &y));
    EXPECT_EQ(std::vector<int>({w, h, x, y}), std::vector<int>({1024, 768, 0, 0}));
}

// 1024 is no multiple of 3: the blocks fill 1023 columns from the left edge
// (centred, the one left over goes to the right) and the screen is 341x256;
// the same in the saver's own window and drawn into the root window, as
// xscreensaver has it.
struct Where {
    const char* name;
    const char* word;
};
const Where kWheres[] = {{"full screen", "/s"}, {"in the root window", "-root"}};
using ScreensScale = Rows<ScreensOnX, Where>;

TEST_P(ScreensScale, ShowsBlocks)
{
    const char* where = GetParam().word;
    auto blocks = [](const Picture& pic) {
        for (int y = 0; y < pic.height; y++)
            for (int x = 0; x < pic.width; x++) {
                uint32_t p = pic.rgb[size_t(y) * pic.width + x];
                uint32_t corner = x < 1023 ? pic.rgb[size_t(y / 3 * 3) * pic.width + x / 3 * 3] : 0;
                if (p != corner) return false;
            }
        return true;
    };
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "--scale", "3", where}, env, -1, dir + "/molvane.err");
    Picture pic = picture_once(blocks);
    ASSERT_EQ(pic.width, 1024);
    EXPECT_TRUE(balls(pic)) << "no balls on the screen\n" << errors();
    EXPECT_TRUE(blocks(pic)) << "not every pixel is a 3x3 block";
    end();
}
INSTANTIATE_TEST_SUITE_P(, ScreensScale, testing::ValuesIn(kWheres), row_name);

// Two screens, each its own monitor (":N.0" and ":N.1"), as a server without
// Xinerama has them: the gas goes where DISPLAY says (or --display-index),
// the other screen is black, and a movement over it ends the saver.
class TwoScreensOnX : public ScreensOnX {
protected:
    TwoScreensOnX() { server_args = {"-screen", "0", "1024x768x24", "-screen", "1", "800x600x24", "-wr"}; }
};

struct TwoScreens {
    const char* name;
    std::string display_screen;  // DISPLAY=:N.this
    std::vector<std::string> args;
    int gas;                // the screen with the balls
    const char* says = "";  // on standard error
    bool by_key = false;    // ended by a key typed over the black screen, not by movement
};
const TwoScreens kTwoScreens[] = {
    {"screen 0 as DISPLAY says", "0", {"/s"}, 0},
    {"screen 1 as DISPLAY says", "1", {"/s"}, 1},
    {"display index 0 over DISPLAY", "1", {"--display-index", "0", "/s"}, 0},
    {"display index 1 at scale 2", "0", {"--display-index", "1", "--scale", "2", "/s"}, 1},
    {"no monitor 2", "1", {"--display-index", "2", "/s"}, 1, "there is no monitor 2"},
    {"a key over the black screen", "1", {"/s"}, 1, "", true},
};
using TwoScreensRow = Rows<TwoScreensOnX, TwoScreens>;

TEST_P(TwoScreensRow, GasWhereDisplaySaysAndTheOtherScreenBlack)
{
    const TwoScreens& c = GetParam();
    const std::string gas = std::to_string(c.gas), other = std::to_string(1 - c.gas);
    if (c.by_key) output_of({XDOTOOL_EXE, "mousemove", "--screen", other, "400", "300"}, env);
    start(c.args, {"DISPLAY=" + display + "." + c.display_screen});
    if (HasFatalFailure()) return;
    Picture with_balls = picture_once([](const Picture&) { return true; }, gas);
    EXPECT_EQ(with_balls.width, c.gas == 0 ? 1024 : 800);
    EXPECT_TRUE(balls(with_balls)) << "no balls on screen " << gas;
    Picture black;
    ASSERT_TRUE(parse_xwd(output_of({XWD_EXE, "-root", "-silent", "-display", display + "." + other}, env), &black));
    EXPECT_TRUE(all_black(black)) << "screen " << other << " is not black";
    EXPECT_NE(errors().find(c.says), std::string::npos) << errors();
    if (c.by_key) {
        // The pointer rests over the black screen from before the start;
        // a key typed there must reach the saver.
        EXPECT_EQ(wait_for(molvane, 1000ms), -1) << "the saver ended before the key";
        output_of({XDOTOOL_EXE, "key", "a"}, env);
    } else {
        move_pointer_on(other);
    }
    ends_with(0);
}
INSTANTIATE_TEST_SUITE_P(, TwoScreensRow, testing::ValuesIn(kTwoScreens), row_name);

TEST_F(TwoScreensOnX, TheSettingsOpenOnTheScreenDisplayNames)
{
    // In its middle.
    start({"/c"}, {"DISPLAY=" + display + ".1"});
    if (HasFatalFailure()) return;
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_TRUE(geometry_of({"-display", display + ".1", "-name", "Molvane"}, &w, &h, &x, &y));
    EXPECT_LT(w, 640);
    EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({(800 - w) / 2, (600 - h) / 2})) << w << "x" << h;
}

// One X screen of two monitors side by side, as XRandR lists them (Xorg's
// dummy driver: Xvfb keeps one monitor whatever xrandr asks): the gas on
// the pointer's monitor or the one asked for, in its middle, everything
// else black, and a movement over the other monitor ends the saver.
class MonitorsOnX : public ScreensOnX {
protected:
    MonitorsOnX()
    {
        dummy_xorg = true;
        server_args = {"-wr"};
    }
    void SetUp() override
    {
        ScreensOnX::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
#ifdef XRANDR_EXE
        // A second output of the driver's, beside the first: the pointer
        // goes there too.
        for (std::vector<std::string> args : {
                 std::vector<std::string>{"--fb", "1824x768"},
                 {"--addmode", "DUMMY1", "800x600"},
                 {"--output", "DUMMY1", "--mode", "800x600", "--pos", "1024x0"},
             }) {
            args.insert(args.begin(), XRANDR_EXE);
            output_of(args, env);
        }
        const std::string list = output_of({XRANDR_EXE, "--listmonitors"}, env);
        ASSERT_NE(list.find("Monitors: 2"), std::string::npos) << list;
#endif
    }
};

struct TwoMonitors {
    const char* name;
    const char* pointer;  // where the pointer rests at the start
    std::vector<std::string> args;
    int gas;  // 0: the left monitor, 1: the right one
};
const TwoMonitors kTwoMonitors[] = {
    {"the pointer's on the left", "100 100", {"/s"}, 0},
    {"the pointer's on the right", "1200 100", {"/s"}, 1},
    {"display index 1 over the pointer's", "100 100", {"--display-index", "1", "/s"}, 1},
    {"display index 0 at scale 2", "1200 100", {"--display-index", "0", "--scale", "2", "/s"}, 0},
};
using MonitorsRow = Rows<MonitorsOnX, TwoMonitors>;

TEST_P(MonitorsRow, GasOnOneMonitorOfTheScreenTheOtherBlack)
{
    const TwoMonitors& c = GetParam();
    const struct {
        int x, y, w, h;
    } monitors[2] = {{0, 0, 1024, 768}, {1024, 0, 800, 600}};
    const std::string px = std::string(c.pointer).substr(0, std::string(c.pointer).find(' '));
    const std::string py = std::string(c.pointer).substr(std::string(c.pointer).find(' ') + 1);
    output_of({XDOTOOL_EXE, "mousemove", px, py}, env);
    start(c.args);
    if (HasFatalFailure()) return;
    const auto& m = monitors[c.gas];
    auto inside = [&](int x, int y) { return x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h; };
    auto balls_only_there = [&](const Picture& pic) {
        if (!no_white(pic)) return false;
        for (int y = 0; y < pic.height; y++)
            for (int x = 0; x < pic.width; x++)
                if (!inside(x, y) && pic.rgb[size_t(y) * pic.width + x] != 0) return false;
        return true;
    };
    Picture pic = picture_once(balls_only_there);
    EXPECT_EQ(pic.width, 1824);
    EXPECT_TRUE(balls(pic)) << "no balls\n" << errors();
    EXPECT_TRUE(balls_only_there(pic)) << "not black beyond the gas's monitor, or white shows";
    // Over the other monitor, movements are the saver's too.
    const auto& other = monitors[1 - c.gas];
    for (int step = 0; step < 3; step++) {
        output_of({XDOTOOL_EXE, "mousemove", std::to_string(other.x + 100 + 80 * step),
                   std::to_string(other.y + 100 + 60 * step)},
                  env);
        std::this_thread::sleep_for(150ms);
    }
    ends_with(0);
}
INSTANTIATE_TEST_SUITE_P(, MonitorsRow, testing::ValuesIn(kTwoMonitors), row_name);

// With Xinerama the two monitors are one X screen; Xvfb lays both heads out
// from the same corner, so the desktop is the larger one, covered whole.
class XineramaOnX : public ScreensOnX {
protected:
    XineramaOnX() { server_args = {"+xinerama", "-screen", "0", "1024x768x24", "-screen", "1", "800x600x24", "-wr"}; }
};

TEST_F(XineramaOnX, TheWholeDesktopIsCovered)
{
    start({"/s"});
    if (HasFatalFailure()) return;
    Picture pic = picture_once(no_white);
    EXPECT_EQ(pic.width, 1024);
    EXPECT_TRUE(balls(pic));
    EXPECT_TRUE(no_white(pic)) << "some of the desktop shows";
    move_pointer_on("0");
    ends_with(0);
}

// Under a window manager the saver is above every other window, even one
// that opens after it, and undecorated: a child of the root that no window
// manager frames, at the root's size, with the process and class it is of.
TEST_F(ScreensOnX, AboveEveryWindowAndUndecoratedUnderOpenbox)
{
    start_openbox();
    if (HasFatalFailure()) return;
    pid_t before = spawn({XLOGO_EXE, "-geometry", "300x300+10+10"}, env);
    std::this_thread::sleep_for(1s);
    start({"/s"});
    if (HasFatalFailure()) {
        stop(before, SIGKILL);
        return;
    }
    std::string id = output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", "^Molvane$"}, env);
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty());
    pid_t after = spawn({XLOGO_EXE, "-geometry", "300x300+50+50"}, env);
    std::this_thread::sleep_for(1500ms);

    const std::string tree = output_of({XWININFO_EXE, "-root", "-children"}, env);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(id));
    EXPECT_NE(tree.find(std::string("     ") + hex + " \"Molvane\""), std::string::npos) << "not a child of the root:\n"
                                                                                         << tree;
    EXPECT_NE(output_of({XWININFO_EXE, "-id", id}, env).find("Override Redirect State: yes"), std::string::npos);
    // Whose it is, for a window manager or a task list.
    const std::string props = output_of({XPROP_EXE, "-id", id, "_NET_WM_PID", "WM_CLASS"}, env);
    EXPECT_NE(props.find("_NET_WM_PID(CARDINAL) = " + std::to_string(molvane)), std::string::npos) << props;
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"molvane\", \"molvane\""), std::string::npos) << props;
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_TRUE(geometry_of({"-id", id}, &w, &h, &x, &y));
    EXPECT_EQ(std::vector<int>({w, h, x, y}), std::vector<int>({1024, 768, 0, 0}));
    EXPECT_TRUE(no_white(picture_once(no_white))) << "another window or the desktop shows";
    stop(before, SIGKILL);
    stop(after, SIGKILL);
}

}  // namespace
