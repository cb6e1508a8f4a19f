#include "host/common/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;
volatile sig_atomic_t bound_ms = 0;  // 0: no bound
int pipe_fds[2] = {-1, -1};

// The bound has passed: nothing more is waited for. What the run held goes
// with the process (a display server lets go of its windows and grabs when
// the connection closes, whenever it goes on).
void on_bound(int) { _exit(0); }

// Only async-signal-safe work here: a flag and one byte into the pipe (which
// is never drained, so a full pipe only means it is readable already).
void on_signal(int)
{
    int saved = errno;
    if (!caught && bound_ms > 0) {
        // setitimer is a plain system call here, safe in a handler.
        itimerval t = {};
        t.it_value.tv_sec = bound_ms / 1000;
        t.it_value.tv_usec = (bound_ms % 1000) * 1000;
        setitimer(ITIMER_REAL, &t, nullptr);
    }
    caught = 1;
    if (pipe_fds[1] >= 0) {
        char b = 1;
        ssize_t n = write(pipe_fds[1], &b, 1);
        (void)n;
    }
    errno = saved;
}

}  // namespace

bool end_signals_install()
{
    if (pipe_fds[0] >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    pipe_fds[0] = fds[0];
    pipe_fds[1] = fds[1];
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, nullptr) != 0) return false;
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // A hangup or an interrupt that whoever started us chose to ignore
        // (nohup, a background job) stays ignored.
        struct sigaction old = {};
        if (sig != SIGTERM && sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        if (sigaction(sig, &sa, nullptr) != 0) return false;
    }
    return true;
}

void end_signals_bound(unsigned ms)
{
    struct sigaction sa = {};
    sa.sa_handler = on_bound;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGALRM, &sa, nullptr) != 0) return;
    bound_ms = sig_atomic_t(ms > 0 ? ms : 1);
}

bool end_signal_caught() { return caught != 0; }

int end_signal_fd() { return pipe_fds[0]; }
