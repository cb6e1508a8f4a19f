#include "host/common/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;
int pipe_fds[2] = {-1, -1};

// Only async-signal-safe work here: a flag and one byte into the pipe (which
// is never drained, so a full pipe only means it is readable already).
void on_signal(int)
{
    int saved = errno;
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

bool end_signal_caught() { return caught != 0; }

int end_signal_fd() { return pipe_fds[0]; }
