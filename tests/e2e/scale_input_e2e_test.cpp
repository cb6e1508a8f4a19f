// Input at a scale: the pointer's place in the window, divided by the scale,
// is the place on the screen. The settings dialog's Cancel button is found
// where the headless host lays it out, and clicked at twice that.
#include "xserver.h"

#include "host/headless/headless.h"
#include "program/molvane_module.h"
#include "program/skeleton.h"

namespace {

using namespace e2e;

class ScaledInputOnX : public SaverOnX {
protected:
    ScaledInputOnX() { server_args = {"-screen", "0", "1600x1200x24"}; }
};

// The middle of the settings dialog's Cancel button on a 640x480 screen.
bool cancel_button(const std::string& windir, int* x, int* y)
{
    HeadlessHost::Options o;
    o.windows_directory = windir;
    HeadlessHost host(o);
    HINSTANCE instance = platform_load_module(molvane_module);
    RECT rc{};
    host.at(500, [&] {
        GetWindowRect(GetDlgItem(GetActiveWindow(), IDCANCEL), &rc);
        platform_end_program();
    });
    host.run_winmain(WinMain, instance, "/c");
    *x = (rc.left + rc.right) / 2;
    *y = (rc.top + rc.bottom) / 2;
    return rc.right > rc.left;
}

TEST_F(ScaledInputOnX, AClickOnTheBlockOfAButtonPressesIt)
{
    int bx = 0, by = 0;
    ASSERT_TRUE(cancel_button(dir + "/win", &bx, &by));
    molvane =
        spawn({MOLVANE_EXE, "--windir", dir + "/win", "--window", "--scale", "2", "/c"}, env, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;
    std::string id = output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", "^Molvane$"}, env);
    id = id.substr(0, id.find('\n'));
    // Twice the button's place, from the window's corner: on its block.
    output_of({XDOTOOL_EXE, "mousemove", "--window", id, std::to_string(2 * bx + 1), std::to_string(2 * by + 1)}, env);
    std::this_thread::sleep_for(200ms);
    output_of({XDOTOOL_EXE, "click", "1"}, env);
    int status = wait_for(molvane, 10000ms);
    ASSERT_NE(status, -1) << "the click at (" << 2 * bx << ", " << 2 * by << ") did not press Cancel\n" << errors();
    molvane = -1;
    ASSERT_TRUE(WIFEXITED(status)) << errors();
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
}

}  // namespace
