// The real molvane on a real X server (Xvfb): the saver covers the screen
// with balls on black and ends when the mouse moves.
//
// This is the one place where tests wait for real time: the program runs in
// its own process on the server's clock. The waits are generous deadlines for
// something to happen, never measurements.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ---- processes ----------------------------------------------------------------

// Starts argv with the environment env; stdout to out_fd (or /dev/null),
// stderr to the file err_path (or /dev/null).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd = -1,
            const std::string& err_path = "", int keep_fd = -1)
{
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out_fd >= 0 ? out_fd : null, 1);
        int err = err_path.empty() ? null : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err >= 0 ? err : null, 2);
        for (int fd = 3; fd < 256; fd++)
            if (fd != keep_fd)
                close(fd);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Waits up to timeout for pid to end; its wait status, or -1 while it runs.
int wait_for(pid_t pid, std::chrono::milliseconds timeout)
{
    auto until = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        if (Clock::now() >= until)
            return -1;
        std::this_thread::sleep_for(20ms);
    }
}

void stop(pid_t pid, int sig)
{
    if (pid > 0 && wait_for(pid, 0ms) == -1) {
        kill(pid, sig);
        wait_for(pid, 5000ms);
    }
}

// Runs argv to its end and returns what it printed (at most a few seconds).
std::string output_of(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = spawn(argv, env, fds[1]);
    close(fds[1]);
    std::string out;
    char buf[65536];
    auto until = Clock::now() + 10s;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, size_t(n));
        } else if (Clock::now() >= until) {
            break;
        }
    }
    close(fds[0]);
    stop(pid, SIGKILL);
    return out;
}

// ---- the X server's picture (xwd's dump format) ---------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB
};

uint32_t be32(const std::string& d, size_t at)
{
    auto b = [&](size_t i) { return uint32_t(uint8_t(d[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The value of pixel under mask, scaled to 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = __builtin_ctz(mask);
    uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

bool parse_xwd(const std::string& d, Picture* pic)
{
    if (d.size() < 100)
        return false;
    uint32_t header_size = be32(d, 0), version = be32(d, 4), format = be32(d, 8);
    uint32_t width = be32(d, 16), height = be32(d, 20), byte_order = be32(d, 28);
    uint32_t bpp = be32(d, 44), bytes_per_line = be32(d, 48);
    uint32_t red = be32(d, 56), green = be32(d, 60), blue = be32(d, 64), ncolors = be32(d, 76);
    if (version != 7 || format != 2 || bpp != 32)  // ZPixmap with 32-bit pixels: what a 24-bit Xvfb gives
        return false;
    size_t data = size_t(header_size) + size_t(ncolors) * 12;
    if (d.size() < data + size_t(bytes_per_line) * height)
        return false;
    pic->width = int(width);
    pic->height = int(height);
    pic->rgb.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++) {
            size_t at = data + size_t(y) * bytes_per_line + size_t(x) * 4;
            auto b = [&](size_t i) { return uint32_t(uint8_t(d[at + i])); };
            uint32_t p = byte_order == 0 ? (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0))
                                         : (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
            pic->rgb[size_t(y) * width + x] = channel(p, red) << 16 | channel(p, green) << 8 | channel(p, blue);
        }
    return true;
}

// ---- the fixture --------------------------------------------------------------------

class SaverOnX : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/molvane-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(mkdir((dir + "/run").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/win").c_str(), 0700), 0);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = spawn({XVFB_EXE, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                      "tcp", "-noreset"},
                     {"PATH=/usr/bin:/bin"}, -1, dir + "/xvfb.log", fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start; see " << dir << "/xvfb.log";
        display = ":" + number;

        // The program sees this display only, keeps its files here, and finds
        // no other instance's lock.
        env = {"DISPLAY=" + display, "HOME=" + dir, "XDG_RUNTIME_DIR=" + dir + "/run", "SDL_VIDEODRIVER=x11",
               "PATH=/usr/bin:/bin"};
        for (char** e = environ; *e; e++)
            if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0 || std::strncmp(*e, "LSAN_OPTIONS=", 13) == 0 ||
                std::strncmp(*e, "UBSAN_OPTIONS=", 14) == 0)
                env.push_back(*e);
    }

    void TearDown() override
    {
        stop(molvane, SIGKILL);
        stop(xvfb, SIGTERM);
        if (!HasFailure())
            std::system(("rm -rf '" + dir + "'").c_str());
        else
            std::fprintf(stderr, "left for a look: %s\n", dir.c_str());
    }

    bool window_shown()
    {
        return !output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", "^Molvane$"}, env).empty();
    }

    bool screenshot(Picture* pic) { return parse_xwd(output_of({XWD_EXE, "-root", "-silent"}, env), pic); }

    std::string errors() const
    {
        std::ifstream f(dir + "/molvane.err");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::string dir, display;
    std::vector<std::string> env;
    pid_t xvfb = -1, molvane = -1;
};

TEST_F(SaverOnX, ShowsBallsOnBlackAndEndsWhenTheMouseMoves)
{
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");

    auto until = Clock::now() + 20s;
    while (!window_shown()) {
        ASSERT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended before showing a window:\n" << errors();
        ASSERT_LT(Clock::now(), until) << "no window appeared:\n" << errors();
        std::this_thread::sleep_for(100ms);
    }

    // The animation needs a moment to draw its first balls.
    Picture pic;
    size_t black = 0, cyan = 0, dark_blue = 0;
    until = Clock::now() + 20s;
    for (;;) {
        ASSERT_TRUE(screenshot(&pic)) << "cannot read the screen";
        black = cyan = dark_blue = 0;
        for (uint32_t p : pic.rgb) {
            black += p == 0x000000;
            cyan += p == 0x00FFFF;
            dark_blue += p == 0x000080;
        }
        if ((cyan && dark_blue && black * 2 > pic.rgb.size()) || Clock::now() >= until)
            break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(pic.width, 1024);
    EXPECT_EQ(pic.height, 768);
    EXPECT_GT(black * 2, pic.rgb.size()) << "the screen is not mostly black";
    EXPECT_GT(cyan, 0u) << "no cyan of the balls";
    EXPECT_GT(dark_blue, 0u) << "no dark blue of the balls";

    // The first movement sets where the mouse was; the next ones, each more
    // than 4 pixels on, end the saver.
    for (const char* to : {"100 100", "120 130", "200 200", "300 260"}) {
        std::string x = to, y = x.substr(x.find(' ') + 1);
        x = x.substr(0, x.find(' '));
        output_of({XDOTOOL_EXE, "mousemove", x, y}, env);
        std::this_thread::sleep_for(100ms);
    }
    int status = wait_for(molvane, 10000ms);
    ASSERT_NE(status, -1) << "molvane still runs after the mouse moved:\n" << errors();
    molvane = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "molvane died by signal " << WTERMSIG(status) << ":\n" << errors();
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
}


// A password set through the configure dialog guards the saver: a wrong one
// brings the invalid-password box, the right one ends the saver. The dialogs
// live inside the one window of the platform's screen, so they are driven by
// the keyboard alone.
TEST_F(SaverOnX, APasswordSetInTheConfigureDialogGuardsTheSaver)
{
    auto keys = [&](std::vector<std::string> names) {
        for (const std::string& k : names) {
            if (k.rfind("type:", 0) == 0)
                output_of({XDOTOOL_EXE, "type", "--delay", "60", k.substr(5)}, env);
            else
                output_of({XDOTOOL_EXE, "key", k}, env);
            std::this_thread::sleep_for(250ms);
        }
    };
    auto wait_shown = [&] {
        auto until = Clock::now() + 20s;
        while (!window_shown()) {
            ASSERT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended before showing a window:\n" << errors();
            ASSERT_LT(Clock::now(), until) << "no window appeared:\n" << errors();
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(500ms);
    };
    auto ended = [&](int code) {
        int status = wait_for(molvane, 10000ms);
        ASSERT_NE(status, -1) << "molvane still runs:\n" << errors();
        molvane = -1;
        ASSERT_TRUE(WIFEXITED(status)) << errors();
        EXPECT_EQ(WEXITSTATUS(status), code) << errors();
    };

    // Protection on, then "&Set Password...": the letter S reaches the
    // interval field first, then the button; the new password twice.
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/c"}, env, -1, dir + "/molvane.err");
    wait_shown();
    output_of({XDOTOOL_EXE, "mousemove", "512", "384"}, env);
    keys({"alt+p", "alt+s", "alt+s", "Return", "type:secret", "Tab", "type:secret", "Return", "Return"});
    ended(1);
    std::ifstream ini(dir + "/win/control.ini");
    std::stringstream text;
    text << ini.rdbuf();
    ASSERT_NE(text.str().find("PWProtected=1"), std::string::npos) << text.str();
    ASSERT_NE(text.str().find("Password="), std::string::npos) << text.str();

    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
    wait_shown();
    keys({"shift", "type:wrong", "Return"});
    // The invalid-password box over the prompt: grey dialogs and the red
    // stop sign in the middle of the black screen.
    Picture pic;
    size_t grey = 0, red = 0;
    auto until = Clock::now() + 10s;
    do {
        ASSERT_TRUE(screenshot(&pic));
        grey = red = 0;
        for (int y = 200; y < 568; y++)
            for (int x = 212; x < 812; x++) {
                uint32_t p = pic.rgb[size_t(y) * pic.width + x];
                grey += p == 0xC0C0C0;
                red += p == 0xFF0000;
            }
        if (grey > 20000 && red > 100) break;
        std::this_thread::sleep_for(200ms);
    } while (Clock::now() < until);
    EXPECT_GT(grey, 20000u) << "no dialog in the middle of the screen";
    EXPECT_GT(red, 100u) << "no stop sign: not the invalid-password box";
    keys({"Return"});
    EXPECT_EQ(wait_for(molvane, 500ms), -1) << "a wrong password ended the saver";
    keys({"shift", "type:secret", "Return"});
    ended(0);
}

}  // namespace
