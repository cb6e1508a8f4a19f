// Which monitor of an X display the saver's screen goes on, from monitor
// lists as XRandR reports them (one screen of two monitors, two screens).
#include "host/x11/x11_monitors.h"

#include <gtest/gtest.h>

namespace {

// Two monitors side by side on screen 0, one on screen 1.
const std::vector<X11Monitor> kLayout = {
    {0, 0, 0, 1920, 1080},
    {0, 1920, 0, 1280, 1024},
    {1, 0, 0, 800, 600},
};

// Both asked and expect are indexes into kLayout, and -1 asks for nothing. The pointer counts if
// it is on the default screen. With default screen 1 and the pointer on screen 0, the answer is 2,
// the monitor of screen 1.
TEST(X11Monitors, TheSaverGoesWhereThePointerIsOrWhereItIsAsked)
{
    struct Case {
        const char* what;
        int asked, default_screen, pointer_screen, px, py;
        int expect;
        bool note;
    } cases[] = {
        {"pointer on the first", -1, 0, 0, 100, 100, 0, false},
        {"pointer on the second", -1, 0, 0, 2000, 500, 1, false},
        {"pointer below the second, in no monitor", -1, 0, 0, 2000, 1050, 0, false},
        {"pointer on another screen than DISPLAY's", -1, 1, 0, 100, 100, 2, false},
        {"DISPLAY's screen has the pointer", -1, 1, 1, 100, 100, 2, false},
        {"asked for the second", 1, 0, 0, 100, 100, 1, false},
        {"asked for the other screen's", 2, 0, 0, 100, 100, 2, false},
        {"asked for one that is not there", 3, 0, 0, 2000, 500, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string note;
        EXPECT_EQ(x11_choose_monitor(kLayout, c.asked, c.default_screen, c.pointer_screen, c.px, c.py, &note), c.expect)
            << c.what;
        EXPECT_EQ(!note.empty(), c.note) << c.what << ": " << note;
    }
    std::string note;
    // The pointer at 0,0 is on monitor 0, so that is the fallback the note names.
    x11_choose_monitor(kLayout, 3, 0, 0, 0, 0, &note);
    EXPECT_EQ(note, "there is no monitor 3 (monitors go from 0 to 2); using monitor 0");
}

TEST(X11Monitors, APointIsOnTheMonitorOfItsScreenThatHoldsIt)
{
    // A monitor's right and bottom edges are exclusive. x 1919 is the last column of the first,
    // and 1920 already belongs to the second.
    EXPECT_EQ(x11_monitor_at(kLayout, 0, 1919, 1079), 0);
    EXPECT_EQ(x11_monitor_at(kLayout, 0, 1920, 0), 1);
    // Coordinates count within their own screen, and screen 1 is 800 wide.
    EXPECT_EQ(x11_monitor_at(kLayout, 1, 1920, 0), -1);
    EXPECT_EQ(x11_monitor_at(kLayout, 1, 799, 599), 2);
    // The second monitor starts at 1920 and is 1280 wide, so 3200 is one past it.
    EXPECT_EQ(x11_monitor_at(kLayout, 0, 3200, 0), -1);
}

}  // namespace
