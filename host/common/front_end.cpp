/*
 * Runs the program on a front end's callbacks, between the platform's start and its stop. A start
 * first tries the display's lock, and only a lock already taken counts as another instance. A
 * timed run puts its own callbacks around the front end's: each wait passes through it, is cut
 * short at the end time, and ends the program once that time has come.
 */
#include "host/common/front_end.h"

#include <cstdio>

#include "host/common/instance_lock.h"
#include "host/common/program_run.h"

void run_program_on(const PlatformHostCallbacks& callbacks, int width, int height, const HostRun& run,
                    bool other_instance)
{
    PlatformConfig config;
    config.screen_width = width;
    config.screen_height = height;
    config.windows_directory = run.windows_directory.c_str();
    platform_start(config, callbacks);
    if (run.options.has_clock) platform_pin_time_of_day(run.options.clock_sec, run.options.clock_ms);
    if (run.options.fps) platform_show_frame_rate(true);
    program_run(other_instance, run.options.program_text);
    platform_stop();
}

// An empty folder skips acquire and counts as Failed, with error already filled by
// instance_lock_folder. Failed answers false, so a broken lock never keeps the saver from
// starting.
bool another_instance_runs(const HostRun&, const std::string& display_key, InstanceLock* lock)
{
    std::string error;
    const std::string folder = instance_lock_folder(&error);
    switch (folder.empty() ? InstanceLock::Result::Failed : lock->acquire(folder, display_key, &error)) {
    case InstanceLock::Result::Acquired: return false;
    case InstanceLock::Result::Taken:
        // From a terminal, a start that shows nothing would look like one
        // that failed.
        std::fprintf(stderr, "molvane: a saver already runs on this display\n");
        return true;
    case InstanceLock::Result::Failed:
        std::fprintf(stderr, "molvane: %s; running without the single-instance lock\n", error.c_str());
        return false;
    }
    return false;
}

TimedRun::TimedRun(const PlatformHostCallbacks& callbacks, const HostOptions& options) : inner(callbacks)
{
    if (options.has_seconds) end = now() + options.seconds_ms;
}

void TimedRun::wait(uint64_t deadline, bool forever)
{
    // Without an end no clock is read here: the host reads its own.
    if (!quit_posted && end != UINT64_MAX) {
        if (now() >= end) {
            platform_end_program();
            quit_posted = true;
            return;
        }
        // With end at 5000, a deadline of 8000 or an endless wait becomes 5000, while 3000 stays.
        if (forever || deadline > end) {
            deadline = end;
            forever = false;
        }
    }
    inner.wait(inner.ctx, deadline, forever);
}

// The copy's ctx points at this object, which must therefore outlive every use of the callbacks.
PlatformHostCallbacks TimedRun::callbacks()
{
    PlatformHostCallbacks cb = inner;
    cb.ctx = this;
    cb.now_ms = [](void* ctx) { return static_cast<TimedRun*>(ctx)->now(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<TimedRun*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) {
        auto* run = static_cast<TimedRun*>(ctx);
        if (run->inner.pump) run->inner.pump(run->inner.ctx);
    };
    return cb;
}
