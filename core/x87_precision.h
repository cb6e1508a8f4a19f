// The x87's precision control. The gas computes in the x87's 80-bit format
// with its full 64-bit mantissa; a process whose control word rounds to 53
// or 24 bits (some runtimes start so, and a library may set it) would give
// other trajectories. A front end checks the word at start and puts the
// precision back; elsewhere than on the x87 there is nothing to check.
#pragma once

#include <cstdint>

#if (defined(__i386__) || defined(__x86_64__)) && !defined(__EMSCRIPTEN__)
#define MOLVANE_HAS_X87 1
#endif

// Bits 8 and 9 of the control word: 11 is 64 bits, 10 is 53, 00 is 24.
constexpr uint16_t kX87PrecisionMask = 0x0300, kX87Precision64 = 0x0300;

inline uint16_t x87_control_word()
{
#ifdef MOLVANE_HAS_X87
    uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
#else
    return kX87Precision64;
#endif
}

inline void x87_set_control_word(uint16_t word)
{
#ifdef MOLVANE_HAS_X87
    __asm__ volatile("fldcw %0" : : "m"(word));
#else
    (void)word;
#endif
}

// Sets the precision to 64 bits when it is not, leaving the rest of the
// word (rounding, exception masks) as it was; whether it had to.
inline bool x87_ensure_extended_precision()
{
    const uint16_t word = x87_control_word();
    if ((word & kX87PrecisionMask) == kX87Precision64) return false;
    x87_set_control_word((uint16_t)((word & ~kX87PrecisionMask) | kX87Precision64));
    return true;
}
