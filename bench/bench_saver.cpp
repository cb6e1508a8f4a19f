// One whole tick of the saver as the screen sees it: the timer message
// through the window procedure, the gas, the renderer's drawing into the
// platform's screen, and the changed regions a host takes to present: the
// list alone (BM_SaverTick), or also their pixels copied out one after the
// other, as the X11 host packs them for the server (BM_SaverTickCopy).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/fixed_clock.h"
#include "host/common/pixels.h"
#include "host/headless/headless.h"
#include "program/molvane_module.h"
#include "program/resource.h"
#include "program/gasmain.h"
#include "program/skeleton.h"

namespace {

void saver_tick(benchmark::State& state, bool copy)
{
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const auto windir = std::filesystem::temp_directory_path() / "molvane-bench";
    std::filesystem::create_directories(windir);
    std::ofstream(windir / "control.ini") << "[ScreenSaver.Molvane]\nNumberOfBalls=" << state.range(0) << "\n";

    HeadlessHost::Options o;
    o.width = width;
    o.height = height;
    o.windows_directory = windir.string();
    HeadlessHost host(o);
    hMainInstance = platform_load_module(molvane_module);
    LoadString(hMainInstance, idsAppName, szAppName, sizeof szAppName);
    set_ftime_source(bench_fixed_clock);
    AppInit(hMainInstance, 0, SW_SHOWNORMAL, (LPSTR) "/s");
    host.run_for(30000);  // 3000 ticks, as bench_core: the kicks spread through the gas

    // The host's image, into which the changed regions go one after the
    // other in 32-bit pixels, as a front end packs them.
    std::vector<uint32_t> packed(copy ? static_cast<size_t>(width) * height : 0);
    PixelTable table;
    RECT dirty[256];
    for (auto _ : state) {
        SendMessage(hMainWindow, WM_TIMER, ID_TIMER, 0);
        const PlatformScreen screen = platform_screen();
        const size_t n = platform_take_dirty(dirty, 256);
        if (!copy) continue;
        uint32_t* to = packed.data();
        const uint32_t* words = table.follow(screen);
        for (size_t i = 0; i < n; i++) {
            const int w = dirty[i].right - dirty[i].left, h = dirty[i].bottom - dirty[i].top;
            convert_pixels(&screen.pixels[static_cast<size_t>(dirty[i].top) * screen.pitch + dirty[i].left],
                           screen.pitch, w, h, 1, words, to, w);
            to += static_cast<size_t>(w) * h;
        }
        benchmark::DoNotOptimize(packed.data());
    }
    DestroyWindow(hMainWindow);
    set_ftime_source(nullptr);
    std::filesystem::remove_all(windir);
}

void BM_SaverTick(benchmark::State& state) { saver_tick(state, false); }
void BM_SaverTickCopy(benchmark::State& state) { saver_tick(state, true); }

// The same balls and screens as bench_core, so that bench/table.sh can set
// them side by side.
void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"balls", "w", "h"});
    for (int balls : {10, 50, 100})
        for (auto [w, h] : {std::pair{640, 480}, {1920, 1080}, {3840, 2160}}) b->Args({balls, w, h});
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_SaverTick)->Apply(sizes);
BENCHMARK(BM_SaverTickCopy)->Apply(sizes);
