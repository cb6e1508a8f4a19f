// The real clock a front end on a display runs the platform on.
#pragma once

#include <time.h>

#include <cstdint>

// Milliseconds on the monotonic clock, from wherever it starts.
inline uint64_t monotonic_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}
