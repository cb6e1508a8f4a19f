// The real molvane on a real Wayland compositor (sway.h).
#include <sys/socket.h>
#include <sys/un.h>

#include <set>

#include "sway.h"
#include "tests/rows.h"

namespace {

using namespace e2e;

// The wait needs a strict picture: over 500 ball-coloured pixels on the left 800 columns and all
// 480000 pixels (800 by 600) of the right ones black. One stray pixel on the second output keeps
// it polling until its deadline fails the test.
TEST_F(SaverOnSway, TheGasCoversTheFirstOutputTheOtherIsBlackAndAKeyEndsIt)
{
    molvane = start({"/s"});
    Ppm pic;
    auto black = [](uint32_t p) { return p == 0; };
    wait_until(
        [&](const Ppm& p) {
            return count(p, 0, kOutputWidth, ball_colour) > 500 &&
                   count(p, kOutputWidth, 2 * kOutputWidth, black) == size_t(kOutputWidth) * kOutputHeight;
        },
        &pic, "gas on the first output and black on the second");
    // pic still holds the picture that ended the wait. Black must fill more than half of the first
    // output, that is over 240000 of its 480000 pixels, so a screen flooded with ball colours
    // fails.
    EXPECT_GT(count(pic, 0, kOutputWidth, black) * 2, size_t(kOutputWidth) * kOutputHeight) << "not mostly black";
    EXPECT_EQ(count(pic, kOutputWidth, 2 * kOutputWidth, ball_colour), 0u);
    type({"a"});
    ends_with(0, 5000ms, "after a key");
}

TEST_F(SaverOnSway, TheSettingsShowAndSave)
{
    molvane = start({"/c"});
    Ppm pic;
    // The dialog's face grey, in its window on the first output.
    auto grey = [](uint32_t p) { return p == 0xC0C0C0; };
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, grey) > 20000; }, &pic, "settings dialog");
    // Alt+N goes to the number of balls, 7 is typed there, and Return stands for OK. The -s pauses
    // of 100 ms give the dialog time to act on one key before the next.
    type({"-M", "alt", "n", "-m", "alt", "-s", "100", "7", "-s", "100", "-k", "Return"});
    ends_with(0, 5000ms, "after OK");
    // The file is read only after the program has ended with status 0, so the saving is over by
    // then.
    const std::string ini = file_text(home + "/win/control.ini");
    EXPECT_NE(ini.find("NumberOfBalls=7"), std::string::npos) << ini;
}

TEST_F(SaverOnSway, AProtectedSaverAsksForItsPasswordAndSaysOnceThatItLocksNothing)
{
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // saver starts and reads the file. As root, the file is then given to the user the saver runs
    // as.
    std::ofstream(home + "/win/control.ini") << "[ScreenSaver.Molvane]\nPWProtected=1\n";
    if (geteuid() == 0) {
        ASSERT_EQ(chown((home + "/win/control.ini").c_str(), kUser, kUser), 0);
    }
    molvane = start({"/s"});
    Ppm pic;
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, ball_colour) > 500; }, &pic, "gas");
    type({"a"});
    auto grey = [](uint32_t p) { return p == 0xC0C0C0; };
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, grey) > 10000; }, &pic, "password prompt");
    // Taken once the prompt is up, so it holds what the saver said both at its start and on the
    // key.
    const std::string said = errors();
    size_t times = 0;
    // Each search starts one past the last hit, so a second warning further on makes times 2 and
    // fails the test.
    for (size_t at = said.find("does not lock the session"); at != std::string::npos;
         at = said.find("does not lock the session", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << said;
    EXPECT_NE(said.find("offers no session lock"), std::string::npos) << said;
    EXPECT_NE(said.find("keeps every key"), std::string::npos) << said;
    EXPECT_NE(said.find("swaylock"), std::string::npos) << said;
    // ends_with accepts a normal exit only, so the saver has to catch SIGTERM and leave with
    // status 0; dying of the signal fails.
    kill(molvane, SIGTERM);
    ends_with(0, kPromptly, "on SIGTERM");
}

// sway's own commands and another client's windows, against a protected
// saver on Debian 12's sway (the layer shell and the input inhibitor): both
// outputs stay covered, and the keys stay with the saver.
TEST_F(SaverOnSway, AProtectedSaverStaysOverEveryWindowAndKeepsTheKeys)
{
    std::ofstream(home + "/win/control.ini") << "[ScreenSaver.Molvane]\nPWProtected=1\nNumberOfBalls=20\n";
    if (geteuid() == 0) {
        ASSERT_EQ(chown((home + "/win/control.ini").c_str(), kUser, kUser), 0);
    }
    molvane = start({"/s"});
    Ppm pic;
    auto black = [](uint32_t p) { return p == 0; };
    auto grey = [](uint32_t p) { return p == 0xC0C0C0; };
    // The grey is counted over both outputs and must be absent: a single pixel of the settings
    // window showing through, on either one, counts as uncovered.
    auto covered = [&](const Ppm& p) {
        return count(p, 0, kOutputWidth, ball_colour) > 200 && count(p, 0, p.width, grey) == 0 &&
               count(p, kOutputWidth, 2 * kOutputWidth, black) == size_t(kOutputWidth) * kOutputHeight;
    };
    wait_until(covered, &pic, "gas on the first output and black on the second");
    // env has no SWAYSOCK, which swaymsg needs to find this sway. The copy keeps it out of the
    // environment of the saver and the other client.
    std::vector<std::string> with_ipc = env;
    with_ipc.push_back("SWAYSOCK=" + ipc_socket());
    auto swaymsg = [&](const std::string& command) { return output_of(as_user({SWAYMSG_EXE, command}), with_ipc); };

    // Another client's window, focused, then full screen, and the saver's
    // title sent to the scratchpad.
    const pid_t other = spawn(as_user({MOLVANE_EXE, "--windir", home + "/win", "/c"}), env, -1, dir + "/c.err");
    // A fixed pause, since a window that opens beneath the saver cannot be waited for in a
    // screenshot.
    std::this_thread::sleep_for(1500ms);
    swaymsg("[app_id=molvane] focus");
    swaymsg("[app_id=molvane] fullscreen enable");
    swaymsg("[title=\"^Molvane$\"] move scratchpad");
    std::this_thread::sleep_for(1000ms);
    // Proof that there was a window to cover: without it the shots below would pass even if the
    // other client had never opened one.
    const std::string tree = output_of(as_user({SWAYMSG_EXE, "-t", "get_tree"}), with_ipc);
    EXPECT_NE(tree.find("\"app_id\": \"molvane\""), std::string::npos) << "no other window:\n" << tree;
    for (int shot = 0; shot < 3; shot++) {
        ASSERT_TRUE(screenshot(&pic));
        EXPECT_TRUE(covered(pic)) << "uncovered, shot " << shot << ":\n" << errors();
        std::this_thread::sleep_for(300ms);
    }
    // The settings window would end on Escape; the saver asks for its
    // password.
    type({"-k", "Escape"});
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, grey) > 10000; }, &pic, "password prompt");
    // -1 means still running: had the Escape reached the settings window, it would have ended.
    EXPECT_EQ(wait_for(other, 0ms), -1) << "the other window took the key";
    // The control.ini above sets no password, so Return on the empty prompt is enough to end the
    // saver.
    type({"-k", "Return"});
    ends_with(0, 10000ms, "after the password");
    stop(other, SIGKILL);
}

// A saver started the moment sway listens is full screen from the start:
// its balls reach the edges of the first output, beyond the middle 640 by
// 480 of a window of the default size.
class SaverAsSwayStarts : public SaverOnSway {
protected:
    // The arguments must be in place before the base SetUp, which starts molvane between finding
    // sway's socket and waiting for the outputs.
    void SetUp() override
    {
        start_when_listening = {"/s"};
        SaverOnSway::SetUp();
    }
};

TEST_F(SaverAsSwayStarts, IsFullScreenFromTheStart)
{
    // The margins around a centred 640 by 480 window: (800 - 640) / 2 = 80 columns and (600 - 480)
    // / 2 = 60 rows. So x = 79 and x = 720 lie in the edge band, x = 80 and x = 719 do not.
    const int band_x = (kOutputWidth - 640) / 2, band_y = (kOutputHeight - 480) / 2;
    auto at_edge = [&](const Ppm& p) {
        size_t n = 0;
        for (int y = 0; y < kOutputHeight; y++)
            for (int x = 0; x < kOutputWidth; x++)
                if (x < band_x || x >= kOutputWidth - band_x || y < band_y || y >= kOutputHeight - band_y)
                    n += ball_colour(p.at(x, y));
        return n > 0;
    };
    auto black = [](uint32_t p) { return p == 0; };
    Ppm pic;
    wait_until(
        [&](const Ppm& p) {
            return at_edge(p) &&
                   count(p, kOutputWidth, 2 * kOutputWidth, black) == size_t(kOutputWidth) * kOutputHeight;
        },
        &pic, "balls at the first output's edges and black on the second");
}

// A socket that takes the connection and never answers: no window within 2
// seconds, which the saver says, with status 2, and no hang.
struct Compositor {
    const char* name;
    const char* socket;  // WAYLAND_DISPLAY
    const char* says;
};
const Compositor kCompositors[] = {
    {"one that does not answer", "wayland-mute", "within 2 seconds"},
    {"none at all", "wayland-none", "cannot connect"},
};
struct NoFixture : testing::Test {};
using WaylandMissing = Rows<NoFixture, Compositor>;

// The environment names no DISPLAY, which would win over WAYLAND_DISPLAY, so the saver has only
// the Wayland socket to try.
TEST_P(WaylandMissing, CompositorMeansStatusTwoWithin2Seconds)
{
    const Compositor& c = GetParam();
    TempDir tmp("mute");
    ASSERT_FALSE(tmp.path.empty()) << "no temporary folder";
    const std::string dir = tmp.path;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/wayland-mute", dir.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing ever calls accept: the kernel completes the connection from the backlog, and the
    // client's requests go unanswered. The wayland-none row finds no such file and fails at
    // connecting.
    ASSERT_EQ(listen(fd, 1), 0);
    std::vector<std::string> env = {"HOME=" + dir, "XDG_RUNTIME_DIR=" + dir, std::string("WAYLAND_DISPLAY=") + c.socket,
                                    "PATH=/usr/bin:/bin"};
    add_sanitizer_options(&env);
    const auto began = Clock::now();
    const pid_t p = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/err");
    const int status = wait_for(p, 10000ms);
    // Closed only after the wait; closing sooner would hang up on the saver, which is a different
    // case from silence.
    close(fd);
    ASSERT_NE(status, -1) << "still runs";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // Two seconds for the saver's own limit and two for starting and ending. The 10 s wait above
    // is longer, so a slow exit is told apart from a hang.
    EXPECT_LT(Clock::now() - began, 4s);
    const std::string said = file_text(dir + "/err");
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
}
INSTANTIATE_TEST_SUITE_P(, WaylandMissing, testing::ValuesIn(kCompositors), row_name);

// The Wayland libraries are loaded by the Wayland front end alone: a run on
// X11 maps none but what the executable's own link brings.
TEST_F(SaverOnX, AnX11RunMapsNoWaylandLibraryOfItsOwn)
{
    // Names are cut before ".so", so that libwayland-client.so.0 from ldd and a longer version
    // suffix in the process's maps both give libwayland-client. The set folds a library's several
    // mappings into one.
    auto wayland_libraries = [](const std::string& text) {
        std::set<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            for (const char* name : {"libwayland-", "libxkbcommon"})
                if (size_t at = line.find(name); at != std::string::npos)
                    out.insert(line.substr(at, line.find(".so", at) - at));
        return out;
    };
    const std::set<std::string> linked = wayland_libraries(output_of({"/usr/bin/ldd", MOLVANE_EXE}, env));
    molvane = spawn(
        {MOLVANE_EXE, "--windir", dir + "/win", "--window", "/s"},
        [&] {
            std::vector<std::string> e = env;
            e.push_back("WAYLAND_DISPLAY=wayland-none");  // named, but DISPLAY wins
            return e;
        }(),
        -1, dir + "/molvane.err");
    // The maps are read only once the window is up, when the front end has been chosen and loaded.
    // The wrapper ends the test if the wait fails, as an ASSERT inside wait_shown leaves only that
    // function.
    ASSERT_NO_FATAL_FAILURE(wait_shown());
    for (const std::string& lib : wayland_libraries(file_text("/proc/" + std::to_string(molvane) + "/maps")))
        EXPECT_TRUE(linked.count(lib)) << lib << " mapped on X11 without the executable's link asking for it";
}

}  // namespace
