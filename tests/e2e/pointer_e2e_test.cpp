// The saver on X ends on a real movement of the mouse, never on a jitter of
// a pixel or two, wherever the pointer rested when it started: on its own
// screen, beside a window manager or without one, with protection on (then a
// real movement opens the prompt), and on another X screen.
#include <fstream>

#include "tests/rows.h"
#include "movement.h"
#include "xserver.h"

namespace {

using namespace e2e;

struct JitterRow {
    std::string name;
    int x, y, dx, dy;  // where the pointer rests before the start; the movement after it
    bool ends;
    bool openbox = false;
    bool protect = false;
};

std::vector<JitterRow> jitter_rows()
{
    const JitterRow base[] = {
        {"at 100,100, 1 right", 100, 100, 1, 0, false},        {"at 100,100, 1 down", 100, 100, 0, 1, false},
        {"at 900,700, 1 right 1 down", 900, 700, 1, 1, false}, {"at the centre, 1 right", 512, 384, 1, 0, false},
        {"at 100,100, 4 right", 100, 100, 4, 0, true},         {"at 900,700, 2 right 2 down", 900, 700, 2, 2, true},
    };
    std::vector<JitterRow> rows;
    for (bool openbox : {false, true})
        for (bool protect : {false, true})
            for (JitterRow r : base) {
                if (openbox) r.name += ", openbox";
                if (protect) r.name += ", protected";
                r.openbox = openbox;
                r.protect = protect;
                rows.push_back(r);
            }
    return rows;
}

class PointerOnX : public EndsOnMovement<SaverOnX> {
protected:
    void move(int x, int y, const std::string& screen = "")
    {
        std::vector<std::string> args = {XDOTOOL_EXE, "mousemove"};
        if (!screen.empty()) args.insert(args.end(), {"--screen", screen});
        args.insert(args.end(), {std::to_string(x), std::to_string(y)});
        output_of(args, env);
    }

    void start(bool protect)
    {
        std::ofstream(dir + "/win/control.ini") << "[ScreenSaver.Molvane]\nNumberOfBalls=10\n"
                                                << (protect ? "PWProtected=1\n" : "");
        molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
        wait_shown();
        // The saver at rest a while, as the user leaves the desk.
        std::this_thread::sleep_for(1000ms);
    }

    // The password prompt's grey over the black in the middle of the screen.
    bool prompt_shows() override
    {
        Picture pic;
        if (!screenshot(&pic) || pic.width < 812 || pic.height < 568) return false;
        size_t grey = 0;
        for (int y = 200; y < 568; y++)
            for (int x = 212; x < 812; x++) grey += pic.rgb[size_t(y) * size_t(pic.width) + size_t(x)] == 0xC0C0C0;
        return grey > 5000;
    }
};

using PointerJitter = Rows<PointerOnX, JitterRow>;

TEST_P(PointerJitter, EndsTheSaverOnlyWhenReal)
{
    const JitterRow& r = GetParam();
    if (r.openbox) {
        ASSERT_NO_FATAL_FAILURE(start_openbox());
    }
    move(r.x, r.y);
    ASSERT_NO_FATAL_FAILURE(start(r.protect));
    move(r.x + r.dx, r.y + r.dy);
    EXPECT_EQ(ended_by_movement(r.protect, r.ends), r.ends) << errors();
}
INSTANTIATE_TEST_SUITE_P(, PointerJitter, testing::ValuesIn(jitter_rows()), row_name);

class PointerOnTwoScreens : public PointerOnX {
protected:
    PointerOnTwoScreens() { server_args = {"-screen", "0", "1024x768x24", "-screen", "1", "800x600x24"}; }
};

// The saver's balls on screen 0, the pointer resting on screen 1: it is
// taken where it is there, so a jitter keeps the saver and a movement ends it.
TEST_F(PointerOnTwoScreens, APointerOnTheOtherScreenIsTakenWhereItIs)
{
    move(100, 100, "1");
    env.push_back("DISPLAY=" + display + ".0");
    std::erase(env, "DISPLAY=" + display);
    ASSERT_NO_FATAL_FAILURE(start(false));
    move(101, 100, "1");
    EXPECT_FALSE(ended_by_movement(false, false)) << "a jitter on the other screen ended the saver";
    move(110, 100, "1");
    EXPECT_TRUE(ended_by_movement(false, true)) << "a movement on the other screen kept the saver";
}

}  // namespace
