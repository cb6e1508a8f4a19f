// The gas's real type taken apart, for tests that run on either kind of it.
#pragma once

#include <cstdint>

#include "core/extended.h"
#include "tests/x87_bits.h"

// The value with the given x87 fields.
inline extended extended_from_bits(uint16_t sign_exponent, uint64_t significand)
{
#ifdef MOLVANE_HARDWARE_EXTENDED
    return x87_value({sign_exponent, significand});
#else
    return soft_extended::from_bits(sign_exponent, significand);
#endif
}

// The neighbour of a finite value one place away from zero (outward) or
// toward it, as far as zero.
inline extended step_outward(extended v)
{
    extended_bits b = bits_of(v);
    if (++b.significand == 0) {
        b.significand = uint64_t{1} << 63;
        b.sign_exponent++;
    } else if (b.significand == uint64_t{1} << 63 && (b.sign_exponent & 0x7fff) == 0) {
        b.sign_exponent++;  // the largest denormal grows into the least normal
    }
    return extended_from_bits(b.sign_exponent, b.significand);
}

inline extended step_inward(extended v)
{
    extended_bits b = bits_of(v);
    if (b.significand == 0) return v;
    if (b.significand == uint64_t{1} << 63 && (b.sign_exponent & 0x7fff) > 1) {
        b.significand = ~uint64_t{0};
        b.sign_exponent--;
    } else {
        b.significand--;
        if (b.significand == (uint64_t{1} << 63) - 1 && (b.sign_exponent & 0x7fff) == 1) b.sign_exponent--;
    }
    return extended_from_bits(b.sign_exponent, b.significand);
}

// A copy the compiler cannot see through, so that an operation on it is
// carried out by the code under test rather than folded while compiling.
inline extended opaque(extended v)
{
#ifdef MOLVANE_HARDWARE_EXTENDED
    volatile extended x = v;
    return x;
#else
    return v;
#endif
}
