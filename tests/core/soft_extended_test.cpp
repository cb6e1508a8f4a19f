// The software 80-bit type against the x87: every operation the gas uses, on
// a table of the values where rounding, underflow and overflow are decided,
// each against each. Where the machine has an x87 every result is compared
// with the hardware's; everywhere the digest of all results must be the one
// the x87 gives, so that a machine without one is checked against it too.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/soft_extended.h"
#include "tests/x87_bits.h"

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define HAVE_X87 1
#endif

namespace {

constexpr uint64_t kTop = uint64_t{1} << 63;
constexpr uint16_t kNeg = 0x8000;
constexpr uint16_t kOne = 16383;  // the exponent of 1

// Values where results turn: zeros, the denormal range and its edges, the
// least and greatest normals, powers of two with their neighbours, patterns
// whose products and sums fall on exact ties, values of the gas's own kind
// (pixels, times, speeds), infinities and NaNs.
std::vector<extended_bits> edge_values()
{
    std::vector<extended_bits> v = {
        {0, 0},
        {0, 1},  // least denormal
        {0, 2},
        {0, kTop - 1},           // greatest denormal
        {0, uint64_t{1} << 62},  // half the least normal
        {1, kTop},               // least normal
        {1, kTop | 1},
        {2, kTop},
        {kOne, kTop},                            // 1
        {kOne, kTop | 1},                        // 1 + one place
        {kOne - 1, ~uint64_t{0}},                // 1 - half a place
        {kOne, kTop | (uint64_t{1} << 31)},      // 1 + 2^-32: its square ties
        {kOne, 0xc000000000000000},              // 1.5
        {kOne + 1, 0xc000000000000000},          // 3
        {kOne - 2, 0xaaaaaaaaaaaaaaab},          // 1/3, rounded up
        {kOne - 4, 0xcccccccccccccccd},          // 0.1
        {kOne - 64, kTop},                       // 2^-64: half a place of 1
        {kOne - 65, kTop | 0x4000000000000000},  // 3 * 2^-66
        {kOne - 34, 0xdbe6fecebdedd5bf},         // 1e-10
        {kOne + 3, 0xa000000000000000},          // 10
        {kOne + 9, 0xa000000000000000},          // 640
        {kOne + 19, 0xf423f00000000000},         // 999999
        {kOne + 6, 0xc8801f8c3a4f2e1d},          // a speed: about 100.25
        {kOne + 63, kTop},                       // 2^63
        {kOne, ~uint64_t{1}},                    // 2 - 2^-62: times 1 + one place, rounds up to 2
        {kOne + 63, ~uint64_t{0}},               // 2^64 - 1
        {kOne + 30, 0xfffffffe00000000},         // 2^31 - 1
        {0x7ffe, kTop},
        {0x7ffe, ~uint64_t{0}},        // greatest finite
        {0x7fff, kTop},                // infinity
        {0x7fff, 0xc000000000000000},  // the default quiet NaN's payload
        {0x7fff, 0xc000000000000123},
        {0x7fff, 0xa000000000000000},  // signalling
        {0x7fff, 0x8000000000000abc},  // signalling, another payload
    };
    const size_t n = v.size();
    for (size_t i = 0; i < n; i++) v.push_back({static_cast<uint16_t>(v[i].sign_exponent | kNeg), v[i].significand});
    return v;
}

// Doubles to convert, and the extended values whose conversion to double and
// float has to round: ties, the carry into the exponent, denormal results.
const double kDoubles[] = {0.0,          -0.0,    0.1,           1e-10,   5.0,   999999.0, DBL_MIN,
                           DBL_TRUE_MIN, DBL_MAX, -DBL_TRUE_MIN, 1.0 / 3, 1e300, -1e-310};

std::vector<extended_bits> narrowing_values()
{
    std::vector<extended_bits> v = edge_values();
    const uint64_t half_double = uint64_t{1} << 10, half_float = uint64_t{1} << 39;
    for (int e : {16383, 16383 - 1022, 16383 - 1023, 16383 - 1074, 16383 - 1075, 16383 + 1023, 16383 - 126, 16383 - 149,
                  16383 + 127, 16383 - 150}) {
        const uint16_t se = static_cast<uint16_t>(e);
        for (uint64_t m : {kTop | half_double, kTop | (3 * half_double), kTop | half_double | 1, ~uint64_t{0},
                           kTop | half_float, kTop | (3 * half_float), ~uint64_t{0} - (half_double - 1)}) {
            v.push_back({se, m});
            v.push_back({static_cast<uint16_t>(se | kNeg), m});
        }
    }
    return v;
}

soft_extended soft(extended_bits b) { return soft_extended::from_bits(b.sign_exponent, b.significand); }
extended_bits bits(soft_extended s) { return {s.sign_exponent(), s.significand()}; }

std::string hex(extended_bits b)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04x:%016llx", b.sign_exponent, static_cast<unsigned long long>(b.significand));
    return buf;
}

// FNV-1a over the results, in the order the tests produce them.
struct Digest {
    uint64_t h = 14695981039346656037ull;
    void add(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; i++) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
    }
    void add(extended_bits b)
    {
        add(b.sign_exponent, 2);
        add(b.significand, 8);
    }
};

enum Op { Add, Sub, Mul, Div };

soft_extended apply(Op op, soft_extended a, soft_extended b)
{
    switch (op) {
    case Add: return a + b;
    case Sub: return a - b;
    case Mul: return a * b;
    case Div: return a / b;
    }
    return a;
}

#ifdef HAVE_X87
long double apply(Op op, long double x, long double y)
{
    const volatile long double a = x, b = y;
    switch (op) {
    case Add: return a + b;
    case Sub: return a - b;
    case Mul: return a * b;
    case Div: return a / b;
    }
    return a;
}
#endif

class SoftExtendedOp : public ::testing::TestWithParam<Op> {};

TEST_P(SoftExtendedOp, EachEdgeValueWithEachGivesTheX87sBits)
{
    const Op op = GetParam();
    const std::vector<extended_bits> values = edge_values();
    Digest digest;
    for (extended_bits x : values)
        for (extended_bits y : values) {
            const extended_bits got = bits(apply(op, soft(x), soft(y)));
            digest.add(got);
#ifdef HAVE_X87
            const char* const kOpNames[] = {"+", "-", "*", "/"};
            const extended_bits want = x87_bits(apply(op, x87_value(x), x87_value(y)));
            EXPECT_TRUE(got == want) << hex(x) << " " << kOpNames[op] << " " << hex(y) << ": " << hex(got)
                                     << ", the x87 gives " << hex(want);
#endif
        }
    // What the x87 gives for the whole table.
    const uint64_t expected[] = {0x8108138fb3700d9dull, 0x949729789016651dull, 0x6d875190ac9f429dull,
                                 0xf2daf6b5f2d7027dull};
    EXPECT_EQ(digest.h, expected[op]) << std::hex << digest.h;
}

std::string op_name(const ::testing::TestParamInfo<Op>& info)
{
    const char* const names[] = {"Add", "Sub", "Mul", "Div"};
    return names[info.param];
}
INSTANTIATE_TEST_SUITE_P(Operations, SoftExtendedOp, ::testing::Values(Add, Sub, Mul, Div), op_name);

TEST(SoftExtended, ComparisonsOfEachEdgeValueWithEachAreThoseOfTheX87)
{
    const std::vector<extended_bits> values = edge_values();
    Digest digest;
    for (extended_bits x : values)
        for (extended_bits y : values) {
            const soft_extended a = soft(x), b = soft(y);
            const unsigned got = (a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 | (a != b) << 5;
            digest.add(got, 1);
#ifdef HAVE_X87
            const volatile long double p = x87_value(x), q = x87_value(y);
            const unsigned want =
                (p < q) | (p <= q) << 1 | (p > q) << 2 | (p >= q) << 3 | (p == q) << 4 | (p != q) << 5;
            EXPECT_EQ(got, want) << hex(x) << " against " << hex(y);
#endif
        }
    EXPECT_EQ(digest.h, 0xfaddb3022c22d62cull) << std::hex << digest.h;
}

TEST(SoftExtended, NarrowingToDoubleAndFloatRoundsAsTheX87)
{
    Digest digest;
    for (extended_bits x : narrowing_values()) {
        const double d = static_cast<double>(soft(x));
        const float f = static_cast<float>(soft(x));
        uint64_t db = 0;
        uint32_t fb = 0;
        std::memcpy(&db, &d, 8);
        std::memcpy(&fb, &f, 4);
        digest.add(db, 8);
        digest.add(fb, 4);
#ifdef HAVE_X87
        const volatile long double h = x87_value(x);
        const double hd = static_cast<double>(h);
        const float hf = static_cast<float>(h);
        EXPECT_EQ(std::memcmp(&d, &hd, 8), 0) << hex(x) << ": " << d << ", the x87 gives " << hd;
        EXPECT_EQ(std::memcmp(&f, &hf, 4), 0) << hex(x) << ": " << f << ", the x87 gives " << hf;
#endif
    }
    EXPECT_EQ(digest.h, 0x860ea60da6f6c259ull) << std::hex << digest.h;
}

TEST(SoftExtended, WideningIsExact)
{
    Digest digest;
    std::vector<double> doubles(std::begin(kDoubles), std::end(kDoubles));
    // A quiet and a signalling NaN: the x87 loads both as quiet.
    for (uint64_t nan : {0x7ff8000000000001ull, 0xfff4000000000000ull}) {
        double d = 0;
        std::memcpy(&d, &nan, 8);
        doubles.push_back(d);
    }
    for (double d : doubles) {
        const extended_bits got = bits(soft_extended(d));
        digest.add(got);
#ifdef HAVE_X87
        const volatile double vd = d;
        const extended_bits want = x87_bits(static_cast<long double>(vd));
        EXPECT_TRUE(got == want) << d << ": " << hex(got) << ", the x87 gives " << hex(want);
#endif
    }
    for (int32_t i : {0, 1, -1, 5, 25, 640, -32768, 32767, INT32_MAX, INT32_MIN}) {
        const extended_bits got = bits(soft_extended(i));
        digest.add(got);
#ifdef HAVE_X87
        const volatile int32_t vi = i;
        const extended_bits want = x87_bits(static_cast<long double>(vi));
        EXPECT_TRUE(got == want) << i;
#endif
    }
    for (float f : {0.13153779506683350f, 7.826369e-06f, 1.0f, FLT_TRUE_MIN}) digest.add(bits(soft_extended(f)));
    EXPECT_EQ(digest.h, 0x6ff95a171fac8e5eull) << std::hex << digest.h;
    // The binary128 of aarch64 and WebAssembly, and the x87 format itself,
    // come in unchanged where they can be held.
    EXPECT_EQ(bits(soft_extended(0.5L)).sign_exponent, kOne - 1);
    EXPECT_EQ(bits(soft_extended(-32768.0L)).significand, kTop);
    EXPECT_EQ(static_cast<long double>(soft_extended(-0.5L)), -0.5L);
}

TEST(SoftExtended, TruncationTowardZeroIntoIntegers)
{
    const struct {
        extended_bits v;
        int32_t want;
    } cases[] = {
        {{kOne, kTop}, 1},
        {{kOne - 1, ~uint64_t{0}}, 0},            // just below 1
        {{kOne | kNeg, 0xc000000000000000}, -1},  // -1.5
        {{kOne + 9, 0x9ffffffffffffff0}, 639},    // just below 640
        {{kOne + 30, 0xfffffffe00000000}, INT32_MAX},
        {{(kOne + 31) | kNeg, kTop}, INT32_MIN},
        {{0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.v));
        EXPECT_EQ(static_cast<int32_t>(soft(c.v)), c.want) << hex(c.v);
#ifdef HAVE_X87
        const volatile long double h = x87_value(c.v);
        EXPECT_EQ(static_cast<int32_t>(h), c.want) << hex(c.v);
#endif
    }
    // Out of range the language leaves the result open; ours is what the
    // x87's 32-bit store gives, the most negative integer.
    EXPECT_EQ(static_cast<int32_t>(soft({kOne + 31, kTop})), INT32_MIN);
    EXPECT_EQ(static_cast<int32_t>(soft({kOne + 200, kTop})), INT32_MIN);
    // The generator's draw: a product below 65536 stored as an unsigned 16-bit.
    EXPECT_EQ(static_cast<uint16_t>(soft_extended(0.13153779506683350f) * 65535), 8620);
}

}  // namespace
