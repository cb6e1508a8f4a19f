#include "host/x11/x11_front_end.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/instance_lock.h"
#include "host/common/signals.h"
#include "host/x11/x11_host.h"
#include "program/molvane_program.h"

namespace {

int run_x11(const HostRun& run)
{
    const HostOptions& opt = run.options;
    X11Host x11;
    std::string error;
    if (!x11.open(&error)) {
        std::fprintf(stderr, "molvane: %s\n", error.c_str());
        return 2;
    }
    X11Host::Setup setup;
    const bool embedded = run.embed.kind != EmbedTarget::None;
    setup.mode = embedded                  ? X11Host::Mode::Embedded
                 : run.saver && opt.window ? X11Host::Mode::Window
                 : run.saver               ? X11Host::Mode::FullScreen
                                           : X11Host::Mode::Dialog;
    setup.display_index = opt.display_index;
    setup.scale = opt.scale == kScaleAuto ? 0 : opt.scale;
    setup.screen_width = opt.screen_width;
    setup.screen_height = opt.screen_height;
    setup.embed_window = run.embed.kind == EmbedTarget::Window ? run.embed.window : 0;
    setup.visual = opt.visual;
    // The full-screen saver on a display is the one that must not run twice
    // there; finding the display's lock taken tells the program another one
    // covers it. Settings, windows, recordings and other displays run beside.
    // Embedded ones take no lock: xscreensaver runs one per monitor and a
    // preview beside them.
    InstanceLock lock;
    const bool full_screen = setup.mode == X11Host::Mode::FullScreen;
    const bool other_instance = full_screen && another_instance_runs(run, instance_lock_display("x11"), &lock);
    platform_set_windows_directory(run.windows_directory.c_str());
    setup.report_grab = full_screen && program_protected();
    int width = 0, height = 0;
    if (!x11.prepare(setup, &width, &height, &error)) {
        if (x11.window_gone()) return 0;
        std::fprintf(stderr, "molvane: %s\n", error.c_str());
        return embedded ? 2 : 1;
    }
    TimedRun timed{x11.callbacks(), opt};
    run_program_on(timed.callbacks(), width, height, run, other_instance);
    // A window that changed its size gets a new saver of that size, started
    // as the desktop starts one: a fresh program in the same process (its pid
    // is what xscreensaver signals), so nothing of the last run's state (its
    // mouse baseline, its closing flag) carries over.
    const bool again = x11.window_resized() && !x11.window_gone() && !end_signal_caught() && !timed.quit_posted;
    if (!again) return 0;
    execv("/proc/self/exe", run.argv);
    std::fprintf(stderr, "molvane: cannot start again at the new size: %s\n", std::strerror(errno));
    return 1;
}

bool has_display(const HostRun& run)
{
    const char* display = std::getenv("DISPLAY");
    return run.embed.kind != EmbedTarget::None || (display && *display);
}

}  // namespace

const FrontEnd x11_front_end = {
    "x11",
    has_display,
    run_x11,
    true,
};
