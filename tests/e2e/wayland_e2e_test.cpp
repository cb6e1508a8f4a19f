// The real molvane on a real Wayland compositor: Debian's sway on its
// headless back end with two outputs and no input devices, run as an
// ordinary user (sway refuses root), its screen read with grim and keys typed
// with wtype through its virtual keyboard.
#include <sys/socket.h>
#include <sys/un.h>

#include <functional>
#include <set>

#include "xserver.h"

namespace {

using namespace e2e;

// Runs molvane as a client of a real compositor and judges it by the pixels on the screen, its
// exit status and what it writes to standard error. SaverOnSway starts a sway for each test,
// learns the name of its socket and puts that into env, which grim, wtype and molvane then share,
// so no client can run before SetUp is through. A test starts molvane, polls screenshots until
// pixel counts match, types keys and waits for the exit. Two tests do without sway: one puts a
// mute socket in the compositor's place, the other looks at the libraries mapped by an X11 run.
struct Ppm {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    // Row by row from the top, without a bounds check: in a picture 1600 wide, at(2, 1) is
    // rgb[1602].
    uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// grim's picture as binary PPM.
bool parse_ppm(const std::string& d, Ppm* pic)
{
    std::istringstream in(d);
    std::string magic;
    int max = 0;
    // Empty output, as from a grim that failed, stops here too, so callers can treat it as "not
    // yet" and try again.
    if (!(in >> magic >> pic->width >> pic->height >> max) || magic != "P6" || max != 255) return false;
    // Exactly one byte separates the header from the pixels. Skipping whitespace in general could
    // swallow pixel bytes that happen to have the value of a space or newline.
    in.get();
    const size_t at = size_t(in.tellg()), n = size_t(pic->width) * pic->height;
    if (d.size() < at + n * 3) return false;
    pic->rgb.resize(n);
    for (size_t i = 0; i < n; i++) {
        // The cast to uint8_t comes first because char may be signed: 0xFF would widen to
        // 0xFFFFFFFF and spill over the other channels. The bytes 00 80 FF become 0x0080FF.
        auto b = [&](size_t k) { return uint32_t(uint8_t(d[at + i * 3 + k])); };
        pic->rgb[i] = b(0) << 16 | b(1) << 8 | b(2);
    }
    return true;
}

bool ball_colour(uint32_t p) { return p == 0x00FFFF || p == 0x000080; }

class SaverOnSway : public testing::Test {
protected:
    static constexpr int kOutputWidth = 800, kOutputHeight = 600;

    void SetUp() override
    {
        ASSERT_FALSE(tmp.path.empty()) << "no temporary folder";
        dir = tmp.path;
        // Others may pass through the folder to a path they know but not list it. When the test
        // runs as root, the ordinary user needs this to reach run, home and the configuration.
        ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
        run = dir + "/run";
        home = dir + "/home";
        ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((home + "/win").c_str(), 0700), 0);
        if (geteuid() == 0) {
            for (const std::string& d : {run, home, home + "/win"}) ASSERT_EQ(chown(d.c_str(), kUser, kUser), 0);
        }
        const std::string conf = dir + "/sway.conf";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before sway reads it.
        std::ofstream(conf) << "output HEADLESS-1 resolution " << kOutputWidth << "x" << kOutputHeight
                            << " position 0 0\n"
                            << "output HEADLESS-2 resolution " << kOutputWidth << "x" << kOutputHeight << " position "
                            << kOutputWidth << " 0\n";
        ASSERT_EQ(chmod(conf.c_str(), 0644), 0);
        sway = spawn(as_user({SWAY_EXE, "-c", conf}),
                     {"HOME=" + home, "XDG_RUNTIME_DIR=" + run, "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                      "WLR_LIBINPUT_NO_DEVICES=1", "WLR_HEADLESS_OUTPUTS=2", "PATH=/usr/bin:/bin"},
                     -1, dir + "/sway.log");
        // Its socket, once it listens, and both outputs at their size.
        auto until = Clock::now() + 15s;
        std::string socket;
        while (socket.empty()) {
            for (const auto& e : std::filesystem::directory_iterator(run)) {
                const std::string name = e.path().filename();
                // sway keeps a lock file beside its socket, such as wayland-1.lock next to
                // wayland-1; the test for a dot leaves it out.
                if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) socket = name;
            }
            ASSERT_EQ(wait_for(sway, 0ms), -1) << "sway ended; see " << dir << "/sway.log";
            ASSERT_LT(Clock::now(), until) << "sway did not start; see " << dir << "/sway.log";
            std::this_thread::sleep_for(100ms);
        }
        env = {"HOME=" + home, "XDG_RUNTIME_DIR=" + run, "WAYLAND_DISPLAY=" + socket, "PATH=/usr/bin:/bin"};
        add_sanitizer_options(&env);
        // grim takes all outputs in one picture, side by side: 1600 pixels wide once both are up.
        // This wait shares the 15 seconds with the one for the socket.
        Ppm pic;
        while (!screenshot(&pic) || pic.width != 2 * kOutputWidth) {
            ASSERT_LT(Clock::now(), until) << "grim sees no two outputs; see " << dir << "/sway.log";
            std::this_thread::sleep_for(100ms);
        }
    }

    void TearDown() override
    {
        // The client goes before its compositor. This also runs when SetUp failed halfway, so a
        // sway that started too slowly is still stopped.
        stop(molvane, SIGKILL);
        stop(sway, SIGTERM);
        if (!HasFailure()) {
            tmp.remove();
        } else {
            tmp.keep();
            std::fprintf(stderr, "left for a look: %s\n", dir.c_str());
        }
    }

    // sway refuses root: as root the test runs it, and every client, as an
    // ordinary user with no groups of root's.
    static constexpr uid_t kUser = 65534;
    static std::vector<std::string> as_user(std::vector<std::string> argv)
    {
        // The ids given to setpriv have to equal kUser, to whom SetUp gave the folders. setpriv
        // replaces itself with the command, so the pid from spawn is the command's own and signals
        // reach it directly.
        if (geteuid() == 0)
            argv.insert(argv.begin(), {SETPRIV_EXE, "--reuid=65534", "--regid=65534", "--clear-groups"});
        return argv;
    }

    // Returns the pid without storing it: the caller has to put it into molvane, which wait_until,
    // ends_with and TearDown use.
    pid_t start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {MOLVANE_EXE, "--windir", home + "/win"};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(as_user(argv), env, -1, dir + "/molvane.err");
    }

    bool screenshot(Ppm* pic) { return parse_ppm(output_of(as_user({GRIM_EXE, "-t", "ppm", "-"}), env), pic); }

    // wtype creates its virtual keyboard first: the pause lets the client see
    // the keyboard come before the keys do.
    void type(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {WTYPE_EXE, "-s", "300"};
        argv.insert(argv.end(), args.begin(), args.end());
        output_of(as_user(argv), env);
    }

    std::string errors() const { return file_text(dir + "/molvane.err"); }

    // Counts over the full height in columns x0 up to but not including x1, so 0 to 800 is the
    // first output and 800 to 1600 the second. The picture has to be at least x1 wide. Lambdas
    // passed as `what` cannot capture, since it is a plain function pointer.
    static size_t count(const Ppm& pic, int x0, int x1, bool (*what)(uint32_t))
    {
        size_t n = 0;
        for (int y = 0; y < pic.height; y++)
            for (int x = x0; x < x1; x++) n += what(pic.at(x, y));
        return n;
    }

    // Waits until the screen shows what `ready` looks for; the picture in *pic.
    void wait_until(const std::function<bool(const Ppm&)>& ready, Ppm* pic, const char* what)
    {
        auto until = Clock::now() + 20s;
        for (;;) {
            // The picture is judged before the process and the clock, so one that is ready passes
            // even at the deadline. A molvane that has ended fails at once instead of after 20
            // seconds.
            if (screenshot(pic) && ready(*pic)) return;
            ASSERT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended before " << what << ":\n" << errors();
            ASSERT_LT(Clock::now(), until) << "no " << what << ":\n" << errors();
            std::this_thread::sleep_for(200ms);
        }
    }

    void ends_with(int code, std::chrono::milliseconds within, const std::string& what)
    {
        const int status = wait_for(molvane, within);
        ASSERT_NE(status, -1) << what << ": molvane still runs\n" << errors();
        // The process is gone, and TearDown would otherwise send SIGKILL to a number that may
        // belong to another one by then.
        molvane = -1;
        ASSERT_TRUE(WIFEXITED(status)) << what << ": died by signal " << WTERMSIG(status) << "\n" << errors();
        EXPECT_EQ(WEXITSTATUS(status), code) << what << "\n" << errors();
    }

    TempDir tmp{"sway"};
    std::string dir, run, home;
    std::vector<std::string> env;
    pid_t sway = -1, molvane = -1;
};

TEST_F(SaverOnSway, TheGasCoversTheFirstOutputTheOtherIsBlackAndAKeyEndsIt)
{
    molvane = start({"/s"});
    Ppm pic;
    auto black = [](uint32_t p) { return p == 0; };
    wait_until(
        [&](const Ppm& p) {
            // A few balls are enough on the first output, but on the second all 800 * 600 = 480000
            // pixels have to be black in the same picture.
            return count(p, 0, kOutputWidth, ball_colour) > 500 &&
                   count(p, kOutputWidth, 2 * kOutputWidth, black) == size_t(kOutputWidth) * kOutputHeight;
        },
        &pic, "gas on the first output and black on the second");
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
    // Alt+n, then 7, then Return, with pauses of 100 ms between them. Alt is released before the
    // digit, which would otherwise arrive as Alt+7.
    type({"-M", "alt", "n", "-m", "alt", "-s", "100", "7", "-s", "100", "-k", "Return"});
    ends_with(0, 5000ms, "after OK");
    const std::string ini = file_text(home + "/win/control.ini");
    EXPECT_NE(ini.find("NumberOfBalls=7"), std::string::npos) << ini;
}

TEST_F(SaverOnSway, AProtectedSaverAsksForItsPasswordAndSaysOnceThatItLocksNothing)
{
    std::ofstream(home + "/win/control.ini") << "[ScreenSaver.Molvane]\nPWProtected=1\n";
    if (geteuid() == 0) {
        // Written by root, the file would stay root's, while molvane runs as the ordinary user.
        ASSERT_EQ(chown((home + "/win/control.ini").c_str(), kUser, kUser), 0);
    }
    molvane = start({"/s"});
    Ppm pic;
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, ball_colour) > 500; }, &pic, "gas");
    type({"a"});
    auto grey = [](uint32_t p) { return p == 0xC0C0C0; };
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, grey) > 10000; }, &pic, "password prompt");
    const std::string said = errors();
    size_t times = 0;
    for (size_t at = said.find("does not lock the session"); at != std::string::npos;
         at = said.find("does not lock the session", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << said;
    EXPECT_NE(said.find("swaylock"), std::string::npos) << said;
    kill(molvane, SIGTERM);
    ends_with(0, kPromptly, "on SIGTERM");
}

// A socket that takes the connection and never answers: no window within 2
// seconds, which the saver says, with status 2, and no hang.
TEST(Wayland, ACompositorThatDoesNotAnswerMeansStatusTwoWithin2Seconds)
{
    TempDir tmp("mute");
    ASSERT_FALSE(tmp.path.empty()) << "no temporary folder";
    const std::string dir = tmp.path;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/wayland-mute", dir.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections into the backlog without an accept, so molvane's connect
    // succeeds and then no answer comes.
    ASSERT_EQ(listen(fd, 1), 0);
    std::vector<std::string> env = {"HOME=" + dir, "XDG_RUNTIME_DIR=" + dir, "WAYLAND_DISPLAY=wayland-mute",
                                    "PATH=/usr/bin:/bin"};
    add_sanitizer_options(&env);
    for (const char* missing : {"wayland-mute", "wayland-none"}) {
        std::vector<std::string> e = env;
        // Replaces the third entry, so WAYLAND_DISPLAY has to keep its place in the list above.
        // The second name has no socket behind it and tests the refused connection.
        e[2] = std::string("WAYLAND_DISPLAY=") + missing;
        const auto began = Clock::now();
        const pid_t p = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, e, -1, dir + "/err");
        const int status = wait_for(p, 10000ms);
        ASSERT_NE(status, -1) << missing << ": still runs";
        ASSERT_TRUE(WIFEXITED(status)) << missing;
        EXPECT_EQ(WEXITSTATUS(status), 2) << missing;
        // Leaves 2 seconds beyond the saver's own limit for starting and ending; the longer wait
        // above tells a slow exit from a hang.
        EXPECT_LT(Clock::now() - began, 4s) << missing;
        const std::string said = file_text(dir + "/err");
        EXPECT_NE(said.find(std::string(missing) == "wayland-mute" ? "within 2 seconds" : "cannot connect"),
                  std::string::npos)
            << missing << ": " << said;
    }
    close(fd);
}

// The Wayland libraries are loaded by the Wayland front end alone: a run on
// X11 maps none but what the executable's own link brings.
TEST_F(SaverOnX, AnX11RunMapsNoWaylandLibraryOfItsOwn)
{
    // Cuts each name off before ".so", so libwayland-client.so.0 counts as libwayland-client and
    // the names from ldd and from the process's map compare equal whatever version follows. The
    // set folds the several mappings of one library into one.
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
    // The map is read once the window is up, when the front end has been chosen and its libraries
    // are loaded.
    ASSERT_NO_FATAL_FAILURE(wait_shown());
    for (const std::string& lib : wayland_libraries(file_text("/proc/" + std::to_string(molvane) + "/maps")))
        EXPECT_TRUE(linked.count(lib)) << lib << " mapped on X11 without the executable's link asking for it";
}

}  // namespace
