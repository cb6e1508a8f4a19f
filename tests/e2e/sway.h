// Debian's sway on its headless back end with two outputs and no input
// devices, run as an ordinary user (sway refuses root), its screen read with
// grim and keys typed with wtype through its virtual keyboard: the fixture of
// the tests that run molvane on a real Wayland compositor.
#pragma once

#include <functional>

#include "xserver.h"

namespace e2e {

struct Ppm {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// grim's picture as binary PPM.
inline bool parse_ppm(const std::string& d, Ppm* pic)
{
    std::istringstream in(d);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> pic->width >> pic->height >> max) || magic != "P6" || max != 255) return false;
    in.get();
    const size_t at = size_t(in.tellg()), n = size_t(pic->width) * pic->height;
    if (d.size() < at + n * 3) return false;
    pic->rgb.resize(n);
    for (size_t i = 0; i < n; i++) {
        auto b = [&](size_t k) { return uint32_t(uint8_t(d[at + i * 3 + k])); };
        pic->rgb[i] = b(0) << 16 | b(1) << 8 | b(2);
    }
    return true;
}

inline bool ball_colour(uint32_t p) { return p == 0x00FFFF || p == 0x000080; }

class SaverOnSway : public testing::Test {
protected:
    static constexpr int kOutputWidth = 800, kOutputHeight = 600;

    void SetUp() override
    {
        ASSERT_FALSE(tmp.path.empty()) << "no temporary folder";
        dir = tmp.path;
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
        std::ofstream(conf) << "output HEADLESS-1 resolution " << kOutputWidth << "x" << kOutputHeight
                            << " position 0 0\n"
                            << "output HEADLESS-2 resolution " << kOutputWidth << "x" << kOutputHeight << " position "
                            << kOutputWidth << " 0\n";
        ASSERT_EQ(chmod(conf.c_str(), 0644), 0);
        sway = spawn(compositor(conf),
                     {"HOME=" + home, "XDG_RUNTIME_DIR=" + run, "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                      "WLR_LIBINPUT_NO_DEVICES=1", "WLR_HEADLESS_OUTPUTS=2", "PATH=/usr/bin:/bin"},
                     -1, dir + "/sway.log");
        // Its socket, once it listens, and both outputs at their size.
        auto until = Clock::now() + 15s;
        std::string socket;
        while (socket.empty()) {
            for (const auto& e : std::filesystem::directory_iterator(run)) {
                const std::string name = e.path().filename();
                if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) socket = name;
            }
            ASSERT_EQ(wait_for(sway, 0ms), -1) << "sway ended; see " << dir << "/sway.log";
            ASSERT_LT(Clock::now(), until) << "sway did not start; see " << dir << "/sway.log";
            std::this_thread::sleep_for(100ms);
        }
        env = {"HOME=" + home, "XDG_RUNTIME_DIR=" + run, "WAYLAND_DISPLAY=" + socket, "PATH=/usr/bin:/bin"};
        add_sanitizer_options(&env);
        if (!start_when_listening.empty()) molvane = start(start_when_listening);
        Ppm pic;
        while (!screenshot(&pic) || pic.width != 2 * kOutputWidth) {
            ASSERT_LT(Clock::now(), until) << "grim sees no two outputs; see " << dir << "/sway.log";
            std::this_thread::sleep_for(100ms);
        }
    }

    void TearDown() override
    {
        stop(molvane, SIGKILL);
        stop(sway, SIGTERM);
        if (!HasFailure()) {
            tmp.remove();
        } else {
            tmp.keep();
            std::fprintf(stderr, "left for a look: %s\n", dir.c_str());
        }
    }

    // The compositor's command line: this machine's sway, unless a fixture
    // runs another.
    virtual std::vector<std::string> compositor(const std::string& conf) { return as_user({SWAY_EXE, "-c", conf}); }

    // sway's socket for swaymsg, once sway listens.
    std::string ipc_socket() const
    {
        for (const auto& e : std::filesystem::directory_iterator(run)) {
            const std::string name = e.path().filename();
            if (name.rfind("sway-ipc.", 0) == 0) return e.path();
        }
        return "";
    }

    // sway refuses root: as root the test runs it, and every client, as an
    // ordinary user with no groups of root's.
    static constexpr uid_t kUser = 65534;
    static std::vector<std::string> as_user(std::vector<std::string> argv)
    {
        if (geteuid() == 0)
            argv.insert(argv.begin(), {SETPRIV_EXE, "--reuid=65534", "--regid=65534", "--clear-groups"});
        return argv;
    }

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
        molvane = -1;
        ASSERT_TRUE(WIFEXITED(status)) << what << ": died by signal " << WTERMSIG(status) << "\n" << errors();
        EXPECT_EQ(WEXITSTATUS(status), code) << what << "\n" << errors();
    }

    // When set, molvane is started with these arguments as soon as sway
    // listens, before its outputs are up.
    std::vector<std::string> start_when_listening;

    TempDir tmp{"sway"};
    std::string dir, run, home;
    std::vector<std::string> env;
    pid_t sway = -1, molvane = -1;
};

}  // namespace e2e
