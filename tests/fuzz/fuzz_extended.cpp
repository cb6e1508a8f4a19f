// The software 80-bit type against the x87 on any operands: the four
// operations, the comparisons, narrowing to double and float, widening from
// double and int, truncation into int. Every result must be the hardware's,
// bit for bit.
//
// Input: two 10-byte x87 values (significand, then sign and exponent; the
// integer bit is made to agree with the exponent, as every value the
// arithmetic makes has it), then a double and an int32; what is missing is 0.
#include <cstdint>
#include <cstring>

#include "core/soft_extended.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/x87_bits.h"

namespace {

bool same(soft_extended s, long double h) { return extended_bits{s.sign_exponent(), s.significand()} == x87_bits(h); }

template <class T> bool same_bytes(T x, T y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char in[10 + 10 + 8 + 4] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    extended_bits x{}, y{};
    std::memcpy(&x.significand, in, 8);
    std::memcpy(&x.sign_exponent, in + 8, 2);
    std::memcpy(&y.significand, in + 10, 8);
    std::memcpy(&y.sign_exponent, in + 18, 2);
    for (extended_bits* b : {&x, &y}) {
        if (b->sign_exponent & 0x7fff)
            b->significand |= uint64_t{1} << 63;
        else
            b->significand &= ~(uint64_t{1} << 63);
    }
    double d = 0;
    int32_t i = 0;
    std::memcpy(&d, in + 20, 8);
    std::memcpy(&i, in + 28, 4);

    const soft_extended a = soft_extended::from_bits(x.sign_exponent, x.significand),
                        b = soft_extended::from_bits(y.sign_exponent, y.significand);
    const volatile long double p = static_cast<long double>(a), q = static_cast<long double>(b);
    FUZZ_CHECK(same(a + b, p + q));
    FUZZ_CHECK(same(a - b, p - q));
    FUZZ_CHECK(same(a * b, p * q));
    FUZZ_CHECK(same(a / b, p / q));
    FUZZ_CHECK((a < b) == (p < q) && (a <= b) == (p <= q) && (a > b) == (p > q) && (a >= b) == (p >= q));
    FUZZ_CHECK((a == b) == (p == q) && (a != b) == (p != q));
    FUZZ_CHECK(same_bytes(static_cast<double>(a), static_cast<double>(p)));
    FUZZ_CHECK(same_bytes(static_cast<float>(a), static_cast<float>(p)));
    const volatile double vd = d;
    const volatile int32_t vi = i;
    FUZZ_CHECK(same(soft_extended(d), static_cast<long double>(vd)));
    FUZZ_CHECK(same(soft_extended(i), static_cast<long double>(vi)));
    // Within the range of int32_t; beyond it the language leaves the result open.
    if (p > -2147483649.0L && p < 2147483648.0L) FUZZ_CHECK(static_cast<int32_t>(a) == static_cast<int32_t>(p));
    return 0;
}
