// Where the saver's screen goes on the display: its window, its place, its
// scale, and the monitors around it.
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
        e.insert(e.end(), extra_env.begin(), extra_env.end());
        molvane = spawn(args, e, -1, dir + "/molvane.err");
        wait_shown();
    }

    void end()
    {
        stop(molvane, SIGKILL);
        molvane = -1;
    }

    // The size and place of the program's window (the first of that name).
    bool geometry(int* w, int* h, int* x, int* y)
    {
        std::string info = output_of({XWININFO_EXE, "-name", "Molvane"}, env);
        std::smatch m;
        auto number = [&](const char* label, int* out) {
            if (!std::regex_search(info, m, std::regex(std::string(label) + R"(:\s+(-?\d+))")))
                return false;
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
            if (!screen.empty())
                args.insert(args.end(), {"-display", display + "." + screen});
            EXPECT_TRUE(parse_xwd(output_of(args, env), &pic)) << "cannot read the screen";
            if ((balls(pic) && ok(pic)) || Clock::now() >= until)
                return pic;
            std::this_thread::sleep_for(200ms);
        }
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

TEST_F(ScreensOnX, WindowOpensAtTheScreensSizeTimesTheScale)
{
    struct Case {
        std::vector<std::string> args;
        int w, h;
    };
    const Case cases[] = {
        {{"--window", "/s"}, 640, 480},
        {{"--window", "--screen", "320x200", "/s"}, 320, 200},
        {{"--window", "--screen", "320x200", "--scale", "2", "/s"}, 640, 400},
        {{"/c"}, 640, 480},
        {{"--scale", "2", "/c"}, 1280, 960},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        start(c.args);
        if (HasFatalFailure())
            return;
        int w = 0, h = 0, x = 0, y = 0;
        ASSERT_TRUE(geometry(&w, &h, &x, &y)) << line;
        EXPECT_EQ(w, c.w) << line;
        EXPECT_EQ(h, c.h) << line;
        end();
    }
}

// Without a window manager the full-screen window must cover the monitor by
// itself, with the smaller screen in its middle and black around it.
TEST_F(ScreensOnX, SmallerScreenSitsInTheMiddleOnBlack)
{
    start({"--screen", "640x480", "/s"});
    if (HasFatalFailure())
        return;
    const int left = (1024 - 640) / 2, top = (768 - 480) / 2;
    auto outside = [&](int x, int y) { return x < left || x >= left + 640 || y < top || y >= top + 480; };
    auto black_around = [&](const Picture& pic) {
        for (int y = 0; y < pic.height; y++)
            for (int x = 0; x < pic.width; x++)
                if (outside(x, y) && pic.rgb[size_t(y) * pic.width + x] != 0)
                    return false;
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
// (centred, the one left over goes to the right) and the screen is 341x256.
TEST_F(ScreensOnX, ScaleShowsBlocksFullScreen)
{
    start({"--scale", "3", "/s"});
    if (HasFatalFailure())
        return;
    auto blocks = [](const Picture& pic) {
        for (int y = 0; y < pic.height; y++)
            for (int x = 0; x < pic.width; x++) {
                uint32_t p = pic.rgb[size_t(y) * pic.width + x];
                uint32_t corner = x < 1023 ? pic.rgb[size_t(y / 3 * 3) * pic.width + x / 3 * 3] : 0;
                if (p != corner)
                    return false;
            }
        return true;
    };
    Picture pic = picture_once(blocks);
    ASSERT_EQ(pic.width, 1024);
    EXPECT_TRUE(balls(pic)) << "no balls on the screen";
    EXPECT_TRUE(blocks(pic)) << "not every pixel is a 3x3 block";
}

}  // namespace
