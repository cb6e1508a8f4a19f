// System colours: changed by the program, told to every top-level window,
// and the whole screen drawn again in them.
#include "tests/platform/fixture.h"

namespace {

using PlatformSysColors = PlatformTest;

TEST_F(PlatformSysColors, SetSysColorsChangesTellsAndRepaints)
{
    make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    host_.run_for(10);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    log_.clear();

    const int which[] = {COLOR_BTNTEXT, COLOR_BACKGROUND, 99};
    const COLORREF colours[] = {RGB(0, 0, 200), RGB(10, 20, 30), RGB(1, 1, 1)};
    SetSysColors(3, which, colours);
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 200));
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), RGB(10, 20, 30));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(of(WM_SYSCOLORCHANGE).size(), 1u);

    // The desktop shows its new colour at once; the window paints again.
    EXPECT_EQ(host_.pixel(40, 40), 0x0A141Eu);
    host_.run_for(10);
    EXPECT_EQ(of(WM_PAINT).size(), 1u);
}

}  // namespace
