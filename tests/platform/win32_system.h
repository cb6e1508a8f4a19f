// Windows only: what the platform's tests need of the system, in a file of
// its own, as <windows.h> cannot share a unit with the platform's headers.
// This test executable started again as a child that runs one test, to be
// waited for or killed at any moment; the memory the process has committed.
#pragma once

#include <cstddef>
#include <string>

class ChildProcess {
public:
    // Runs the test `filter` of this executable with MOLVANE_CHILD set to role.
    ChildProcess(const std::string& filter, const std::string& role);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    // Its exit code once it ended; -1 when it could not be waited for.
    int wait();
    // Ends it at once, wherever it is, as a crash or the task manager would.
    void kill();

private:
    void* process_ = nullptr;
};

// Milliseconds of sleep.
void sleep_ms(unsigned ms);

// The bytes of the process's address space that are committed, from the
// system's list of its regions.
size_t committed_bytes();
