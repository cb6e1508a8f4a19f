// The real type of the gas: the 80-bit extended format of the x87, with its
// 64-bit significand. Where long double is that format the hardware computes
// it; elsewhere (binary128 on aarch64 and in WebAssembly, double on some) our
// own software type gives the same bits. MOLVANE_SOFT_EXTENDED asks for the
// software type on an x87 too, so that it can be checked against the hardware.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#if !defined(MOLVANE_SOFT_EXTENDED) && LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define MOLVANE_HARDWARE_EXTENDED 1
using extended = long double;
#else
#include "core/soft_extended.h"
using extended = soft_extended;
#endif

// The value's x87 fields: the sign and the biased exponent, and the 64-bit
// significand with its integer bit. Equal fields are the same value bit for
// bit on every machine.
struct extended_bits {
    uint16_t sign_exponent;
    uint64_t significand;
    bool operator==(const extended_bits&) const = default;
};

inline extended_bits bits_of(extended v)
{
#ifdef MOLVANE_HARDWARE_EXTENDED
    extended_bits b{};
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.sign_exponent, bytes + 8, 2);
    return b;
#else
    return {v.sign_exponent(), v.significand()};
#endif
}
