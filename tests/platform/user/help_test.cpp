// Every help topic opens in a window that shows it to its last line, on the
// screens a desktop gives the platform: the settings' 640x480 (at every
// scale, since a front end scales its pixels, not the screen) and a monitor's
// of 1920x1080 (a 1080p monitor at scale 1, a 4K one at scale 2).
#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless.h"
#include "platform/probe.h"
#include "platform/win16.h"
#include "tests/rows.h"

namespace {

struct HelpShown {
    const char* name;
    const char* file;
    UINT cmd;
    DWORD topic;
    int width, height;  // the screen's
};

const HelpShown kShown[] = {
    {"the password topic on the settings' screen", "control.hlp", HELP_CONTEXT, 9000, 640, 480},
    {"the password topic on a 1080p screen", "control.hlp", HELP_CONTEXT, 9000, 1920, 1080},
    {"the index on the settings' screen", "control.hlp", HELP_INDEX, 0, 640, 480},
    {"the index on a 1080p screen", "control.hlp", HELP_INDEX, 0, 1920, 1080},
    {"a topic the file lacks on the settings' screen", "control.hlp", HELP_CONTEXT, 42, 640, 480},
    {"a file not installed on a 1080p screen", "nothere.hlp", HELP_CONTEXT, 9000, 1920, 1080},
};

class HelpWindow : public testing::Test {};
using HelpTopics = Rows<HelpWindow, HelpShown>;

HWND help_window()
{
    char name[16];
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetClassName(w, name, sizeof name) && std::string(name) == "HelpViewer") return w;
    return 0;
}

TEST_P(HelpTopics, ShowTheirLastLine)
{
    const HelpShown& c = GetParam();
    HeadlessHost host({.width = c.width, .height = c.height});
    ASSERT_TRUE(WinHelp(0, c.file, c.cmd, c.topic));
    HWND help = help_window();
    ASSERT_TRUE(help);
    RECT window, client;
    GetWindowRect(help, &window);
    EXPECT_TRUE(window.left >= 0 && window.top >= 0 && window.right <= c.width && window.bottom <= c.height)
        << "the window leaves the screen: " << window.left << "," << window.top << " to " << window.right << ","
        << window.bottom;
    GetClientRect(help, &client);
    // The body's text as its control draws it, in its font and width: every
    // line within the control, and the control within the window.
    HWND body = GetDlgItem(help, 2);
    ASSERT_TRUE(body);
    char text[8192];
    GetWindowText(body, text, sizeof text);
    RECT place;
    GetWindowRect(body, &place);
    POINT top_left{place.left, place.top}, bottom_right{place.right, place.bottom};
    ScreenToClient(help, &top_left);
    ScreenToClient(help, &bottom_right);
    HDC dc = GetDC(body);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(body, WM_GETFONT, 0, 0));
    RECT needed{0, 0, (int16_t)(place.right - place.left), 0};
    DrawText(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(body, dc);
    EXPECT_LE(needed.bottom, place.bottom - place.top) << "the body's text runs past its control";
    EXPECT_LE(bottom_right.y, client.bottom) << "the body runs past the window";
    EXPECT_LE(bottom_right.x, client.right) << "the body runs past the window";
    WinHelp(0, c.file, HELP_QUIT, 0);
}

INSTANTIATE_TEST_SUITE_P(, HelpTopics, testing::ValuesIn(kShown), row_name);

}  // namespace
