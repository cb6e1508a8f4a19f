#include "host/common/signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>

namespace {

// The handlers belong to the whole process, so each case runs in a child of
// its own: what it was started with, the signal it gets, and whether that
// signal was noted (the flag and a readable pipe), as its exit code.
int child(void (*before)(), int sig)
{
    pid_t pid = fork();
    if (pid == 0) {
        before();
        if (!end_signals_install()) _exit(10);
        if (end_signal_caught()) _exit(11);
        raise(sig);
        pollfd p{end_signal_fd(), POLLIN, 0};
        const bool readable = poll(&p, 1, 0) == 1;
        _exit(end_signal_caught() ? (readable ? 1 : 12) : (readable ? 13 : 0));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

void defaults()
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
}
void ignore_hangup_and_interrupt()
{
    defaults();
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
}
void ignore_everything()
{
    ignore_hangup_and_interrupt();
    signal(SIGTERM, SIG_IGN);
}

TEST(EndSignals, AreNotedWithoutEndingTheProcessAndNohupIsKept)
{
    struct Case {
        const char* what;
        void (*before)();
        int sig;
        int expect;  // 1 noted, 0 not noted and still alive
    } cases[] = {
        {"SIGTERM", defaults, SIGTERM, 1},
        {"SIGINT", defaults, SIGINT, 1},
        {"SIGHUP", defaults, SIGHUP, 1},
        {"SIGHUP under nohup", ignore_hangup_and_interrupt, SIGHUP, 0},
        {"SIGINT of a background job", ignore_hangup_and_interrupt, SIGINT, 0},
        {"SIGTERM whatever was ignored", ignore_everything, SIGTERM, 1},
        {"SIGPIPE, which is ignored", defaults, SIGPIPE, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(child(c.before, c.sig), c.expect) << c.what;
}

// A run whose way out waits on a server that never answers still ends, with
// 0, once the bound after the signal has passed; without one it would sleep
// its five seconds and end with 20.
TEST(EndSignals, TheBoundEndsAWayOutThatWaitsForEver)
{
    pid_t pid = fork();
    if (pid == 0) {
        defaults();
        if (!end_signals_install()) _exit(10);
        end_signals_bound(50);
        raise(SIGTERM);
        if (!end_signal_caught()) _exit(11);
        sleep(5);
        _exit(20);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// With standard error a pipe whose reader has gone, a message fails and the
// run goes on.
TEST(EndSignals, AWriteToAClosedPipeFailsWithoutEndingTheProcess)
{
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (!end_signals_install()) _exit(10);
        int fds[2];
        if (pipe(fds) != 0) _exit(11);
        close(fds[0]);
        dup2(fds[1], 2);
        ssize_t n = write(2, "molvane: a message\n", 19);
        _exit(n < 0 && errno == EPIPE ? 0 : 12);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
