// The time of day the benchmarks seed the gas from: one clock for all of
// them, so that bench_core and bench_saver time the same gas and
// bench/table.sh compares like with like.
#pragma once

#include "core/ran0.h"

inline void bench_fixed_clock(timeb_ms* tb) { *tb = {700000000, 500}; }
