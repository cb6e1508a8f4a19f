// Ten million ticks of the saver as it runs for real: WinMain, the saver
// window, the renderer drawing into the platform's screen, the headless host's
// clock, 100 balls. Over a simulated day and more nothing may drift: not the
// energy, not the balls' place on the screen, not a single window, context,
// GDI object, procedure instance or timer, and not the process's memory.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/molvane.h"
#include "core/ran0.h"
#include "host/headless/headless.h"
#include "host/common/program_run.h"
#include "platform/probe.h"
#include "program/molvane_module.h"
#include "program/skeleton.h"
#include "tests/temp_dir.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint64_t kTicks = 10'000'000;
constexpr uint64_t kTickMs = 10;
// Cheap invariants are checked every second of the saver's time, the
// process's memory every minute.
constexpr uint64_t kCheckMs = 1000;
constexpr uint64_t kSampleMs = 60'000;

// Unit masses and no factor 1/2: walls only flip a sign, and a collision
// keeps the sum in exact arithmetic, so what drifts is rounding alone.
long double energy()
{
    extended e = 0;
    for (int i = 0; i < maxmol; i++) e += a[i].vx * a[i].vx + a[i].vy * a[i].vy;
    return static_cast<long double>(e);
}

long double clock_ticks() { return std::round(static_cast<long double>(t) / 0.1L); }

struct Sample {
    uint64_t at;  // ms of the saver's time
    int windows, dcs, gdi, procs, timers;
    long rss_pages;
    size_t heap;
    bool operator==(const Sample&) const = default;
};

Sample take(uint64_t at)
{
    Sample s{at,
             platform_live_windows(),
             platform_live_dcs(),
             platform_live_gdi_objects(),
             platform_live_proc_instances(),
             platform_live_timers(),
             0,
             mallinfo2().uordblks};
    long size = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &s.rss_pages) != 2) s.rss_pages = -1;
        std::fclose(f);
    }
    return s;
}

std::string describe(const Sample& s)
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "at %llu s: %d windows, %d DCs, %d GDI objects, %d instances, %d timers, %ld KiB RSS, %zu heap bytes",
                  (unsigned long long)(s.at / 1000), s.windows, s.dcs, s.gdi, s.procs, s.timers,
                  s.rss_pages * (sysconf(_SC_PAGESIZE) / 1024), s.heap);
    return buf;
}

// Where a centre may be: between the bounds the walls keep it in, give or
// take what the fastest ball can travel in one tick (a ball is reflected at
// the tick after it crossed).
::testing::AssertionResult on_screen(long double travel)
{
    const long double R = cirkelradius;
    for (int i = 0; i < maxmol; i++) {
        const long double x = static_cast<long double>(a[i].x0 + a[i].vx * (t - a[i].t0));
        const long double y = static_cast<long double>(a[i].y0 + a[i].vy * (t - a[i].t0));
        if (!(x >= R - travel && x <= maxx + travel && y >= R - travel && y <= maxy + travel))
            return ::testing::AssertionFailure()
                   << "ball " << i << " at (" << x << ", " << y << ") at tick " << clock_ticks() << ", bounds [" << R
                   << ", " << maxx << "] x [" << R << ", " << maxy << "] +- " << travel;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Soak, TenMillionTicksOfAHundredBallsChangeNothingThatShouldStay)
{
    TempDir tmp("soak");
    ASSERT_FALSE(tmp.path.empty()) << "no temporary folder";
    const std::filesystem::path windir = tmp.path;
    std::ofstream(windir / "control.ini") << "[ScreenSaver.Molvane]\nNumberOfBalls=100\nBallSpeed=201\n"
                                             "TimerInteval=10\nPWProtected=0\n";

    HeadlessHost::Options o;
    o.width = kWidth;
    o.height = kHeight;
    o.windows_directory = windir.string();
    HeadlessHost host(o);
    // The gas is seeded from the host's pinned clock, as the molvane
    // executable arranges: every run is the same run.
    program_seed_from_platform(true);
    const HINSTANCE instance = platform_load_module(molvane_module);

    long double e0 = 0, worst = 0, travel = 0;
    std::vector<Sample> samples;
    samples.reserve(kTicks * kTickMs / kSampleMs + 1);  // no growth to mistake for a leak
    bool failed = false;
    uint64_t checks = 0;

    // Each check schedules the next one, so the host holds one event at a time.
    std::function<void()> check = [&] {
        const uint64_t now = host.now();
        if (e0 == 0) {
            ASSERT_EQ(maxmol, 100);
            e0 = energy();
            ASSERT_GT(e0, 0);
            travel = std::sqrt(e0) * 0.1L;
        }
        const long double e = energy();
        worst = std::max(worst, std::fabs(e - e0) / e0);
        ::testing::AssertionResult placed = on_screen(travel);
        if (!placed || worst > 1e-12L || failed) {
            failed = true;
            ADD_FAILURE() << (placed ? "energy drifted by " + std::to_string((double)worst) : placed.message());
            platform_end_program();
            return;
        }
        ++checks;
        if (now % kSampleMs == 0) samples.push_back(take(now));
        if (now < kTicks * kTickMs) host.at(now + kCheckMs, check);
    };
    host.at(kCheckMs, check);
    host.stop_at(kTicks * kTickMs + kTickMs / 2);

    EXPECT_EQ(host.run_winmain(WinMain, instance, "/s"), 0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(clock_ticks(), (long double)kTicks);
    EXPECT_EQ(checks, kTicks * kTickMs / kCheckMs);
    EXPECT_LE(worst, 1e-12L);
    std::printf("energy: worst relative change %.3Le over %llu ticks\n", worst, (unsigned long long)kTicks);

    // Flat: everything the saver holds while it runs is what it held in its
    // first minute. The heap in use may move by what an allocator rounds, the
    // resident set by a few pages touched for the first time late in the run;
    // a leak of one byte a tick would be ten megabytes.
    ASSERT_GE(samples.size(), 2u);
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    std::printf("first minute: %s\nlast minute:  %s\n", describe(first).c_str(), describe(last).c_str());
    EXPECT_EQ(first.windows, 1) << describe(first);
    EXPECT_EQ(first.timers, 1) << describe(first);
    EXPECT_EQ(first.dcs, 0) << describe(first);
    long worst_rss = first.rss_pages;
    size_t worst_heap = first.heap;
    for (const Sample& s : samples) {
        ASSERT_EQ(std::make_tuple(s.windows, s.dcs, s.gdi, s.procs, s.timers),
                  std::make_tuple(first.windows, first.dcs, first.gdi, first.procs, first.timers))
            << describe(s);
        worst_rss = std::max(worst_rss, s.rss_pages);
        worst_heap = std::max(worst_heap, s.heap);
    }
    const long page = sysconf(_SC_PAGESIZE);
    EXPECT_LE((last.rss_pages - first.rss_pages) * page, 512 * 1024) << describe(first) << "\n" << describe(last);
    EXPECT_LE((worst_rss - first.rss_pages) * page, 512 * 1024) << "highest RSS " << worst_rss * page / 1024 << " KiB";
    EXPECT_LE(last.heap, first.heap + 4096) << describe(first) << "\n" << describe(last);
    EXPECT_LE(worst_heap, first.heap + 4096) << "highest heap use " << worst_heap;

    // Once the saver has ended it holds nothing.
    EXPECT_EQ(platform_live_windows(), 0);
    EXPECT_EQ(platform_live_dcs(), 0);
    EXPECT_EQ(platform_live_gdi_objects(), 0);
    EXPECT_EQ(platform_live_proc_instances(), 0);
    EXPECT_EQ(platform_live_timers(), 0);
    program_seed_from_platform(false);
    EXPECT_TRUE(tmp.remove());
}
