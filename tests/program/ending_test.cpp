// The program ended from outside (a signal reaching the host) in every state
// it can wait in: it leaves through its own end, at once, with everything
// released and nothing written.
#include <functional>

#include "program/password.h"
#include "tests/program/dialog_script.h"
#include "tests/program/saver_fixture.h"
#include "tests/rows.h"

namespace {

// The walk covers top-level windows only, so a dialog counts as one however many controls it has,
// and hidden windows are left out.
int visible_windows()
{
    int n = 0;
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w)) ++n;
    return n;
}

// The go steps lead the program from its start into the state; windows then confirms that it
// really got there, since a script that went astray would otherwise test some other state.
struct StateCase {
    const char* name;  // the state the end finds the program in
    const char* cmdline;
    bool guarded;  // protection on with the password "pw"
    std::function<void(Script&)> go;
    int windows;  // what is on the screen when the end comes
    int code;     // WinMain's own
};
const StateCase kStates[] = {
    {"the saver", "/s", false, [](Script& s) { s.wait(500); }, 1, 0},
    {"the password prompt", "/s", true, [](Script& s) { s.key('A').type("p"); }, 2, 0},
    {"the invalid-password box over the prompt", "/s", true, [](Script& s) { s.key('A').type("x").key(VK_RETURN); }, 3,
     0},
    {"the settings", "/c", false, [](Script& s) { s.alt('N'); }, 1, 1},
    {"the system menu of the settings", "/c", false, [](Script& s) { s.chord({VK_MENU}, VK_SPACE); }, 2, 1},
    {"the help box over the settings", "/c", false, [](Script& s) { s.key(VK_F1); }, 2, 1},
    {"the change-password dialog over the settings", "/c", true, [](Script& s) { s.alt('S').key(VK_RETURN).type("p"); },
     2, 1},
    {"the help window beside the change-password dialog", "/c", true,
     [](Script& s) { s.alt('S').key(VK_RETURN).key(VK_F1); }, 3, 1},
    {"a message box over the change-password dialog", "/c", true,
     [](Script& s) {
         // The old password is right but "abc" and "abd" differ, so Return brings up a message
         // box. With the settings and the change-password dialog below it, that makes three
         // windows.
         s.alt('S').key(VK_RETURN).type("pw").key(VK_TAB).type("abc").key(VK_TAB).type("abd").key(VK_RETURN);
     },
     3, 1},
};
using EndingFromOutside = Rows<SaverTest, StateCase>;

TEST_P(EndingFromOutside, LeavesEveryStateAtOnceThroughTheProgramsEnd)
{
    const StateCase& c = GetParam();
    const std::string plain = "[ScreenSaver.Molvane]\nNumberOfBalls=10\n";
    const std::string guarded =
        "[ScreenSaver.Molvane]\nPWProtected=1\nNumberOfBalls=10\n[ScreenSaver]\nPassword=" + converted("pw") + "\n";
    const std::string& ini = c.guarded ? guarded : plain;
    std::ofstream(windir_ / "control.ini", std::ios::binary) << ini;
    Script s(host());
    c.go(s);
    int windows = 0;
    const uint64_t end = s.now() + 100;
    host().at(end, [&] {
        windows = visible_windows();
        platform_end_program();
    });
    EXPECT_EQ(run(c.cmdline, end + 5000), c.code) << c.name;
    EXPECT_EQ(windows, c.windows) << c.name;
    EXPECT_EQ(ended_at, end) << c.name << ": not at once";
    EXPECT_EQ(file_text((windir_ / "control.ini").string()), ini) << c.name << ": something was written";
    EXPECT_EQ(platform_live_windows(), 0) << c.name;
    EXPECT_EQ(platform_live_timers(), 0) << c.name;
    EXPECT_EQ(platform_live_dcs(), 0) << c.name;
    EXPECT_EQ(platform_live_gdi_objects(), 0) << c.name << ": the ball bitmap";
    EXPECT_EQ(platform_live_proc_instances(), 0) << c.name;
    EXPECT_EQ(platform_live_hooks(), 0) << c.name;
    EXPECT_EQ(hMainWindow == 0 || !IsWindow(hMainWindow), true) << c.name;
}
INSTANTIATE_TEST_SUITE_P(, EndingFromOutside, testing::ValuesIn(kStates), row_name);

}  // namespace
