// SIGTERM, SIGINT and SIGHUP end the real molvane at once with status 0,
// whatever it shows: the saver, the settings with the change-password dialog
// over them, a recording (which then leaves no file behind).
#include <dirent.h>

#include "tests/rows.h"
#include "xserver.h"

namespace {

using namespace e2e;

// Brings the program into one of three states, sends it a signal and checks that it exits by
// itself with status 0. The fixture's helper does the sending, waiting and checking, so a test
// first has to get the program where it wants it: a window up, a second dialog open. The recording
// test goes through the same steps by hand, because its proof is an empty folder and not a closed
// window.
class Signals : public SaverOnX {
protected:
    // Sends sig and expects a clean exit with 0 within kPromptly.
    void ends_on(int sig, const std::string& what)
    {
        kill(molvane, sig);
        int status = wait_for(molvane, kPromptly);
        ASSERT_NE(status, -1) << what << ": still runs after signal " << sig << "\n" << errors();
        molvane = -1;
        // A process killed by a signal's default action is not WIFEXITED, so passing here means
        // that molvane caught the signal and exited itself.
        ASSERT_TRUE(WIFEXITED(status)) << what << ": died by signal " << WTERMSIG(status) << "\n" << errors();
        EXPECT_EQ(WEXITSTATUS(status), 0) << what << "\n" << errors();
        EXPECT_FALSE(window_shown()) << what << ": a window is left";
    }
};

TEST_F(Signals, EachEndsTheSaverAtOnceWithZero)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
        wait_shown();
        ends_on(sig, "the saver");
    }
}

TEST_F(Signals, SigtermEndsTheSettingsWithTheChangePasswordDialogOpen)
{
    mkdir((dir + "/win").c_str(), 0700);
    // The same text is compared after the signal, so a rewrite that changes a single byte fails
    // the test.
    std::ofstream(dir + "/win/control.ini") << "[ScreenSaver.Molvane]\nPWProtected=1\n";
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/c"}, env, -1, dir + "/molvane.err");
    wait_shown();
    output_of({XDOTOOL_EXE, "mousemove", "512", "384"}, env);
    Picture settings, both;
    ASSERT_TRUE(screenshot(&settings));
    for (const char* k : {"alt+s", "Return"}) {
        output_of({XDOTOOL_EXE, "key", k}, env);
        std::this_thread::sleep_for(250ms);
    }
    output_of({XDOTOOL_EXE, "type", "abc"}, env);
    std::this_thread::sleep_for(300ms);
    // The second dialog stands over the first.
    ASSERT_TRUE(screenshot(&both));
    size_t changed = 0;
    // More than 5000 changed pixels, over a 70x70 square (4900), is taken for a dialog.
    for (size_t i = 0; i < both.rgb.size() && i < settings.rgb.size(); i++) changed += both.rgb[i] != settings.rgb[i];
    ASSERT_GT(changed, 5000u) << "the change-password dialog did not open";
    ends_on(SIGTERM, "the change-password dialog");
    EXPECT_EQ(file_text(dir + "/win/control.ini"), "[ScreenSaver.Molvane]\nPWProtected=1\n")
        << "the dialog wrote something";
}

TEST_F(Signals, AnInterruptedRecordingLeavesNoFile)
{
    mkdir((dir + "/rec").c_str(), 0700);
    molvane =
        spawn({MOLVANE_EXE, "--windir", dir + "/win", "--record", dir + "/rec/saver.gif", "--seconds", "3000", "/s"},
              env, -1, dir + "/molvane.err");
    // A folder that cannot be opened gives the same empty list as an empty one.
    auto names = [&] {
        std::vector<std::string> out;
        if (DIR* d = opendir((dir + "/rec").c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    };
    auto until = Clock::now() + 10s;
    while (names().empty() && Clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(names().empty()) << "the recording did not start:\n" << errors();
    std::this_thread::sleep_for(200ms);
    // A wait of 0ms merely polls, and -1 means still running.
    ASSERT_EQ(wait_for(molvane, 0ms), -1) << "the recording ended by itself";
    kill(molvane, SIGTERM);
    int status = wait_for(molvane, kPromptly);
    ASSERT_NE(status, -1) << "still records after SIGTERM";
    molvane = -1;
    ASSERT_TRUE(WIFEXITED(status)) << errors();
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
    // The message is built on failure alone, so names()[0] is not reached with an empty list.
    EXPECT_TRUE(names().empty()) << names()[0];
}

// Whatever the display server does: with it stopped (SIGSTOP), so that
// nothing the saver asks of it is answered, each signal still ends the saver
// within a second, with 0; once the server goes on, no window of it is left.
struct Stopped {
    const char* name;
    int sig;
};
const Stopped kStopped[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
using WithTheServerStopped = Rows<Signals, Stopped>;
TEST_P(WithTheServerStopped, EachSignalEndsTheSaverPromptly)
{
    const Stopped& c = GetParam();
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(xvfb, SIGSTOP), 0);
    // The server goes on whatever the test finds, before anything else asks it.
    struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{xvfb};
    std::this_thread::sleep_for(300ms);  // the saver's requests pile up unanswered
    kill(molvane, c.sig);
    const int status = wait_for(molvane, kPromptly);
    kill(xvfb, SIGCONT);
    ASSERT_NE(status, -1) << "still runs after " << c.name << " with the server stopped\n" << errors();
    molvane = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "died by signal " << WTERMSIG(status) << "\n" << errors();
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
    auto until = Clock::now() + 5s;
    while (window_shown() && Clock::now() < until) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(window_shown()) << "a window is left";
}
INSTANTIATE_TEST_SUITE_P(, WithTheServerStopped, testing::ValuesIn(kStopped), row_name);

// The server goes while the saver, asked to end, waits for it: the lost
// connection is no failure of a run that was ending anyway, so the status
// stays the signal's 0.
TEST_F(Signals, AServerThatGoesWhileTheSaverEndsLeavesStatusZero)
{
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
    wait_shown();
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(xvfb, SIGSTOP), 0);
    std::this_thread::sleep_for(300ms);  // the saver's requests pile up unanswered
    kill(molvane, SIGTERM);
    std::this_thread::sleep_for(50ms);  // on its way out, waiting for the server
    kill(xvfb, SIGKILL);
    wait_for(xvfb, 5000ms);
    xvfb = -1;
    const int status = wait_for(molvane, kPromptly);
    ASSERT_NE(status, -1) << "still runs after its server went\n" << errors();
    molvane = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "died by signal " << WTERMSIG(status) << "\n" << errors();
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
}

}  // namespace
