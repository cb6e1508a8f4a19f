#include "host/x11/x11_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/scale.h"
#include "host/common/signals.h"
#include "host/x11/x11_embed.h"

namespace {

// The saver inside another program's X window until a signal or the
// window's destruction ends it. No lock: xscreensaver runs one per monitor
// and a preview beside them. A window that changed its size gets a new
// saver of that size, started as the desktop starts one: a fresh program in
// the same process (its pid is what xscreensaver signals), so nothing of the
// last run's state (its mouse baseline, its closing flag) carries over.
int run_embedded(const HostRun& run)
{
    const HostOptions& opt = run.options;
    X11EmbedHost x11;
    std::string error;
    if (!x11.open(run.embed.kind == EmbedTarget::Root ? X11EmbedHost::Target::Root : X11EmbedHost::Target::Window,
                  run.embed.window, &error)) {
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
    TimedRun timed{x11.callbacks(), opt};
    run_program_on(timed.callbacks(), width, height, run, false);
    const bool again = x11.window_resized() && !x11.window_gone() && !end_signal_caught() && !timed.quit_posted;
    if (!again) return 0;
    execv("/proc/self/exe", run.argv);
    std::fprintf(stderr, "molvane: cannot start again at the new size: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

const FrontEnd x11_embedded_front_end = {
    "x11-embedded",
    [](const HostRun& run) { return run.embed.kind != EmbedTarget::None; },
    run_embedded,
    true,
};
