#include "host/wayland/wayland_front_end.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/instance_lock.h"
#include "host/common/scale.h"
#include "host/common/signals.h"
#include "host/wayland/wayland_host.h"
#include "program/molvane_program.h"

namespace {

bool set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

bool takes_wayland(const HostRun& run)
{
    if (run.options.headless || run.embed.kind != EmbedTarget::None || !set("WAYLAND_DISPLAY")) return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return !set("DISPLAY") || (driver && !std::strcmp(driver, "wayland"));
}

// The output, the scale and the size of the platform's screen.
WaylandHostSetup setup_for(const HostOptions& opt, bool saver, const WaylandHost& host)
{
    WaylandHostSetup setup;
    setup.fullscreen = saver && !opt.window;
    setup.dialog = !saver;
    // A compositor does not say where the pointer is: the first output,
    // unless another is asked for.
    if (opt.display_index >= host.output_count() && host.output_count() > 0)
        std::fprintf(stderr, "molvane: there is no output %d (outputs go from 0 to %d); using output 0\n",
                     opt.display_index, host.output_count() - 1);
    else if (opt.display_index >= 0)
        setup.output = opt.display_index;
    int w = 0, h = 0;
    if (setup.fullscreen && host.output_size(setup.output, &w, &h)) {
        const ScreenFit fit = fit_screen(w, h, opt.scale, opt.screen_width, opt.screen_height);
        setup.scale = fit.scale;
        setup.screen_width = fit.width;
        setup.screen_height = fit.height;
        return setup;
    }
    setup.scale = opt.scale > 0 ? opt.scale : 1;
    setup.screen_width = opt.screen_width ? opt.screen_width : kDefaultScreenWidth;
    setup.screen_height = opt.screen_width ? opt.screen_height : kDefaultScreenHeight;
    return setup;
}

int run_wayland(const HostRun& run)
{
    WaylandHost host;
    std::string error;
    if (!host.open_display(&error)) {
        if (end_signal_caught()) return 0;
        std::fprintf(stderr, "molvane: %s; run with --headless (or --record FILE.gif) instead\n", error.c_str());
        return 2;
    }
    WaylandHostSetup setup = setup_for(run.options, run.saver, host);
    InstanceLock lock;
    const bool other_instance = setup.fullscreen && another_instance_runs(run, instance_lock_display("wayland"), &lock);
    platform_set_windows_directory(run.windows_directory.c_str());
    // A protected saver locks the session where the compositor lets it, and
    // holds what it can elsewhere (saying what it cannot).
    const bool protect = run.saver && !other_instance && program_protected();
    setup.protect = protect && setup.fullscreen;
    if (protect && !setup.fullscreen)
        std::fprintf(stderr, "molvane: a saver in a window does not lock the session: its password only keeps the "
                             "saver from closing; lock with the compositor's locker (swaylock)\n");
    host.set_window(setup);
    TimedRun timed{host.callbacks(), run.options};
    run_program_on(timed.callbacks(), setup.screen_width, setup.screen_height, run, other_instance);
    if (host.connection_lost()) return 1;
    // Only the program's own end, after its password, gives the session
    // back; a signal or the end of a timed run leave it locked.
    if (!end_signal_caught() && !timed.quit_posted && !host.unlock(&error)) {
        std::fprintf(stderr, "molvane: the session could not be unlocked: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

const FrontEnd wayland_front_end = {"wayland", takes_wayland, run_wayland, true};
