#include "host/sdl/sdl_front_end.h"

#include <algorithm>
#include <cstdio>

#include "host/common/instance_lock.h"
#include "host/common/scale.h"
#include "host/sdl/sdl_host.h"
#include "program/molvane_program.h"

namespace {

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
    } else {
        setup.screen_width = kDefaultScreenWidth;
        setup.screen_height = kDefaultScreenHeight;
    }
    return setup;
}

int run_sdl(const HostRun& run)
{
    SdlHost sdl;
    std::string error;
    if (!sdl.open_display(&error, run.options.visual)) {
        std::fprintf(stderr, "molvane: %s; run with --headless (or --record FILE.gif) instead\n", error.c_str());
        return 2;
    }
    SdlHostSetup setup = sdl_setup_for(run.options, run.saver, sdl);
    // The full-screen saver on a display is the one that must not run twice
    // there; finding the display's lock taken tells the program another one
    // covers it. Settings, windows, recordings and other displays run beside.
    InstanceLock lock;
    const bool other_instance =
        setup.fullscreen && another_instance_runs(run, instance_lock_display(sdl.video_driver()), &lock);
    setup.grab_input = run.saver && program_protected(run.windows_directory.c_str());
    sdl.set_window(setup);
    TimedRun timed{sdl.callbacks(), run.options};
    run_program_on(timed.callbacks(), setup.screen_width, setup.screen_height, run, other_instance);
    return 0;
}

}  // namespace

const FrontEnd sdl_front_end = {
    "sdl",
    [](const HostRun&) { return true; },
    run_sdl,
    true,
};
