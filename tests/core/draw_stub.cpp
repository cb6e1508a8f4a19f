/*
 * Drawing calls from the core become entries in FakeScreen::calls, in call order, while recording
 * is on. A test calls reset_core first, since it clears the balls, the grid, the recorded calls
 * and the pinned clock, and then sets its own sizes or balls.
 */
#include "tests/core/draw_stub.h"

#include <cstring>

int16_t FakeScreen::width = 640;
int16_t FakeScreen::height = 480;
bool FakeScreen::recording = true;
std::vector<DrawCall> FakeScreen::calls;

void gasgraph_getscrdim(int16_t* w, int16_t* h)
{
    *w = FakeScreen::width;
    *h = FakeScreen::height;
}

void gasgraph_cirkel(int16_t x, int16_t y)
{
    if (FakeScreen::recording) FakeScreen::calls.push_back({DrawCall::Draw, x, y});
}

void gasgraph_sletcirkel(int16_t x, int16_t y)
{
    if (FakeScreen::recording) FakeScreen::calls.push_back({DrawCall::Erase, x, y});
}

namespace {
timeb_ms pinned;
void pinned_clock(timeb_ms* tb) { *tb = pinned; }
}  // namespace

void pin_time_of_day(uint32_t sec, uint16_t ms)
{
    pinned = {sec, ms};
    set_ftime_source(pinned_clock);
}

void reset_core()
{
    std::memset(static_cast<void*>(a), 0, sizeof a);
    maxmol = 0;
    sletgrid();
    t = 0;
    maxx = maxy = 0;
    temperatur = 0;
    idum = 0;
    FakeScreen::reset(640, 480);
    pin_time_of_day(700000000, 500);
}

// Leaves maxmol and the grid alone, so energy() counts the ball only once maxmol exceeds i.
void place(int i, extended x0, extended y0, extended vx, extended vy, extended t0)
{
    a[i].x0 = x0;
    a[i].y0 = y0;
    a[i].vx = vx;
    a[i].vy = vy;
    a[i].t0 = t0;
}

extended energy()
{
    extended e = 0;
    for (int i = 0; i < maxmol; i++) e += a[i].vx * a[i].vx + a[i].vy * a[i].vy;
    return e;
}

int32_t stored_state_before(int32_t inner)
{
    const int64_t m = 2147483647;
    int64_t inv = 1, base = 16807;  // 16807^(m-2) is the inverse of 16807 mod m
    for (int64_t e = m - 2; e; e >>= 1, base = base * base % m)
        if (e & 1) inv = inv * base % m;
    // The XOR comes last because it undoes the generator's first step: inner 16807 gives a product
    // of 1, hence state 123459877.
    return static_cast<int32_t>(inner * inv % m) ^ 123459876;
}
