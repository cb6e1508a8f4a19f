// One tick of the gas, drawing into nothing: the cost of the physics alone.

#include <benchmark/benchmark.h>

#include "bench/fixed_clock.h"
#include "core/molvane.h"

namespace {
int16_t screen_w, screen_h;
}  // namespace

void gasgraph_getscrdim(int16_t* w, int16_t* h)
{
    *w = screen_w;
    *h = screen_h;
}
void gasgraph_cirkel(int16_t, int16_t) {}
void gasgraph_sletcirkel(int16_t, int16_t) {}

static void BM_Tick(benchmark::State& state)
{
    screen_w = static_cast<int16_t>(state.range(1));
    screen_h = static_cast<int16_t>(state.range(2));
    set_ftime_source(bench_fixed_clock);
    gas_initialiser(static_cast<uint16_t>(state.range(0)), 201);
    // Let the kicks spread through the gas first, so the figure is that of a
    // saver that has been running for a while.
    for (int i = 0; i < 3000; i++) gas_iterer();
    for (auto _ : state) gas_iterer();
    state.SetLabel(std::to_string(state.range(0)) + " balls, " + std::to_string(state.range(1)) + "x" +
                   std::to_string(state.range(2)));
}

BENCHMARK(BM_Tick)
    ->ArgNames({"balls", "w", "h"})
    ->ArgsProduct({{1, 10, 50, 100}, {640}, {480}})
    ->ArgsProduct({{1, 10, 50, 100}, {1920}, {1080}})
    ->ArgsProduct({{1, 10, 50, 100}, {3840}, {2160}})
    ->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
