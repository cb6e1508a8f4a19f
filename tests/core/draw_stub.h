// A stand-in for the renderer: a screen of a chosen size that records what
// the core draws.
#pragma once

#include <cstdint>
#include <vector>

#include "core/molvane.h"

struct DrawCall {
    enum Kind { Draw, Erase } kind;
    int16_t x, y;
    bool operator==(const DrawCall&) const = default;
};

struct FakeScreen {
    static int16_t width, height;
    static bool recording;
    static std::vector<DrawCall> calls;
    static void reset(int16_t w, int16_t h)
    {
        width = w;
        height = h;
        recording = true;
        calls.clear();
    }
};

// Puts the core back into its state at program start.
void reset_core();

// Pins the time of day the core seeds its generator from.
void pin_time_of_day(uint32_t sec, uint16_t ms);

// Places ball `i` at (x0, y0) with velocity (vx, vy) and stamp t0.
void place(int i, extended x0, extended y0, extended vx, extended vy, extended t0 = 0);

// The stored generator state whose next call yields the inner state `inner`.
int32_t stored_state_before(int32_t inner);

// Kinetic energy of the balls in use, with unit masses and no factor 1/2.
extended energy();
