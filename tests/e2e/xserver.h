// What the end-to-end tests share: processes, a virtual X server of the
// test's own (Xvfb on a display it picks itself), and the server's picture.
//
// This is the one place where tests wait for real time: the program runs in
// its own process on the server's clock. The waits are generous deadlines for
// something to happen, never measurements.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_dir.h"

extern char** environ;

namespace e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How soon a program told to end (a signal, its window gone) must be gone.
#ifdef MOLVANE_SANITIZED
constexpr auto kPromptly = 5000ms;  // the leak check at exit takes its time
#else
constexpr auto kPromptly = 1000ms;
#endif

// ---- processes ----------------------------------------------------------------

// The sanitizers' options of this run, passed on to a program the test starts
// with an environment of its own.
inline void add_sanitizer_options(std::vector<std::string>* env)
{
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0 || std::strncmp(*e, "LSAN_OPTIONS=", 13) == 0 ||
            std::strncmp(*e, "UBSAN_OPTIONS=", 14) == 0)
            env->push_back(*e);
}

// Starts argv with the environment env; stdout to out_fd (or /dev/null),
// stderr to the file err_path (or /dev/null).
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out_fd = -1,
                   const std::string& err_path = "", int keep_fd = -1)
{
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out_fd >= 0 ? out_fd : null, 1);
        int err = err_path.empty() ? null : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err >= 0 ? err : null, 2);
        for (int fd = 3; fd < 256; fd++)
            if (fd != keep_fd) close(fd);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Waits up to timeout for pid to end; its wait status, or -1 while it runs.
inline int wait_for(pid_t pid, std::chrono::milliseconds timeout)
{
    auto until = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (Clock::now() >= until) return -1;
        std::this_thread::sleep_for(20ms);
    }
}

inline void stop(pid_t pid, int sig)
{
    if (pid > 0 && wait_for(pid, 0ms) == -1) {
        kill(pid, sig);
        wait_for(pid, 5000ms);
    }
}

// Runs argv to its end and returns what it printed (at most a few seconds).
inline std::string output_of(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = spawn(argv, env, fds[1]);
    close(fds[1]);
    std::string out;
    char buf[65536];
    auto until = Clock::now() + 10s;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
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

inline uint32_t be32(const std::string& d, size_t at)
{
    auto b = [&](size_t i) { return uint32_t(uint8_t(d[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The value of pixel under mask, scaled to 8 bits.
inline uint32_t channel(uint32_t pixel, uint32_t mask)
{
    if (!mask) return 0;
    int shift = __builtin_ctz(mask);
    uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

inline bool parse_xwd(const std::string& d, Picture* pic)
{
    if (d.size() < 100) return false;
    uint32_t header_size = be32(d, 0), version = be32(d, 4), format = be32(d, 8);
    uint32_t width = be32(d, 16), height = be32(d, 20), byte_order = be32(d, 28);
    uint32_t bpp = be32(d, 44), bytes_per_line = be32(d, 48);
    uint32_t red = be32(d, 56), green = be32(d, 60), blue = be32(d, 64), ncolors = be32(d, 76);
    // ZPixmap with 32-bit pixels: what a 24-bit Xvfb gives, though xwd names
    // them 24-bit ones at times (with four bytes each all the same).
    if (version != 7 || format != 2 || (bpp != 32 && !(bpp == 24 && bytes_per_line >= width * 4))) return false;
    size_t data = size_t(header_size) + size_t(ncolors) * 12;
    if (d.size() < data + size_t(bytes_per_line) * height) return false;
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
        ASSERT_FALSE(tmp.path.empty()) << "no temporary folder";
        dir = tmp.path;
        ASSERT_EQ(mkdir((dir + "/run").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/win").c_str(), 0700), 0);

        if (dummy_xorg) {
#ifdef XORG_EXE
            if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
#else
            GTEST_SKIP() << "no Xorg with the dummy driver, or no xrandr";
#endif
        }
        ASSERT_NO_FATAL_FAILURE(start_server("xvfb.log", &xvfb, &display));

        // The program sees this display only, keeps its files here, and finds
        // no other instance's lock.
        env = {"DISPLAY=" + display, "HOME=" + dir, "XDG_RUNTIME_DIR=" + dir + "/run", "PATH=/usr/bin:/bin"};
        add_sanitizer_options(&env);
    }

    // An X server of the test's own, with server_args, on the display it chose.
    void start_server(const std::string& log, pid_t* pid, std::string* name)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::vector<std::string> args = {XVFB_EXE, "-displayfd", std::to_string(fds[1])};
#ifdef XORG_EXE
        if (dummy_xorg) {
            // A screen of 1024x768 that may grow up to 2048x1536.
            std::ofstream(dir + "/xorg.conf") << "Section \"Device\"\n Identifier \"d\"\n Driver \"dummy\"\n"
                                                 " VideoRam 64000\nEndSection\n"
                                                 "Section \"Monitor\"\n Identifier \"m\"\n HorizSync 5-1000\n"
                                                 " VertRefresh 5-200\nEndSection\n"
                                                 "Section \"Screen\"\n Identifier \"s\"\n Device \"d\"\n"
                                                 " Monitor \"m\"\n DefaultDepth 24\n SubSection \"Display\"\n"
                                                 "  Depth 24\n  Virtual 2048 1536\n  Modes \"1024x768\"\n"
                                                 " EndSubSection\nEndSection\n";
            mkdir((dir + "/xorg.conf.d").c_str(), 0700);
            args = {XORG_EXE,
                    "-config",
                    dir + "/xorg.conf",
                    "-configdir",
                    dir + "/xorg.conf.d",
                    "-logfile",
                    dir + "/xorg-server.log",
                    "-displayfd",
                    std::to_string(fds[1])};
        }
#endif
        args.insert(args.end(), server_args.begin(), server_args.end());
        args.insert(args.end(), {"-nolisten", "tcp", "-noreset"});
        *pid = spawn(args, {"PATH=/usr/bin:/bin"}, -1, dir + "/" + log, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start; see " << dir << "/" << log;
        *name = ":" + number;
    }

    void TearDown() override
    {
        stop(molvane, SIGKILL);
        stop(wm, SIGTERM);
        stop(xvfb, SIGTERM);
        if (!HasFailure()) {
            tmp.remove();
        } else {
            tmp.keep();
            std::fprintf(stderr, "left for a look: %s\n", dir.c_str());
        }
    }

    // A real window manager on the display, ready once it has taken over.
    void start_openbox()
    {
        wm = spawn({OPENBOX_EXE, "--sm-disable"}, env, -1, dir + "/openbox.log");
        auto until = Clock::now() + 15s;
        // Its client list comes last in its start-up: a window mapped before
        // may be left unmanaged.
        while (output_of({XPROP_EXE, "-root", "_NET_CLIENT_LIST"}, env).find("window id") == std::string::npos) {
            ASSERT_LT(Clock::now(), until) << "openbox did not start; see " << dir << "/openbox.log";
            std::this_thread::sleep_for(100ms);
        }
    }

    bool window_shown()
    {
        return !output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", "^Molvane$"}, env).empty();
    }

    // Waits for the program's window, failing when the program ends first.
    void wait_shown()
    {
        auto until = Clock::now() + 20s;
        while (!window_shown()) {
            ASSERT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended before showing a window:\n" << errors();
            ASSERT_LT(Clock::now(), until) << "no window appeared:\n" << errors();
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(500ms);
    }

    // Waits for a ball on the screen, for runs that make no window of their
    // own (embedded ones), failing when the program ends first.
    void wait_drawn()
    {
        auto until = Clock::now() + 20s;
        for (;;) {
            Picture pic;
            if (screenshot(&pic) && std::find(pic.rgb.begin(), pic.rgb.end(), 0x00FFFFu) != pic.rgb.end()) return;
            ASSERT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended before drawing:\n" << errors();
            ASSERT_LT(Clock::now(), until) << "nothing was drawn:\n" << errors();
            std::this_thread::sleep_for(100ms);
        }
    }

    // Key names for xdotool, one after the other; "type:TEXT" types TEXT.
    void keys(const std::vector<std::string>& names)
    {
        for (const std::string& k : names) {
            if (k.rfind("type:", 0) == 0)
                output_of({XDOTOOL_EXE, "type", "--delay", "60", k.substr(5)}, env);
            else
                output_of({XDOTOOL_EXE, "key", k}, env);
            std::this_thread::sleep_for(250ms);
        }
    }

    bool screenshot(Picture* pic) { return parse_xwd(output_of({XWD_EXE, "-root", "-silent"}, env), pic); }

    std::string errors() const { return file_text(dir + "/molvane.err"); }

    // An ordinary user's home in the test's folder, which that user may pass
    // through: for what refuses to run as root, or must not be dumpable.
    static constexpr uid_t kNobody = 65534;
    void make_nobody_home(std::string* home)
    {
        *home = dir + "/nobody";
        ASSERT_EQ(mkdir(home->c_str(), 0700), 0);
        ASSERT_EQ(chown(home->c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
    }
#ifdef SETPRIV_EXE
    // argv run as that user, with no groups of root's.
    static std::vector<std::string> as_nobody(std::vector<std::string> argv)
    {
        argv.insert(argv.begin(), {SETPRIV_EXE, "--reuid=65534", "--regid=65534", "--clear-groups"});
        return argv;
    }
#endif

    // What Xvfb is started with besides its display: a subclass may set other
    // screens (or Xinerama) in its constructor.
    std::vector<std::string> server_args = {"-screen", "0", "1024x768x24"};
    // Xorg with its dummy driver rather than Xvfb: a screen xrandr can grow,
    // and monitors of its choosing (server_args then holds Xorg's options).
    bool dummy_xorg = false;
    TempDir tmp{"e2e"};
    std::string dir, display;
    std::vector<std::string> env;
    pid_t xvfb = -1, molvane = -1, wm = -1;
};

}  // namespace e2e
