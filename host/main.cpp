// The molvane executable: the start-up code that sets a host up for the
// platform and calls the program's WinMain, as the desktop would have.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ran0.h"
#include "host/core_dumps.h"
#include "host/gif_recorder.h"
#include "host/headless.h"
#include "host/instance_lock.h"
#include "host/options.h"
#include "host/scale.h"
#include "host/sdl_host.h"
#include "host/signals.h"
#include "host/time_of_day.h"
#ifdef MOLVANE_HAVE_X11_EMBED
#include "host/x11_embed.h"
#endif
#include "platform/host.h"
#include "platform/win16.h"
#include "program/molvane_module.h"
#include "program/resource.h"
#include "program/gasmain.h"
#include "platform/kernel/profile_overrides.h"

namespace {

constexpr uint64_t kHeadlessDefaultMs = 5000;
constexpr uint64_t kFrameMs = 20;  // GIF's fastest delay that viewers honour
// After the end of a timed run the end is asked for again this often, in case
// the program did not end, and given up after the last.
constexpr uint64_t kQuitAgainMs = 1000;
constexpr uint64_t kQuitGiveUpMs = 60000;

// On a real display --seconds ends the run after that many real seconds:
// wraps the SDL host's callbacks to ask the program to end when time is up.
struct TimedRun {
    PlatformHostCallbacks inner;
    uint64_t end = 0;
    bool quit_posted = false;

    uint64_t now() { return inner.now_ms(inner.ctx); }

    void wait(uint64_t deadline, bool forever)
    {
        if (!quit_posted) {
            if (now() >= end) {
                platform_end_program();
                quit_posted = true;
                return;
            }
            if (forever || deadline > end) {
                deadline = end;
                forever = false;
            }
        }
        inner.wait(inner.ctx, deadline, forever);
    }

    PlatformHostCallbacks callbacks()
    {
        PlatformHostCallbacks cb = inner;
        cb.ctx = this;
        cb.now_ms = [](void* ctx) { return static_cast<TimedRun*>(ctx)->now(); };
        cb.wait = [](void* ctx, uint64_t deadline, bool forever) {
            static_cast<TimedRun*>(ctx)->wait(deadline, forever);
        };
        cb.pump = [](void* ctx) {
            auto* run = static_cast<TimedRun*>(ctx);
            run->inner.pump(run->inner.ctx);
        };
        return cb;
    }
};

// A headless run: the program on the virtual clock for its time, then asked
// to end; with a recorder, the screen taken every kFrameMs.
struct HeadlessRun {
    HeadlessHost* host;
    uint64_t end;
    GifRecorder* recorder = nullptr;
    bool any_frame = false;
    int scale = 1;
    std::vector<uint32_t> scaled = {};

    // The screen as it is now, each pixel as a block of the scale.
    void record(uint64_t t)
    {
        PlatformScreen s = platform_screen();
        if (scale == 1) {
            recorder->frame(s.pixels, s.pitch, t);
            return;
        }
        scaled.resize(size_t(s.width) * s.height * scale * scale);
        scale_pixels(s.pixels, s.pitch, s.width, s.height, scale, scaled.data(), s.width * scale);
        recorder->frame(scaled.data(), s.width * scale, t);
    }

    // The frame of the mark t is taken 1 ms after it, when the clock has moved
    // there: the clock moves only while the program waits, so the picture is
    // the one it left after all its work up to then, the tick at t included.
    void frame_at(uint64_t t)
    {
        host->at(t + 1, [this, t] {
            record(t);
            any_frame = true;
            if (t + kFrameMs < end) frame_at(t + kFrameMs);
        });
    }

    // Should the program not end: ask again, and give up at last.
    void quit_at(uint64_t t)
    {
        host->at(t, [this, t] {
            if (t - end >= kQuitGiveUpMs) give_up();
            platform_end_program();
            quit_at(t + kQuitAgainMs);
        });
    }

    [[noreturn]] void give_up()
    {
        std::string error;
        if (recorder && !recorder->finish(end, &error)) std::fprintf(stderr, "molvane: %s\n", error.c_str());
        std::fprintf(stderr, "molvane: the program did not end when asked to; stopping it\n");
        std::fflush(stderr);
        _exit(1);
    }
};

// Loads the program and runs its entry point on the started platform.
int start_program(bool other_instance, std::string& cmdline)
{
    set_ftime_source(time_of_day_from_platform);
    HINSTANCE instance = platform_load_module(molvane_module);
    HINSTANCE previous = other_instance ? platform_other_instance() : HINSTANCE(0);
    return WinMain(instance, previous, cmdline.data(), SW_SHOWNORMAL);
}

// The program's own text for a string id.
const char* program_string(UINT id)
{
    for (const ModuleString& s : molvane_module.strings)
        if (s.id == id) return s.text;
    return "";
}

// Whether the saver will ask for its password: the program's own switch in
// its section of control.ini, read as the program reads it.
bool password_protected(const std::string& windir)
{
    platform_set_windows_directory(windir.c_str());
    return GetPrivateProfileInt(program_string(idsAppName), program_string(idsIsPassword), 0,
                                program_string(idsIniFile)) != 0;
}

// How the screen meets the display: the monitor, full screen or a window,
// the scale, and the size of the platform's screen.
SdlHostSetup sdl_setup_for(const HostOptions& opt, bool saver, const SdlHost& sdl)
{
    SdlHostSetup setup;
    setup.fullscreen = saver && !opt.window;
    setup.cover_other_displays = setup.fullscreen;
    setup.display = sdl.default_display();
    if (opt.display_index >= sdl.display_count())
        std::fprintf(stderr, "molvane: there is no monitor %d (monitors go from 0 to %d); using monitor %d\n",
                     opt.display_index, sdl.display_count() - 1, setup.display);
    else if (opt.display_index >= 0)
        setup.display = opt.display_index;
    int x = 0, y = 0, w = 0, h = 0;
    const bool known = sdl.display_bounds(setup.display, &x, &y, &w, &h);
    const int scale = opt.scale ? opt.scale : setup.fullscreen ? kScaleAuto : 1;
    setup.scale = scale != kScaleAuto ? scale : known ? auto_scale(w, h, opt.screen_width, opt.screen_height) : 1;
    if (opt.screen_width) {
        setup.screen_width = opt.screen_width;
        setup.screen_height = opt.screen_height;
    } else if (setup.fullscreen && known) {
        setup.screen_width = std::max(1, w / setup.scale);
        setup.screen_height = std::max(1, h / setup.scale);
    }
    return setup;
}

int usage_error(const std::string& why)
{
    std::fprintf(stderr, "molvane: %s\n%s", why.c_str(), host_usage());
    return 2;
}

// --balls, --speed and --interval: read by the program as its own settings.
void override_settings(const HostOptions& opt)
{
    const std::string file = program_string(idsIniFile), section = program_string(idsAppName);
    const struct {
        int value;
        const char* key;
    } settings[] = {{opt.balls, szNrBallsName}, {opt.speed, szBallSpeedName}, {opt.interval, szTimerIntevalName}};
    for (const auto& s : settings)
        if (s.value >= 0) profile_override(file, section, s.key, std::to_string(s.value));
}

// The program on a display's host, from the platform's start to its stop.
void run_on(const PlatformHostCallbacks& callbacks, int width, int height, const std::string& windir,
            const HostOptions& opt, bool other_instance, std::string& cmdline)
{
    PlatformConfig config;
    config.screen_width = width;
    config.screen_height = height;
    config.windows_directory = windir.c_str();
    platform_start(config, callbacks);
    if (opt.has_clock) platform_pin_time_of_day(opt.clock_sec, opt.clock_ms);
    start_program(other_instance, cmdline);
    set_ftime_source(nullptr);
    platform_stop();
}

// What run_embedded answers when the window changed its size.
constexpr int kStartAgain = -1;

// The saver inside another program's X window until a signal or the
// window's destruction ends it. No lock: xscreensaver runs one per monitor
// and a preview beside them.
int run_embedded(const EmbedTarget& target, const HostOptions& opt, const std::string& windir, std::string cmdline)
{
#ifdef MOLVANE_HAVE_X11_EMBED
    X11EmbedHost x11;
    std::string error;
    if (!x11.open(target.kind == EmbedTarget::Root ? X11EmbedHost::Target::Root : X11EmbedHost::Target::Window,
                  target.window, &error)) {
        std::fprintf(stderr, "molvane: %s\n", error.c_str());
        return 2;
    }
    int width = 0, height = 0;
    if (!x11.begin_run(&width, &height, &error)) {
        if (x11.window_gone()) return 0;
        std::fprintf(stderr, "molvane: %s\n", error.c_str());
        return 1;
    }
    // A monitor's window is scaled as full screen is; a preview comes out at 1.
    const int scale = opt.scale > 0 ? opt.scale : auto_scale(width, height);
    width = std::max(1, width / scale);
    height = std::max(1, height / scale);
    x11.set_scale(scale, width, height);
    TimedRun timed{x11.callbacks()};
    timed.end = opt.has_seconds ? timed.now() + opt.seconds_ms : UINT64_MAX;
    run_on(timed.callbacks(), width, height, windir, opt, false, cmdline);
    const bool again = x11.window_resized() && !x11.window_gone() && !end_signal_caught() && !timed.quit_posted;
    return again ? kStartAgain : 0;
#else
    (void)target, (void)opt, (void)windir, (void)cmdline;
    std::fprintf(stderr, "molvane: this build cannot draw into another program's window (no Xlib with MIT-SHM)\n");
    return 2;
#endif
}

// A window that changed its size gets a new saver of that size, started as
// the desktop starts one: a fresh program in the same process (its pid is
// what xscreensaver signals), so nothing of the last run's state (its mouse
// baseline, its closing flag) carries over.
int start_again(char** argv)
{
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "molvane: cannot start again at the new size: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

// Exit status: 0 whenever the program ran and ended, whatever WinMain
// returned (its configure mode returns 1) and whether a signal ended it;
// 2 for a usage error or no display; 1 for a failure said on stderr.
int main(int argc, char** argv)
{
    if (!end_signals_install()) std::fprintf(stderr, "molvane: cannot handle SIGTERM: %s\n", std::strerror(errno));
    HostOptions opt;
    std::string error;
    if (!parse_host_options(argc, argv, &opt, &error)) return usage_error(error);
    if (opt.help) {
        std::fputs(host_usage(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("%s\n", host_version());
        return 0;
    }
    // -display names the X display as $DISPLAY would, for every part that opens it.
    if (!opt.display.empty()) setenv("DISPLAY", opt.display.c_str(), 1);
    EmbedTarget embed;
    if (!resolve_embedding(&opt, std::getenv("XSCREENSAVER_WINDOW"), &embed, &error)) return usage_error(error);
    // Any run on a display may be typed a password into (the saver reads its
    // protection afresh at every closing, the settings open the
    // change-password dialog), embedded ones included: before anything else.
    if (!opt.headless) forbid_core_dumps();
    const bool saver = is_saver_argument(opt.program_text);
    override_settings(opt);

    std::string windir = resolve_windows_directory(opt);
    if (windir.empty()) return usage_error("no home folder to keep control.ini in; name one with --windir");
    if (embed.kind != EmbedTarget::None) {
        const int code = run_embedded(embed, opt, windir, opt.program_text);
        return code == kStartAgain ? start_again(argv) : code;
    }

    SdlHost sdl;
    SdlHostSetup setup;
    int width = opt.screen_width, height = opt.screen_height;
    if (!opt.headless) {
        if (!sdl.open_display(&error, opt.visual)) {
            std::fprintf(stderr, "molvane: %s; run with --headless (or --record FILE.gif) instead\n", error.c_str());
            return 2;
        }
        setup = sdl_setup_for(opt, saver, sdl);
        width = setup.screen_width;
        height = setup.screen_height;
    }
    if (width == 0) {
        width = kDefaultScreenWidth;
        height = kDefaultScreenHeight;
    }

    // The full-screen saver on a display is the one that must not run twice
    // there; finding the display's lock taken tells the program another one
    // covers it. Settings, windows, recordings and other displays run beside.
    InstanceLock lock;
    bool other_instance = false;
    if (setup.fullscreen) {
        switch (lock.acquire(instance_lock_folder(windir), instance_lock_display(sdl.video_driver()), &error)) {
        case InstanceLock::Result::Acquired: break;
        case InstanceLock::Result::Taken: other_instance = true; break;
        case InstanceLock::Result::Failed:
            std::fprintf(stderr, "molvane: %s; running without the single-instance lock\n", error.c_str());
            break;
        }
    }

    std::string cmdline = opt.program_text;
    if (opt.headless) {
        HeadlessHost::Options ho;
        ho.width = width;
        ho.height = height;
        ho.windows_directory = windir;
        ho.pin_time_of_day = opt.has_clock;
        ho.time_of_day_sec = opt.clock_sec;
        ho.time_of_day_ms = opt.clock_ms;
        HeadlessHost host(ho);
        HeadlessRun run{&host, host.now() + (opt.has_seconds ? opt.seconds_ms : kHeadlessDefaultMs)};
        GifRecorder recorder;
        if (!opt.record.empty()) {
            run.scale = opt.scale > 0 ? opt.scale : 1;  // no display to fit: auto is 1
            if (!recorder.begin(opt.record, width * run.scale, height * run.scale, host.now(), &error)) {
                std::fprintf(stderr, "molvane: %s\n", error.c_str());
                return 1;
            }
            run.recorder = &recorder;
            run.frame_at(host.now());
        }
        run.quit_at(run.end);
        start_program(other_instance, cmdline);
        uint64_t ended = std::min(host.now(), run.end);
        set_ftime_source(nullptr);
        if (end_signal_caught()) {
            recorder.abandon();  // an interrupted recording is not one
            return 0;
        }
        if (run.recorder && !run.any_frame) {
            // Ended before its first frame: the screen as it was left.
            run.record(ended);
        }
        if (run.recorder && !recorder.finish(ended, &error)) {
            std::fprintf(stderr, "molvane: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    setup.grab_input = saver && password_protected(windir);
    sdl.set_window(setup);
    TimedRun timed{sdl.callbacks()};
    timed.end = opt.has_seconds ? timed.now() + opt.seconds_ms : UINT64_MAX;
    run_on(timed.callbacks(), width, height, windir, opt, other_instance, cmdline);
    return 0;
}
