// A long double of the x87's 80-bit format taken apart into its fields and
// put together from them, for the tests that hold the software type against
// the hardware (only where long double is that format).
#pragma once

#include <cstring>

#include "core/extended.h"

inline extended_bits x87_bits(long double v)
{
    extended_bits b{};
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.sign_exponent, bytes + 8, 2);
    return b;
}

inline long double x87_value(extended_bits b)
{
    long double v = 0;
    unsigned char bytes[sizeof v] = {};
    std::memcpy(bytes, &b.significand, 8);
    std::memcpy(bytes + 8, &b.sign_exponent, 2);
    std::memcpy(&v, bytes, sizeof v);
    return v;
}
