// The program ended from outside (a signal reaching the host) in every state
// it can wait in: it leaves through its own end, at once, with everything
// released and nothing written.
#include <functional>

#include "program/password.h"
#include "tests/program/dialog_script.h"
#include "tests/program/saver_fixture.h"

namespace {

int visible_windows()
{
    int n = 0;
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w)) ++n;
    return n;
}

TEST_F(SaverTest, EndingFromOutsideLeavesEveryStateAtOnceThroughTheProgramsEnd)
{
    const std::string stored = converted("pw");
    const std::string plain = "[ScreenSaver.Molvane]\nNumberOfBalls=10\n";
    const std::string guarded =
        "[ScreenSaver.Molvane]\nPWProtected=1\nNumberOfBalls=10\n[ScreenSaver]\nPassword=" + stored + "\n";
    struct Case {
        const char* state;
        const char* cmdline;
        const std::string& ini;
        std::function<void(Script&)> go;
        int windows;  // what is on the screen when the end comes
        int code;     // WinMain's own
    } cases[] = {
        {"the saver", "/s", plain, [](Script& s) { s.wait(500); }, 1, 0},
        {"the password prompt", "/s", guarded, [](Script& s) { s.key('A').type("p"); }, 2, 0},
        {"the invalid-password box over the prompt", "/s", guarded,
         [](Script& s) { s.key('A').type("x").key(VK_RETURN); }, 3, 0},
        {"the settings", "/c", plain, [](Script& s) { s.alt('N'); }, 1, 1},
        {"the system menu of the settings", "/c", plain, [](Script& s) { s.chord({VK_MENU}, VK_SPACE); }, 2, 1},
        {"the help box over the settings", "/c", plain, [](Script& s) { s.key(VK_F1); }, 2, 1},
        {"the change-password dialog over the settings", "/c", guarded,
         [](Script& s) { s.alt('S').key(VK_RETURN).type("p"); }, 2, 1},
        {"the help window beside the change-password dialog", "/c", guarded,
         [](Script& s) { s.alt('S').key(VK_RETURN).key(VK_F1); }, 3, 1},
        {"a message box over the change-password dialog", "/c", guarded,
         [](Script& s) {
             s.alt('S').key(VK_RETURN).type("pw").key(VK_TAB).type("abc").key(VK_TAB).type("abd").key(VK_RETURN);
         },
         3, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        std::ofstream(windir_ / "control.ini") << c.ini;
        Script s(host());
        c.go(s);
        int windows = 0;
        const uint64_t end = s.now() + 100;
        host().at(end, [&] {
            windows = visible_windows();
            platform_end_program();
        });
        EXPECT_EQ(run(c.cmdline, end + 5000), c.code) << c.state;
        EXPECT_EQ(windows, c.windows) << c.state;
        EXPECT_EQ(ended_at, end) << c.state << ": not at once";
        EXPECT_EQ(file_text((windir_ / "control.ini").string()), c.ini) << c.state << ": something was written";
        EXPECT_EQ(platform_live_windows(), 0) << c.state;
        EXPECT_EQ(platform_live_timers(), 0) << c.state;
        EXPECT_EQ(platform_live_dcs(), 0) << c.state;
        EXPECT_EQ(platform_live_gdi_objects(), 0) << c.state << ": the ball bitmap";
        EXPECT_EQ(platform_live_proc_instances(), 0) << c.state;
        EXPECT_EQ(platform_live_hooks(), 0) << c.state;
        EXPECT_EQ(hMainWindow == 0 || !IsWindow(hMainWindow), true) << c.state;
        TearDown();
    }
}

}  // namespace
