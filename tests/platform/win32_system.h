// Windows only: what the platform's tests need of the system, in a file of
// its own, as <windows.h> cannot share a unit with the platform's headers:
// a sleep, and the memory the process has committed. (Child processes:
// tests/win32_process.h.)
#pragma once

#include <cstddef>

// Milliseconds of sleep.
void sleep_ms(unsigned ms);

// The bytes of the process's address space that are committed, from the
// system's list of its regions.
size_t committed_bytes();
