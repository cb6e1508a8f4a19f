// The settings' window has one title bar, the dialog's own: no window
// manager's frame around it, and a drag on the dialog's caption moves the
// window through the window manager; without one it stays where it is.
#include "tests/rows.h"
#include "xserver.h"

namespace {

using namespace e2e;

struct FrameCase {
    const char* name;
    bool openbox;
    int moved_x, moved_y;  // how far a drag of 120 by 80 moves the window
};
const FrameCase kFrames[] = {
    {"under openbox, moved by the window manager", true, 120, 80},
    {"without a window manager, where it was", false, 0, 0},
};

class SettingsOnX : public SaverOnX {
protected:
    // The settings dialog shown, its window's id in *id.
    void open_settings(std::string* id)
    {
        molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/c"}, env, -1, dir + "/molvane.err");
        ASSERT_NO_FATAL_FAILURE(wait_shown());
        *id = output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", "^Molvane$"}, env);
        *id = id->substr(0, id->find('\n'));
        ASSERT_FALSE(id->empty());
    }
};

using SettingsFrame = Rows<SettingsOnX, FrameCase>;

int field(const std::string& info, const char* label)
{
    const size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + std::strlen(label)));
}

TEST_P(SettingsFrame, IsTheDialogsOwnAndItsCaptionMovesIt)
{
    const FrameCase& c = GetParam();
    if (c.openbox) {
        ASSERT_NO_FATAL_FAILURE(start_openbox());
    }
    std::string id;
    ASSERT_NO_FATAL_FAILURE(open_settings(&id));

    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string props =
        output_of({XPROP_EXE, "-id", id, "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "WM_CLIENT_MACHINE"}, env);
    EXPECT_NE(props.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0"), std::string::npos) << props;
    EXPECT_NE(props.find("WM_CLIENT_MACHINE(STRING) = \"" + std::string(host) + "\""), std::string::npos) << props;
    if (c.openbox) {
        EXPECT_NE(props.find("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"), std::string::npos)
            << "the window manager framed it: " << props;
    }

    const std::string before = output_of({XWININFO_EXE, "-id", id}, env);
    const int x = field(before, "Absolute upper-left X: "), y = field(before, "Absolute upper-left Y: ");
    const int w = field(before, "Width: ");
    // On the caption, right of its system-menu box; then in steps, as a hand
    // moves, and let go.
    output_of({XDOTOOL_EXE, "mousemove", "--window", id, std::to_string(w / 2), "10"}, env);
    std::this_thread::sleep_for(200ms);
    output_of({XDOTOOL_EXE, "mousedown", "1"}, env);
    std::this_thread::sleep_for(300ms);
    for (int step = 1; step <= 4; step++) {
        output_of({XDOTOOL_EXE, "mousemove_relative", "--", "30", "20"}, env);
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(200ms);
    output_of({XDOTOOL_EXE, "mouseup", "1"}, env);
    auto until = Clock::now() + 5s;
    std::string after;
    for (;;) {
        after = output_of({XWININFO_EXE, "-id", id}, env);
        const bool there = field(after, "Absolute upper-left X: ") == x + c.moved_x &&
                           field(after, "Absolute upper-left Y: ") == y + c.moved_y;
        if (there && (c.moved_x || Clock::now() > until - 4s)) break;
        ASSERT_LT(Clock::now(), until) << "from " << x << "," << y << ":\n" << after;
        std::this_thread::sleep_for(100ms);
    }
    // The dialog still answers: Esc closes it.
    keys({"Escape"});
    const int status = wait_for(molvane, 5000ms);
    ASSERT_NE(status, -1) << "the settings did not close after the drag\n" << errors();
    molvane = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors();
}

INSTANTIATE_TEST_SUITE_P(, SettingsFrame, testing::ValuesIn(kFrames), row_name);

// The window manager's own move, Alt and a drag anywhere on the window,
// works on the frameless window as on any other.
TEST_F(SettingsOnX, TheSettingsMoveWithAltAndADragUnderOpenbox)
{
    ASSERT_NO_FATAL_FAILURE(start_openbox());
    std::string id;
    ASSERT_NO_FATAL_FAILURE(open_settings(&id));
    const std::string before = output_of({XWININFO_EXE, "-id", id}, env);
    const int x = field(before, "Absolute upper-left X: "), y = field(before, "Absolute upper-left Y: ");
    const int w = field(before, "Width: "), h = field(before, "Height: ");
    output_of({XDOTOOL_EXE, "mousemove", "--window", id, std::to_string(w / 2), std::to_string(h - 10)}, env);
    std::this_thread::sleep_for(200ms);
    output_of({XDOTOOL_EXE, "keydown", "alt"}, env);
    output_of({XDOTOOL_EXE, "mousedown", "1"}, env);
    std::this_thread::sleep_for(300ms);
    for (int step = 1; step <= 4; step++) {
        output_of({XDOTOOL_EXE, "mousemove_relative", "--", "-20", "-10"}, env);
        std::this_thread::sleep_for(100ms);
    }
    output_of({XDOTOOL_EXE, "mouseup", "1"}, env);
    output_of({XDOTOOL_EXE, "keyup", "alt"}, env);
    auto until = Clock::now() + 5s;
    for (;;) {
        const std::string after = output_of({XWININFO_EXE, "-id", id}, env);
        if (field(after, "Absolute upper-left X: ") == x - 80 && field(after, "Absolute upper-left Y: ") == y - 40)
            break;
        ASSERT_LT(Clock::now(), until) << "from " << x << "," << y << ":\n" << after;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(wait_for(molvane, 0ms), -1) << "the settings ended\n" << errors();
}

}  // namespace
