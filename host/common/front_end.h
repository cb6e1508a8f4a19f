// What every front end shares: the run it is handed, its entry in the
// executable's table, the program's run on the platform, and the end of a
// timed run.
//
// A front end is a folder of host/ with one FrontEnd; host/main.cpp lists
// them in the order they are tried, and the first that takes a run shows it.
#pragma once

#include <cstdint>
#include <string>

#include "host/common/options.h"
#include "platform/host.h"

struct HostRun {
    HostOptions options;
    std::string windows_directory;
    bool saver = false;  // the program takes its text for the saver
    EmbedTarget embed;   // another program's window to draw into, or none
    char** argv = nullptr;
};

struct FrontEnd {
    const char* name;
    // Whether this front end shows the run (its display is there, say).
    bool (*takes)(const HostRun& run);
    // The run to its end; the executable's exit status.
    int (*run)(const HostRun& run);
    // The run opens a display. Any run on a display may be typed a password
    // into (the saver reads its protection afresh at every closing, the
    // settings open the change-password dialog), embedded ones included.
    bool opens_display;
};

// The program on a front end's callbacks, from the platform's start to its
// stop, on a screen of that size; other_instance says another one runs.
void run_program_on(const PlatformHostCallbacks& callbacks, int width, int height, const HostRun& run,
                    bool other_instance);

// Whether another full-screen saver covers the display that display_key
// names (see instance_lock_display): the lock that tells is taken into lock
// (or, when it cannot be, the run goes on without it and says so).
class InstanceLock;
bool another_instance_runs(const HostRun& run, const std::string& display_key, InstanceLock* lock);

// On a real display --seconds ends the run after that many real seconds:
// wraps a front end's callbacks to end the program when time is up.
struct TimedRun {
    PlatformHostCallbacks inner;
    uint64_t end = UINT64_MAX;
    bool quit_posted = false;

    TimedRun(const PlatformHostCallbacks& callbacks, const HostOptions& options);
    uint64_t now() { return inner.now_ms(inner.ctx); }
    void wait(uint64_t deadline, bool forever);
    PlatformHostCallbacks callbacks();
};
