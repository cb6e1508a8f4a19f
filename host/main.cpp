// The molvane executable: the start-up code that reads the host's options,
// picks the front end that shows the run and hands the program its command
// line, as the desktop would have.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "host/common/core_dumps.h"
#include "host/common/front_end.h"
#include "host/common/options.h"
#include "host/common/signals.h"
#include "host/headless/headless_front_end.h"
#include "host/wayland/wayland_front_end.h"
#include "host/x11/x11_front_end.h"
#include "program/molvane_program.h"

namespace {

// How long a run on a display may take to end after a signal.
constexpr unsigned kDisplayEndBoundMs = 500;

// The front ends in the order they are tried: the first that takes a run
// shows it. A new one is a folder of host/ and a line here.
const FrontEnd* const kFrontEnds[] = {
    &headless_front_end,
    &wayland_front_end,
    &x11_front_end,
};

// Out of memory, wherever it runs short (a new, or a map of the screen's
// memory that throws as new does): one line and status 1 rather than an
// abort, in every mode. Nothing here may ask for memory.
[[noreturn]] void out_of_memory()
{
    static const char line[] = "molvane: out of memory\n";
    ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
    (void)n;
    _exit(1);
}

[[noreturn]] void uncaught()
{
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            out_of_memory();
        } catch (...) {
        }
    }
    std::abort();
}

// One line, as every xscreensaver hack answers a word it does not take.
int usage_error(const std::string& why)
{
    std::fprintf(stderr, "molvane: %s (molvane --help lists the options)\n", why.c_str());
    return 2;
}

}  // namespace

// Exit status: 0 whenever the program ran and ended, whatever WinMain
// returned (its configure mode returns 1) and whether a signal ended it;
// 2 for a usage error or no display; 1 for a failure said on stderr.
int main(int argc, char** argv)
{
    std::set_new_handler(out_of_memory);
    std::set_terminate(uncaught);
    if (!end_signals_install()) std::fprintf(stderr, "molvane: cannot handle SIGTERM: %s\n", std::strerror(errno));
    HostRun run;
    run.argv = argv;
    std::string error;
    if (!parse_host_options(argc, argv, &run.options, &error)) return usage_error(error);
    HostOptions& opt = run.options;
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
    if (!resolve_embedding(&opt, std::getenv("XSCREENSAVER_WINDOW"), program_saver_run(opt.program_text), &run.embed,
                           &error))
        return usage_error(error);
    run.saver = program_saver_run(opt.program_text);
    program_override_settings(opt.balls, opt.speed, opt.interval);
    run.windows_directory = resolve_windows_directory(opt);
    if (run.windows_directory.empty())
        return usage_error("no home folder to keep control.ini in; name one with --windir");

    for (const FrontEnd* front : kFrontEnds) {
        if (!front->takes(run)) continue;
        // Whoever could read the process's memory could read a typed
        // password: out of the dumpable state before anything else.
        if (front->opens_display) forbid_core_dumps();
        // A signal ends a run on a display even while the server does not
        // answer (stopped, hung): its way out waits at most this long.
        if (front->opens_display) end_signals_bound(kDisplayEndBoundMs);
        return front->run(run);
    }
    std::fprintf(stderr, "molvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless (or "
                         "--record FILE.gif) instead\n");
    return 2;
}
