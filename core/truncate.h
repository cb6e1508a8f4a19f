// Truncation of an extended real toward zero, for values well inside the
// 32-bit range (|v| < 2^31), without the rounding-mode switch that the
// compiler's own conversion makes on x87 around every truncation: that
// switch (two control-word loads) waits for everything in flight and
// costs more than the rest of a ball's step.
//
// The value goes to double first, which may round it to a neighbouring
// integer when it lies within double's spacing of one (at most 2^-22 here);
// the SSE truncation of that double is then off by at most one, in the
// direction the comparison in extended precision shows. The result is the
// exact truncation of v, in any rounding mode.
#pragma once

#include <cstdint>

#include "core/extended.h"

inline int32_t truncate_toward_zero(extended v)
{
#ifndef MOLVANE_HARDWARE_EXTENDED
    // The software type truncates exactly, and with no mode to switch.
    return static_cast<int32_t>(v);
#else
    const int32_t i = static_cast<int32_t>(static_cast<double>(v));
    if (v > 0 && static_cast<extended>(i) > v) return i - 1;
    if (v < 0 && static_cast<extended>(i) < v) return i + 1;
    return i;
#endif
}
