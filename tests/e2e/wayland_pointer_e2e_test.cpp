// The saver on sway ends on a real movement of the mouse, never on a jitter
// of a pixel or two, wherever the pointer rested when it started (the
// compositor says where only as the pointer enters the saver's window), with
// protection on too (then a real movement opens the prompt). The pointer is
// a virtual one of the tests' own, placed before the saver starts.
#include <fcntl.h>

#include <fstream>

#include "movement.h"
#include "sway_pointer.h"
#include "tests/rows.h"

namespace {

using namespace e2e;

struct JitterRow {
    std::string name;
    int x, y, dx, dy;  // where the pointer rests before the start; the movement after it
    bool ends;
    bool protect = false;
};

// The gas's output is the first, 800 by 600; the second stands beside it.
std::vector<JitterRow> jitter_rows()
{
    const JitterRow base[] = {
        {"at 100,100, 1 right", 100, 100, 1, 0, false},
        {"at 100,100, 1 down", 100, 100, 0, 1, false},
        {"at 700,500, 1 right 1 down", 700, 500, 1, 1, false},
        {"at the centre, 1 right", 400, 300, 1, 0, false},
        {"at 100,100, 4 right", 100, 100, 4, 0, true},
        {"at 700,500, 2 right 2 down", 700, 500, 2, 2, true},
        {"on the other output, 1 right", 1000, 100, 1, 0, false},
        {"on the other output, 4 right", 1000, 100, 4, 0, true},
    };
    std::vector<JitterRow> rows;
    for (bool protect : {false, true})
        for (JitterRow r : base) {
            if (protect) r.name += ", protected";
            r.protect = protect;
            rows.push_back(r);
        }
    return rows;
}

class JitterOnSway : public EndsOnMovement<PointerOnSway> {
protected:
    // The prompt's grey on the gas's output.
    bool prompt_shows() override
    {
        Ppm pic;
        return screenshot(&pic) && pic.width >= kOutputWidth &&
               count(pic, 0, kOutputWidth, [](uint32_t p) { return p == 0xC0C0C0; }) > 5000;
    }
};

using SwayJitter = Rows<JitterOnSway, JitterRow>;

TEST_P(SwayJitter, EndsTheSaverOnlyWhenReal)
{
    const JitterRow& r = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_pointer());
    ASSERT_NO_FATAL_FAILURE(pointer_to(r.x, r.y));
    std::ofstream(home + "/win/control.ini") << "[ScreenSaver.Molvane]\nNumberOfBalls=10\n"
                                             << (r.protect ? "PWProtected=1\n" : "");
    molvane = start({"/s"});
    Ppm pic;
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, ball_colour) > 50; }, &pic, "the gas");
    // The saver at rest a while, as the user leaves the desk.
    std::this_thread::sleep_for(1000ms);
    ASSERT_NO_FATAL_FAILURE(pointer_to(r.x + r.dx, r.y + r.dy));
    EXPECT_EQ(ended_by_movement(r.protect, r.ends), r.ends) << errors();
}
INSTANTIATE_TEST_SUITE_P(, SwayJitter, testing::ValuesIn(jitter_rows()), row_name);

}  // namespace
