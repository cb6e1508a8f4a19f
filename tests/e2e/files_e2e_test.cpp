// control.ini as the real program meets it on a display, with and without a
// window manager: a FIFO does not hold up the start, and a write that fails
// keeps the settings open with the reason in a box.
#include "xserver.h"

namespace {

using namespace e2e;

// The bool parameter says whether openbox runs, so each test here runs once bare and once under
// the window manager.
class FilesOnX : public SaverOnX, public testing::WithParamInterface<bool> {
protected:
    std::string ini() const { return dir + "/win/control.ini"; }
    // control.ini has to be in place before this call. A fatal failure or skip in a helper only
    // leaves that helper, so callers check for both before going on.
    void start(const char* mode)
    {
        if (GetParam()) start_openbox();
        molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", mode}, env, -1, dir + "/molvane.err");
        wait_shown();
    }
    // Counts lines rather than occurrences: a line that holds the text twice adds one.
    int lines_with(const std::string& what) const
    {
        std::istringstream in(errors());
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos;
        return n;
    }
    // Red of the stop sign in a message box, anywhere on the screen.
    size_t red()
    {
        Picture pic;
        // A failed screenshot counts as no red, so a polling caller just tries again.
        if (!screenshot(&pic)) return 0;
        size_t n = 0;
        for (uint32_t p : pic.rgb) n += p == 0xFF0000;
        return n;
    }
};

TEST_P(FilesOnX, AFifoAsControlIniDoesNotHoldUpTheSaver)
{
    ASSERT_EQ(mkfifo(ini().c_str(), 0600), 0);
    start("/s");
    if (IsSkipped() || HasFatalFailure()) return;
    // Two points 200 pixels apart on each axis: wherever the pointer stood at first, at least one
    // of the moves is real.
    output_of({XDOTOOL_EXE, "mousemove", "100", "100"}, env);
    std::this_thread::sleep_for(200ms);
    output_of({XDOTOOL_EXE, "mousemove", "300", "300"}, env);
    int status = wait_for(molvane, 10000ms);
    ASSERT_NE(status, -1) << "the saver did not end:\n" << errors();
    molvane = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors();
    EXPECT_EQ(lines_with("molvane: cannot read " + ini() + ": it is not a regular file"), 1) << errors();
    struct stat st;
    // lstat looks without opening, since opening a FIFO to read would block without a writer.
    ASSERT_EQ(lstat(ini().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_P(FilesOnX, AReadOnlyControlIniKeepsTheSettingsOpenWithTheReason)
{
    std::ofstream(ini()) << "[ScreenSaver.Molvane]\nNumberOfBalls=20\n";
    // Mode bits do not stop root from writing, so in a run as root the refusal must come from
    // molvane itself.
    ASSERT_EQ(chmod(ini().c_str(), 0444), 0);
    const std::string before = file_text(ini());
    start("/c");
    if (IsSkipped() || HasFatalFailure()) return;
    output_of({XDOTOOL_EXE, "mousemove", "512", "384"}, env);
    // Red already on screen is the baseline: with 30 such pixels before, the box must bring the
    // count above 80.
    const size_t red_before = red();
    keys({"alt+n", "type:7", "Return"});
    auto until = Clock::now() + 10s;
    while (red() <= red_before + 50 && Clock::now() < until) std::this_thread::sleep_for(200ms);
    EXPECT_GT(red(), red_before + 50) << "no box with a stop sign";
    keys({"Return"});
    // Here -1 is the wanted result: still running after half a second.
    EXPECT_EQ(wait_for(molvane, 500ms), -1) << "the settings closed after a failed write:\n" << errors();
    keys({"Escape"});
    ASSERT_NE(wait_for(molvane, 10000ms), -1) << "Escape did not close the settings:\n" << errors();
    molvane = -1;
    EXPECT_EQ(file_text(ini()), before);
    EXPECT_EQ(lines_with("molvane: cannot write " + ini() + ": the file is read-only"), 1) << errors();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FilesOnX, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "bare"; });

}  // namespace
