// One gas on every machine: the whole state of the core (every ball's five
// reals bit for bit, its pixel and cell link, the grid, the clock, the bounds
// and the generator) hashed at checkpoints of runs of several set-ups. The
// expected hashes are those of the x87; the software type on any machine must
// give them too. The fast run stops at the first checkpoints; the long one
// (label "long") goes on to 300 000 ticks, about 50 minutes of the saver.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "tests/core/draw_stub.h"
#include "tests/rows.h"

namespace {

struct Checkpoint {
    int tick;
    uint64_t hash;
};

struct GasSetup {
    const char* name;
    struct {
        int16_t width, height;
        uint16_t balls, speed;
        uint32_t seconds;  // the time of day the generator is seeded from
        uint16_t millis;
    } gas;
    Checkpoint checkpoints[5];
};

struct Hash {
    uint64_t h = 14695981039346656037ull;
    void add(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; i++) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
    }
    void add(extended v)
    {
        const extended_bits b = bits_of(v);
        add(b.sign_exponent, 2);
        add(b.significand, 8);
    }
    void add(const molekyle* m) { add(m ? static_cast<uint64_t>(m - a) : 0xffff, 2); }
};

uint64_t state_hash()
{
    Hash h;
    h.add(maxmol, 2);
    h.add(static_cast<uint16_t>(maxx), 2);
    h.add(static_cast<uint16_t>(maxy), 2);
    h.add(static_cast<uint32_t>(idum), 4);
    h.add(t);
    h.add(extended(temperatur));
    for (const molekyle& m : a) {
        for (extended v : {m.t0, m.x0, m.y0, m.vx, m.vy}) h.add(v);
        h.add(static_cast<uint16_t>(m.gammelx), 2);
        h.add(static_cast<uint16_t>(m.gammely), 2);
        h.add(m.next);
    }
    for (auto& column : grid)
        for (molekyle* head : column) h.add(head);
    return h.h;
}

#ifdef MOLVANE_LONG_RUN
constexpr int kLastTick = 300000;
#else
constexpr int kLastTick = 3000;
#endif

// Computed in binary128 instead, the standard set-up's state differs from
// tick 15 on and its pixels from tick 143: the early checkpoints catch that.
const GasSetup kSetups[] = {
    {"Standard",
     {640, 480, 100, 201, 700000000, 500},
     {{1, 0x9f5564c50620bd84ull},
      {150, 0x443a2606d2128f32ull},
      {3000, 0xb9d662d9b1bc4012ull},
      {100000, 0x854f95f8e974eb56ull},
      {300000, 0x93954544e6589a81ull}}},
    {"FullHd",
     {1920, 1080, 100, 5000, 1700000000, 17},
     {{1, 0x20e157ef88ed2ac9ull},
      {150, 0x97458f917eddc0f1ull},
      {3000, 0xfce9eaf9279cefa2ull},
      {100000, 0x1adadad72e975812ull},
      {300000, 0xe6d367f57723b10dull}}},
    {"Small",
     {320, 200, 50, 201, 1234567890, 999},
     {{1, 0x7f96f619d199d140ull},
      {150, 0x47d656ea8b25aceaull},
      {3000, 0xeb7aac457db5439dull},
      {100000, 0xf3379964b1eeb2a0ull},
      {300000, 0x36f7d780fcf5264bull}}},
    {"CrowdedAndFast",
     {100, 100, 30, 65535, 42, 0},
     {{1, 0x3275ebb00f2d35b7ull},
      {150, 0x391006e72db41c67ull},
      {3000, 0x466932393cb03909ull},
      {100000, 0xff7807ddb282398aull},
      {300000, 0x4ad7d57c62e15aadull}}},
    {"FewAndSlow",
     {1024, 768, 7, 1, 999999999, 1},
     {{1, 0x807150bca42fc870ull},
      {150, 0xd8399999315a7fedull},
      {3000, 0x2bb764a603a2afe4ull},
      {100000, 0xc34369f55972703eull},
      {300000, 0x1f62db1ade632145ull}}},
};

// The tick is called as the program calls it, once a tick from outside, not
// folded into this loop: WebAssembly engines compile a function with their
// optimising tier only when it is entered again, so a loop that never
// returns would time the gas in their quick first tier.
void (*volatile tick_once)() = gas_iterer;

void PrintTo(const GasSetup& s, std::ostream* out) { *out << s.name; }

using Trajectory = Rows<::testing::Test, GasSetup>;

TEST_P(Trajectory, TheWholeStateHashesAsOnTheX87)
{
    const auto& s = GetParam().gas;
    reset_core();
    FakeScreen::reset(s.width, s.height);
    FakeScreen::recording = false;
    pin_time_of_day(s.seconds, s.millis);
    gas_initialiser(s.balls, s.speed);
    int tick = 0;
    for (const Checkpoint& c : GetParam().checkpoints) {
        SCOPED_TRACE("tick " + std::to_string(c.tick));
        if (c.tick > kLastTick) break;
        for (; tick < c.tick; tick++) tick_once();
        const uint64_t h = state_hash();
        EXPECT_EQ(h, c.hash) << GetParam().name << " at tick " << tick << ": 0x" << std::hex << h;
        if (h != c.hash) break;  // the later ones are off too
    }
}

INSTANTIATE_TEST_SUITE_P(, Trajectory, ::testing::ValuesIn(kSetups), row_name);

}  // namespace
