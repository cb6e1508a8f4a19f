// The settings as a dialog of the desktop, and input at a scale: the
// pointer's place in the window, divided by the scale, is the place on the
// dialog. The settings dialog and its Cancel button are found where the
// headless host lays them out; the button is clicked at twice that.
#include "settings_layout.h"
#include "tests/rows.h"
#include "xserver.h"

namespace {

using namespace e2e;

class ScaledInputOnX : public SaverOnX {
protected:
    ScaledInputOnX() { server_args = {"-screen", "0", "1600x1200x24"}; }

    // The program's window as xwininfo describes it, and the number after
    // one of its labels (-1 if the label is not there).
    std::string window_info() { return output_of({XWININFO_EXE, "-name", "Molvane"}, env); }
    static int field(const std::string& info, const char* label)
    {
        const size_t at = info.find(label);
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + std::strlen(label)));
    }
    int width() { return field(window_info(), "Width: "); }
};

// The settings dialog's rectangle on a 640x480 screen, and the middle of its
// Cancel button from the dialog's corner.
bool settings_layout(const std::string& windir, RECT* dialog, int* x, int* y)
{
    RECT rc{};
    lay_out_settings(windir, dialog, &rc);
    *x = (rc.left + rc.right) / 2 - dialog->left;
    *y = (rc.top + rc.bottom) / 2 - dialog->top;
    return rc.right > rc.left && dialog->right > dialog->left;
}

TEST_F(ScaledInputOnX, AClickOnTheBlockOfAButtonPressesIt)
{
    int bx = 0, by = 0;
    RECT dialog{};
    ASSERT_TRUE(settings_layout(dir + "/win", &dialog, &bx, &by));
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "--scale", "2", "/c"}, env, -1, dir + "/molvane.err");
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

// The settings are a dialog of the desktop: a window the size of the dialog
// at the scale (auto: 1 on this 1600-pixel monitor), in the middle of the
// monitor, with the program's icon, as a dialog.
struct SettingsScale {
    const char* name;
    int scale;
};
const SettingsScale kSettingsScales[] = {{"scale 1", 1}, {"scale 2", 2}};
using ScaledSettings = Rows<ScaledInputOnX, SettingsScale>;

TEST_P(ScaledSettings, AreAWindowTheSizeOfTheDialog)
{
    const int scale = GetParam().scale;
    int bx = 0, by = 0;
    RECT dialog{};
    ASSERT_TRUE(settings_layout(dir + "/win", &dialog, &bx, &by));
    const int w = dialog.right - dialog.left, h = dialog.bottom - dialog.top;
    std::vector<std::string> args = {MOLVANE_EXE, "--windir", dir + "/win", "/c"};
    if (scale == 2) args.insert(args.begin() + 3, {"--scale", "2"});
    molvane = spawn(args, env, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;
    const std::string info = window_info();
    EXPECT_EQ(field(info, "Width: "), w * scale) << "scale " << scale;
    EXPECT_EQ(field(info, "Height: "), h * scale) << "scale " << scale;
    EXPECT_EQ(field(info, "Absolute upper-left X: "), (1600 - w * scale) / 2) << "scale " << scale;
    EXPECT_EQ(field(info, "Absolute upper-left Y: "), (1200 - h * scale) / 2) << "scale " << scale;
    const std::string props =
        output_of({XPROP_EXE, "-name", "Molvane", "_NET_WM_WINDOW_TYPE", "_NET_WM_ICON", "WM_CLASS"}, env);
    EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << props;
    EXPECT_NE(props.find("Icon (32 x 32)"), std::string::npos) << props;
    EXPECT_NE(props.find("\"molvane\", \"molvane\""), std::string::npos) << props;
    stop(molvane, SIGTERM);
    molvane = -1;
}
INSTANTIATE_TEST_SUITE_P(, ScaledSettings, testing::ValuesIn(kSettingsScales), row_name);

// A message box that reaches beyond the settings grows their window for it,
// and nothing of the desktop's colour shows around the two; the window
// shrinks back when the box closes.
TEST_F(ScaledInputOnX, AMessageBoxBeyondTheSettingsGrowsTheWindowWithoutTheDesktop)
{
    int bx = 0, by = 0;
    RECT dialog{};
    ASSERT_TRUE(settings_layout(dir + "/win", &dialog, &bx, &by));
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/c"}, env, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;
    EXPECT_EQ(width(), dialog.right - dialog.left);
    keys({"alt+p", "F1"});  // the help box, which stands out to the right
    auto until = Clock::now() + 10s;
    while (width() == dialog.right - dialog.left && Clock::now() < until) std::this_thread::sleep_for(100ms);
    EXPECT_GT(width(), dialog.right - dialog.left) << "the window did not grow for the box";
    Picture pic;
    ASSERT_TRUE(screenshot(&pic));
    size_t desktop = 0;
    for (uint32_t p : pic.rgb) desktop += p == 0x008080;
    EXPECT_EQ(desktop, 0u) << "the desktop's colour shows";
    keys({"Return"});
    until = Clock::now() + 10s;
    while (width() != dialog.right - dialog.left && Clock::now() < until) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(width(), dialog.right - dialog.left) << "the window did not shrink back";
}

// On a 4K monitor the settings come out at twice the size, readable.
class FourKOnX : public ScaledInputOnX {
protected:
    FourKOnX() { server_args = {"-screen", "0", "3840x2160x24"}; }
};

TEST_F(FourKOnX, TheSettingsAreScaledToBeReadable)
{
    int bx = 0, by = 0;
    RECT dialog{};
    ASSERT_TRUE(settings_layout(dir + "/win", &dialog, &bx, &by));
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/c"}, env, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;
    const std::string info = window_info();
    EXPECT_EQ(field(info, "Width: "), 2 * (dialog.right - dialog.left)) << info;
}

}  // namespace
