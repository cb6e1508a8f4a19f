// molvane.scr end to end, as Windows starts it, under the system's own
// windows: the saver over the screen and its end, the settings drawn as the
// headless build draws them, the preview inside another program's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/host.h"
#include "program/molvane_module.h"
#include "tests/rows.h"
#include "tests/temp_dir.h"
#include "tests/win32/scr_system.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

namespace {

class Scr : public InTempDir {
protected:
    Scr() : InTempDir("scr") {}
};

size_t lit_pixels(const std::vector<uint32_t>& px)
{
    return (size_t)std::count_if(px.begin(), px.end(), [](uint32_t p) { return p != 0; });
}

}  // namespace

TEST_F(Scr, TheSaverCoversTheScreenAndEndsOnAMovementOfMoreThanThreePixels)
{
    const ScrRect all = virtual_screen();
    move_pointer(all.left + 500, all.top + 500);
    pump_for(200);
    ScrProcess saver("/s", dir);
    ASSERT_TRUE(saver.started());
    const uint64_t w = saver.window_within(15000);
    ASSERT_NE(w, 0u) << "no window";
    const ScrRect r = window_rect(w);
    EXPECT_EQ(r.left, all.left);
    EXPECT_EQ(r.top, all.top);
    EXPECT_EQ(r.width(), all.width());
    EXPECT_EQ(r.height(), all.height());
    EXPECT_TRUE(window_topmost(w));
    pump_for(1500);
    // The gas: its balls lit on the black.
    const size_t lit = lit_pixels(screen_pixels(all));
    EXPECT_GT(lit, 50u * 20u);
    EXPECT_LT(lit, size_t(all.width()) * all.height() / 10);

    // One saver for each session: a second start ends at once, with no window.
    {
        ScrProcess second("/s", dir);
        EXPECT_TRUE(second.ended_within(15000));
    }

    move_pointer(all.left + 501, all.top + 500);
    EXPECT_FALSE(saver.ended_within(1500)) << "a movement of one pixel ended the saver";
    move_pointer(all.left + 506, all.top + 500);
    int code = -1;
    EXPECT_TRUE(saver.ended_within(10000)) << "a movement of six pixels left the saver running";
    EXPECT_EQ(code, -1);
}

TEST_F(Scr, TheSettingsAreDrawnPixelForPixelAsTheHeadlessBuildDrawsThem)
{
    // The headless build's settings on a screen of the work area's size,
    // where molvane.scr lays them out at scale 1.
    const ScrRect work = work_area();
    ASSERT_LT(work.width(), 2 * 1280) << "the settings would be scaled here";
    RECT bounds{};
    std::vector<uint32_t> reference;
    {
        ResetProgramGlobals();
        HeadlessHost host({.width = work.width(), .height = work.height(), .windows_directory = dir});
        HINSTANCE instance = platform_load_module(molvane_module);
        host.stop_at(1000, [&] {
            ASSERT_TRUE(platform_windows_bounds(&bounds));
            reference = host.screenshot();
            platform_end_program();
        });
        host.run_winmain(WinMain, instance, "/c");
    }
    ASSERT_FALSE(reference.empty());

    ScrProcess settings("/c", dir);
    const uint64_t w = settings.window_within(15000);
    ASSERT_NE(w, 0u) << "no window";
    pump_for(1500);
    const ScrRect r = window_rect(w);
    ASSERT_EQ(r.width(), bounds.right - bounds.left);
    ASSERT_EQ(r.height(), bounds.bottom - bounds.top);
    EXPECT_EQ(r.left - work.left, bounds.left);
    EXPECT_EQ(r.top - work.top, bounds.top);
    const std::vector<uint32_t> shown = screen_pixels(r);
    size_t differ = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            differ += shown[(size_t)y * r.width() + x] !=
                      reference[(size_t)(bounds.top + y) * work.width() + (bounds.left + x)];
    EXPECT_EQ(differ, 0u) << "of " << r.width() * r.height() << " pixels";

    close_window(w);
    EXPECT_TRUE(settings.ended_within(10000));
}

TEST_F(Scr, ThePreviewIsAChildOfItsWindowAndEndsWithIt)
{
    TestWindow desktop(152, 112);
    ASSERT_NE(desktop.handle(), 0u);
    ScrProcess preview("/p " + std::to_string(desktop.handle()), dir);
    ASSERT_TRUE(preview.started());
    uint64_t child = 0;
    for (int i = 0; i < 300 && !child; ++i) {
        pump_for(50);
        child = first_child(desktop.handle());
    }
    ASSERT_NE(child, 0u) << "no child window";
    const ScrRect r = window_rect(child), c = desktop.client();
    EXPECT_EQ(r.width(), c.width());
    EXPECT_EQ(r.height(), c.height());
    pump_for(1000);
    EXPECT_FALSE(preview.ended_within(0));
    // It follows its window's size.
    resize_client(desktop.handle(), 200, 150);
    ScrRect now;
    for (int i = 0; i < 100; ++i) {
        pump_for(50);
        if (uint64_t c2 = first_child(desktop.handle())) now = window_rect(c2);
        if (now.width() == 200) break;
    }
    EXPECT_EQ(now.width(), 200);
    EXPECT_EQ(now.height(), 150);
    EXPECT_FALSE(preview.ended_within(0));
    desktop.destroy();
    EXPECT_TRUE(preview.ended_within(10000)) << "the preview outlived its window";
}

TEST(ScrFile, HoldsItsNameIconVersionAndManifest)
{
    const ScrResources r = program_resources(MOLVANE_SCR);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.string1, "Molvane");  // the name the desktop lists it by
    EXPECT_TRUE(r.icon100);
    EXPECT_EQ(r.file_version, MOLVANE_VERSION);
    EXPECT_EQ(r.product_name, "Molvane");
    EXPECT_NE(r.manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(r.manifest.find("asInvoker"), std::string::npos);
}

TEST_F(Scr, TheChangeOfPasswordOpensItsDialogAloneAndClosesWithIt)
{
    TestWindow desktop(320, 200);
    ScrProcess change("/a " + std::to_string(desktop.handle()), dir);
    const uint64_t w = change.window_within(15000);
    ASSERT_NE(w, 0u) << "no window";
    pump_for(1000);
    const ScrRect r = window_rect(w);
    // The dialog alone: far smaller than the screen.
    EXPECT_GT(r.width(), 100);
    EXPECT_LT(r.width(), virtual_screen().width() / 2);
    EXPECT_FALSE(window_topmost(w));
    close_window(w);
    EXPECT_TRUE(change.ended_within(10000));
}

#ifdef MOLVANE_SETUP
namespace {

// Who the install is for, and where that puts it. Under wine the user is an
// administrator, so both can be tried.
struct Scope {
    const char* name;
    const char* option;
    bool current_user;  // the uninstaller registered for the user, not the machine
};
const Scope kScopes[] = {
    {"for the current user", "/CurrentUser", true},
    {"for every user", "/AllUsers", false},
};
using Installer = testing::TestWithParam<Scope>;

}  // namespace

// The installer, silently: the files in place, Molvane the user's chosen
// saver, an uninstaller registered; after its silent uninstall none of it,
// the saver chosen before back.
TEST_P(Installer, InstallsAndUninstallsSilently)
{
    const Scope& scope = GetParam();
    const std::string folder = (scope.current_user ? local_app_data() + "\\Programs" : program_files()) + "\\Molvane";
    const std::string desktop = "Control Panel\\Desktop";
    const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane";
    ASSERT_FALSE(path_exists(folder));
    set_registry_string(desktop, "SCRNSAVE.EXE", "C:\\Windows\\System32\\other.scr");
    set_registry_string(desktop, "ScreenSaveActive", "0");
    ASSERT_EQ(run_to_end(MOLVANE_SETUP, std::string("/S ") + scope.option), 0);
    for (const char* file : {"molvane.scr", "control.hlp", "README.txt", "uninstall.exe"})
        EXPECT_TRUE(path_exists(folder + "\\" + file)) << file;
    bool found = false;
    EXPECT_EQ(registry_string(true, desktop, "SCRNSAVE.EXE", &found), folder + "\\molvane.scr");
    EXPECT_EQ(registry_string(true, desktop, "ScreenSaveActive", &found), "1");
    EXPECT_EQ(registry_string(scope.current_user, uninstall, "DisplayName", &found), "Molvane screen saver");
    EXPECT_NE(registry_string(scope.current_user, uninstall, "QuietUninstallString", &found).find(" /S"),
              std::string::npos);
    registry_string(!scope.current_user, uninstall, "DisplayName", &found);
    EXPECT_FALSE(found) << "registered for the other scope too";

    // The uninstaller runs from a copy of itself and leaves at once: the
    // files go soon after.
    ASSERT_EQ(run_to_end(folder + "\\uninstall.exe", std::string("/S ") + scope.option), 0);
    for (int i = 0; i < 100 && path_exists(folder); ++i) pump_for(100);
    EXPECT_FALSE(path_exists(folder));
    EXPECT_EQ(registry_string(true, desktop, "SCRNSAVE.EXE", &found), "C:\\Windows\\System32\\other.scr");
    EXPECT_EQ(registry_string(true, desktop, "ScreenSaveActive", &found), "0");
    registry_string(scope.current_user, uninstall, "DisplayName", &found);
    EXPECT_FALSE(found);
    registry_string(true, "Software\\Molvane\\Before", "SCRNSAVE.EXE", &found);
    EXPECT_FALSE(found);
}

INSTANTIATE_TEST_SUITE_P(, Installer, testing::ValuesIn(kScopes), row_name);
#endif
