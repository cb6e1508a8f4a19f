// The x87 80-bit extended real in software: a 64-bit significand with an
// explicit integer bit, a 15-bit exponent biased by 16383, and every result
// rounded once to nearest, ties to even, with gradual underflow into
// denormals and overflow to infinity, as the x87 computes with its precision
// control at 64 bits. The gas computes in this format; where long double is
// not it (aarch64 and WebAssembly have binary128, some have plain double),
// this type takes its place so that every machine draws the same trajectories.
//
// The value is kept in the x87 layout itself (significand, then sign and
// exponent), so that a result can be compared bit for bit with the hardware's.
// Besides the four operations it does what a long double does in the
// gas: conversions from and to the integers, float and double, negation and
// the comparisons. NaNs propagate as the x87 propagates them (the quiet NaN
// of an operand, of two the larger significand) and an invalid operation
// gives the x87's default NaN. The gas itself never makes a NaN, an infinity
// or a denormal; they are here so that no operation can differ from the
// hardware's, whatever it is given.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>

class soft_extended;

namespace soft_extended_detail {

constexpr int32_t kBias = 16383;
constexpr int32_t kMaxExponent = 0x7fff;  // infinities and NaNs
constexpr uint16_t kSign = 0x8000;
constexpr uint64_t kTop = uint64_t{1} << 63;    // the integer bit
constexpr uint64_t kQuiet = uint64_t{1} << 62;  // a NaN's quiet bit

constexpr int leading_zeros(uint64_t v) { return std::countl_zero(v); }

// std::bit_cast, which the C++ library of some toolchains (Emscripten 3.1)
// still lacks; both compilers have the built-in.
template <class To, class From> constexpr To bit_cast(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

// The high and low halves of a 64 by 64 bit product. WebAssembly has no
// wider product than 64 bits: there the compiler would call a routine for
// the 128-bit one, slower than the four products written out.
constexpr void multiply(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo)
{
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
    __extension__ typedef unsigned __int128 wide;
    const wide p = static_cast<wide>(a) * b;
    *hi = static_cast<uint64_t>(p >> 64);
    *lo = static_cast<uint64_t>(p);
#else
    // The low half is the machine's own product; of the four 32-bit
    // products only their carries into the high half are added up.
    const uint64_t a0 = a & 0xffffffff, a1 = a >> 32, b0 = b & 0xffffffff, b1 = b >> 32;
    const uint64_t t = a1 * b0 + ((a0 * b0) >> 32);
    const uint64_t u = a0 * b1 + (t & 0xffffffff);
    *lo = a * b;
    *hi = a1 * b1 + (t >> 32) + (u >> 32);
#endif
}

// (u1 * 2^64 + u0) / v for a divisor with its top bit set and u1 < v, by
// schoolbook division in 32-bit digits (two 64-bit divisions and at most
// four corrections), which is quicker than a general 128-bit division where
// the machine has none.
constexpr uint64_t divide(uint64_t u1, uint64_t u0, uint64_t v, uint64_t* rest)
{
    const uint64_t b = uint64_t{1} << 32;
    const uint64_t vn1 = v >> 32, vn0 = v & 0xffffffff;
    const uint64_t un1 = u0 >> 32, un0 = u0 & 0xffffffff;

    uint64_t q1 = u1 / vn1, rhat = u1 - q1 * vn1;
    while (q1 >= b || q1 * vn0 > ((rhat << 32) | un1)) {
        q1--;
        rhat += vn1;
        if (rhat >= b) break;
    }
    const uint64_t un21 = (u1 << 32) + un1 - q1 * v;  // modulo 2^64: the true value is below v

    uint64_t q0 = un21 / vn1;
    rhat = un21 - q0 * vn1;
    while (q0 >= b || q0 * vn0 > ((rhat << 32) | un0)) {
        q0--;
        rhat += vn1;
        if (rhat >= b) break;
    }
    *rest = (un21 << 32) + un0 - q0 * v;
    return (q1 << 32) + q0;
}

// The quotient of (u1 * 2^64 + u0) / v as divide takes it, and in *extra what
// rounding needs of the rest: the next quotient bit at the top and whether
// anything lies below it.
constexpr uint64_t divide_for_rounding(uint64_t u1, uint64_t u0, uint64_t v, uint64_t* extra)
{
    uint64_t rest = 0;
    const uint64_t q = divide(u1, u0, v, &rest);
    *extra = 0;
    if (rest != 0) {
        const uint64_t other = v - rest;
        *extra = rest >= other ? (kTop | (rest != other)) : 1;
    }
    return q;
}

// Shifts sig:extra right by n bits, keeping in the lowest bit of extra
// whether any bit that fell out was set, so that rounding still sees it.
constexpr void shift_right_sticky(uint64_t* sig, uint64_t* extra, int32_t n)
{
    if (n == 0) return;
    if (n < 64) {
        *extra = (*sig << (64 - n)) | (*extra >> n) | ((*extra << (64 - n)) != 0);
        *sig >>= n;
    } else if (n == 64) {
        *extra = *sig | (*extra != 0);
        *sig = 0;
    } else if (n < 128) {
        // Rounding needs only the sticky bit here, but a subtraction that
        // then moves up a place needs the bits themselves.
        *extra = (*sig >> (n - 64)) | ((*sig << (128 - n)) != 0) | (*extra != 0);
        *sig = 0;
    } else {
        *extra = (*sig | *extra) != 0;
        *sig = 0;
    }
}

}  // namespace soft_extended_detail

class soft_extended {
public:
    soft_extended() = default;

    template <std::integral I> constexpr soft_extended(I v) noexcept
    {
        using namespace soft_extended_detail;
        const bool negative = v < 0;
        const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        if (magnitude == 0) {
            m_ = 0;
            se_ = 0;
            return;
        }
        const int lz = leading_zeros(magnitude);
        m_ = magnitude << lz;
        se_ = static_cast<uint16_t>((negative ? kSign : 0) | (kBias + 63 - lz));
    }

    constexpr soft_extended(double v) noexcept
    {
        using namespace soft_extended_detail;
        const uint64_t b = soft_extended_detail::bit_cast<uint64_t>(v);
        const uint16_t sign = (b >> 63) ? kSign : 0;
        const int32_t e = static_cast<int32_t>((b >> 52) & 0x7ff);
        const uint64_t f = b & ((uint64_t{1} << 52) - 1);
        if (e == 0x7ff) {
            // A signalling NaN is quietened on the way in, as the x87 loads it.
            m_ = kTop | (f << 11) | (f ? kQuiet : 0);
            se_ = sign | kMaxExponent;
        } else if (e == 0) {
            if (f == 0) {
                m_ = 0;
                se_ = sign;
            } else {
                const int lz = leading_zeros(f);
                m_ = f << lz;
                se_ = static_cast<uint16_t>(sign | (kBias + 63 - lz - 1074));
            }
        } else {
            m_ = kTop | (f << 11);
            se_ = static_cast<uint16_t>(sign | (e - 1023 + kBias));
        }
    }

    constexpr soft_extended(float v) noexcept : soft_extended(static_cast<double>(v)) {}

    [[gnu::always_inline]] constexpr soft_extended(long double v) noexcept;

    // The value with the given x87 fields: bit 15 of sign_exponent the sign,
    // the rest the biased exponent.
    static constexpr soft_extended from_bits(uint16_t sign_exponent, uint64_t significand)
    {
        soft_extended r;
        r.se_ = sign_exponent;
        r.m_ = significand;
        return r;
    }
    constexpr uint16_t sign_exponent() const { return se_; }
    constexpr uint64_t significand() const { return m_; }

    [[gnu::always_inline]] explicit constexpr operator double() const noexcept
    {
        // A value in double's normal range, as nearly all are, inline.
        const int32_t e = exponent() - soft_extended_detail::kBias + 1023;
        if (e >= 1 && e < 2046) {
            const uint64_t up = (m_ >> 10) & 1, tie = (m_ & 0x7ff) == 0x400;
            // The integer bit counts into the exponent field, and a carry
            // out of the fraction with it.
            const uint64_t f = ((m_ >> 11) + up) & ~tie;
            return soft_extended_detail::bit_cast<double>((uint64_t(se_ >> 15) << 63) + (uint64_t(e - 1) << 52) + f);
        }
        return soft_extended_detail::bit_cast<double>(narrow(52, 11));
    }
    explicit constexpr operator float() const noexcept
    {
        return soft_extended_detail::bit_cast<float>(static_cast<uint32_t>(narrow(23, 8)));
    }
    explicit operator long double() const noexcept;

    // Truncation toward zero. A value outside the target's range gives what
    // the x87's store gives at 32 and 64 bits, the most negative integer.
    template <std::integral I> explicit constexpr operator I() const noexcept
    {
        const int64_t v = to_int64();
        if constexpr (sizeof(I) == 4 && std::signed_integral<I>) {
            if (v < INT32_MIN || v > INT32_MAX) return INT32_MIN;
        }
        return static_cast<I>(v);
    }

    friend constexpr soft_extended operator-(soft_extended a)
    {
        a.se_ ^= soft_extended_detail::kSign;
        return a;
    }
    friend constexpr soft_extended operator+(soft_extended a) { return a; }

    // The sums and products of two normal values whose result is normal too,
    // nearly all the gas computes, are done inline, always: WebAssembly would
    // otherwise pass every value through memory. Everything else (zeros,
    // denormals, infinities, NaNs, operands far apart) goes the general way.
    [[gnu::always_inline]] friend constexpr soft_extended operator+(soft_extended a, soft_extended b)
    {
        soft_extended r;
        if (both_normal(a, b) && add_normal(a, b, &r)) return r;
        return from_fields(add_slow(a.m_, a.se_, b.m_, b.se_));
    }
    [[gnu::always_inline]] friend constexpr soft_extended operator-(soft_extended a, soft_extended b)
    {
        soft_extended r;
        const soft_extended negated = from_bits(b.se_ ^ soft_extended_detail::kSign, b.m_);
        if (both_normal(a, b) && add_normal(a, negated, &r)) return r;
        return from_fields(subtract_slow(a.m_, a.se_, b.m_, b.se_));
    }
    [[gnu::always_inline]] friend constexpr soft_extended operator*(soft_extended a, soft_extended b)
    {
        soft_extended r;
        if (both_normal(a, b) && multiply_normal(a, b, &r)) return r;
        return from_fields(multiply_slow(a.m_, a.se_, b.m_, b.se_));
    }
    friend constexpr soft_extended operator/(soft_extended a, soft_extended b)
    {
        return from_fields(divide_slow(a.m_, a.se_, b.m_, b.se_));
    }

    constexpr soft_extended& operator+=(soft_extended b) { return *this = *this + b; }
    constexpr soft_extended& operator-=(soft_extended b) { return *this = *this - b; }
    constexpr soft_extended& operator*=(soft_extended b) { return *this = *this * b; }
    constexpr soft_extended& operator/=(soft_extended b) { return *this = *this / b; }

    [[gnu::always_inline]] friend constexpr bool operator==(soft_extended a, soft_extended b)
    {
        if (a.is_nan() || b.is_nan()) return false;
        return (a.se_ == b.se_ && a.m_ == b.m_) || (a.m_ == 0 && b.m_ == 0);
    }
    [[gnu::always_inline]] friend constexpr bool operator<(soft_extended a, soft_extended b)
    {
        if (a.is_nan() || b.is_nan()) return false;
        const bool na = a.se_ & soft_extended_detail::kSign, nb = b.se_ & soft_extended_detail::kSign;
        if (na != nb) return na && (a.m_ | b.m_) != 0;
        const bool below = a.se_ < b.se_ || (a.se_ == b.se_ && a.m_ < b.m_);
        const bool above = a.se_ > b.se_ || (a.se_ == b.se_ && a.m_ > b.m_);
        return na ? above : below;
    }
    [[gnu::always_inline]] friend constexpr bool operator>(soft_extended a, soft_extended b) { return b < a; }
    [[gnu::always_inline]] friend constexpr bool operator<=(soft_extended a, soft_extended b)
    {
        return a < b || a == b;
    }
    [[gnu::always_inline]] friend constexpr bool operator>=(soft_extended a, soft_extended b)
    {
        return b < a || a == b;
    }

    constexpr bool is_nan() const { return (se_ & 0x7fff) == 0x7fff && (m_ << 1) != 0; }
    constexpr bool is_inf() const { return (se_ & 0x7fff) == 0x7fff && (m_ << 1) == 0; }
    constexpr bool sign_bit() const { return se_ & soft_extended_detail::kSign; }

    friend std::ostream& operator<<(std::ostream& out, soft_extended v);

private:
    uint64_t m_;
    uint16_t se_;

    constexpr bool special() const { return (se_ & 0x7fff) == 0x7fff; }
    constexpr int32_t exponent() const { return se_ & 0x7fff; }
    constexpr uint16_t sign() const { return se_ & soft_extended_detail::kSign; }

    static constexpr soft_extended pack(uint16_t sign, int32_t exponent, uint64_t sig)
    {
        return from_bits(static_cast<uint16_t>(sign | exponent), sig);
    }
    static constexpr soft_extended infinity(uint16_t sign) { return pack(sign, 0x7fff, soft_extended_detail::kTop); }
    static constexpr soft_extended default_nan()
    {
        return pack(soft_extended_detail::kSign, 0x7fff, soft_extended_detail::kTop | soft_extended_detail::kQuiet);
    }

    // The exponent and significand of a finite nonzero value with its
    // integer bit set: denormals are shifted up, below the least exponent.
    constexpr void normalised(int32_t* e, uint64_t* sig) const
    {
        *sig = m_;
        *e = exponent();
        if (*e == 0) {
            const int lz = soft_extended_detail::leading_zeros(m_);
            *sig = m_ << lz;
            *e = 1 - lz;
        }
    }

    // Rounds sig:extra (the integer bit at the top of sig, then bits below
    // the last place, of which the top one weighs half a place) to nearest,
    // ties to even, as a value of the biased exponent e; below the least
    // exponent it is shifted into a denormal first, so that it is rounded
    // once and in its own place.
    static constexpr soft_extended round_pack(uint16_t sign, int32_t e, uint64_t sig, uint64_t extra)
    {
        using namespace soft_extended_detail;
        const bool tiny = e <= 0;
        if (tiny) {
            shift_right_sticky(&sig, &extra, 1 - e);
            e = 0;
        }
        if (extra & kTop) {
            sig++;
            if (sig == 0) {
                sig = kTop;
                e++;
            } else if (extra == kTop) {
                sig &= ~uint64_t{1};
            }
        }
        if (tiny) return pack(sign, (sig & kTop) ? 1 : 0, sig);
        if (e >= kMaxExponent) return infinity(sign);
        return pack(sign, e, sig);
    }

    // A NaN operand's result: the quiet NaN of the operand, or of two a quiet
    // one before a signalling one, then the larger significand, then the
    // positive one.
    static constexpr soft_extended propagate_nan(soft_extended a, soft_extended b)
    {
        using namespace soft_extended_detail;
        if (a.is_nan() && b.is_nan()) {
            const bool qa = a.m_ & kQuiet, qb = b.m_ & kQuiet;
            if (qa != qb) return qa ? a : b;
            if (b.m_ > a.m_ || (b.m_ == a.m_ && a.sign_bit())) a = b;
        } else if (!a.is_nan()) {
            a = b;
        }
        a.m_ |= kQuiet;
        return a;
    }

    constexpr bool normal() const { return unsigned(se_ & 0x7fff) - 1u < 0x7ffeu; }
    // Both normal, found without a jump between the two tests.
    [[gnu::always_inline]] static constexpr bool both_normal(soft_extended a, soft_extended b)
    {
        return (unsigned(a.normal()) & unsigned(b.normal())) != 0;
    }

    // Equality and order of two values that are not NaNs; zeros of either
    // sign are equal.
    [[gnu::always_inline]] static constexpr bool same(soft_extended a, soft_extended b)
    {
        return ((a.se_ == b.se_) & (a.m_ == b.m_)) | ((a.m_ | b.m_) == 0);
    }
    [[gnu::always_inline]] static constexpr bool less(soft_extended a, soft_extended b)
    {
        const bool na = a.se_ & soft_extended_detail::kSign, nb = b.se_ & soft_extended_detail::kSign;
        const bool equal_se = a.se_ == b.se_;
        const bool below = (a.se_ < b.se_) | (equal_se & (a.m_ < b.m_));
        const bool above = (a.se_ > b.se_) | (equal_se & (a.m_ > b.m_));
        const bool same_sign = na ? above : below;
        return na != nb ? na & ((a.m_ | b.m_) != 0) : same_sign;
    }

    // Rounds sig:extra to nearest, ties to even, in place; false when the
    // result is no normal value (the caller then takes the general way).
    // Without branches where the data decide: whether a value rounds up is
    // a coin toss, and a mispredicted branch costs more than the arithmetic.
    // sig has its integer bit set, so a carry out of the rounding is the
    // one case that clears it, and leaves sig 0 for the integer bit alone.
    [[gnu::always_inline]] static constexpr bool round_normal(uint16_t sign, int32_t e, uint64_t sig, uint64_t extra,
                                                              soft_extended* r)
    {
        using namespace soft_extended_detail;
        sig += extra >> 63;
        e += int32_t((sig >> 63) ^ 1);
        sig = (sig | kTop) & ~uint64_t(extra == kTop);
        if (unsigned(e - 1) >= unsigned(kMaxExponent - 1)) return false;
        *r = pack(sign, e, sig);
        return true;
    }

    [[gnu::always_inline]] static constexpr bool add_normal(soft_extended a, soft_extended b, soft_extended* r)
    {
        using namespace soft_extended_detail;
        const int32_t e1 = a.exponent(), e2 = b.exponent();
        const bool subtract = (a.se_ ^ b.se_) & kSign;
        // The larger magnitude first.
        const bool swap = e1 < e2 || (e1 == e2 && a.m_ < b.m_);
        int32_t ea = swap ? e2 : e1;
        const int32_t eb = swap ? e1 : e2;
        const uint64_t sa = swap ? b.m_ : a.m_;
        uint64_t sb = swap ? a.m_ : b.m_;
        const uint16_t sign = (swap && subtract) ? a.sign() ^ kSign : a.sign();
        const int32_t d = ea - eb;
        if (d >= 64) return false;
        // sb's bits shifted out are all kept: the result below is exact
        // before its one rounding.
        const uint64_t extra = (sb << (63 - d)) << 1;
        sb >>= d;
        if (!subtract) {
            const uint64_t sum = sa + sb;
            const uint64_t carry = sum < sa;
            const uint64_t hi = (sum >> carry) | kTop;
            const uint64_t lo = carry ? (sum << 63) | (extra >> 1) | (extra & 1) : extra;
            return round_normal(sign, ea + int32_t(carry), hi, lo, r);
        }
        uint64_t lo = uint64_t{0} - extra;
        uint64_t hi = sa - sb - (extra != 0);
        if (hi == 0) {
            if (lo != 0) return false;
            *r = pack(0, 0, 0);  // x - x is +0 when rounding to nearest
            return true;
        }
        const int lz = leading_zeros(hi);
        hi = (hi << lz) | ((lo >> 1) >> (63 - lz));
        lo <<= lz;
        return round_normal(sign, ea - lz, hi, lo, r);
    }

    [[gnu::always_inline]] static constexpr bool multiply_normal(soft_extended a, soft_extended b, soft_extended* r)
    {
        using namespace soft_extended_detail;
        uint64_t hi = 0, lo = 0;
        soft_extended_detail::multiply(a.m_, b.m_, &hi, &lo);
        // The product of two significands has its top bit in one of two places.
        // Doubled by adding to itself where it lies low, not by a shift
        // of a variable count.
        const uint64_t low = (hi >> 63) ^ 1, keep = uint64_t{0} - low;
        hi += (hi & keep) + ((lo >> 63) & low);
        lo += lo & keep;
        const int32_t e = a.exponent() + b.exponent() - kBias + 1 - int32_t(low);
        return round_normal((a.se_ ^ b.se_) & kSign, e, hi, lo, r);
    }

    // The ways out of the inline operations take the fields themselves, and
    // give them back as one wide integer where there is one: in WebAssembly
    // a value passed or returned whole goes through memory, and the inline
    // path's results would be made to go the same way.
#ifdef __SIZEOF_INT128__
    __extension__ typedef unsigned __int128 fields;
    static constexpr fields fields_of(soft_extended v) { return (fields(v.se_) << 64) | v.m_; }
    static constexpr soft_extended from_fields(fields f) { return from_bits(uint16_t(f >> 64), uint64_t(f)); }
#else
    typedef soft_extended fields;
    static constexpr fields fields_of(soft_extended v) { return v; }
    static constexpr soft_extended from_fields(fields f) { return f; }
#endif
    [[gnu::noinline]] static constexpr fields add_slow(uint64_t am, uint16_t ase, uint64_t bm, uint16_t bse)
    {
        return fields_of(add(from_bits(ase, am), from_bits(bse, bm)));
    }
    // A NaN keeps its sign: it is the one operand a difference does not negate.
    [[gnu::noinline]] static constexpr fields subtract_slow(uint64_t am, uint16_t ase, uint64_t bm, uint16_t bse)
    {
        const soft_extended b = from_bits(bse, bm);
        return fields_of(add(from_bits(ase, am), b.is_nan() ? b : -b));
    }
    [[gnu::noinline]] static constexpr fields multiply_slow(uint64_t am, uint16_t ase, uint64_t bm, uint16_t bse)
    {
        return fields_of(multiply(from_bits(ase, am), from_bits(bse, bm)));
    }
    [[gnu::noinline]] static constexpr fields divide_slow(uint64_t am, uint16_t ase, uint64_t bm, uint16_t bse)
    {
        const soft_extended a = from_bits(ase, am), b = from_bits(bse, bm);
        soft_extended r;
        if (a.normal() && b.normal() && divide_normal(a, b, &r)) return fields_of(r);
        return fields_of(divide(a, b));
    }

    // The quotient of two normal values whose result is normal too: both
    // significands have their integer bit, so the quotient's lies in one of
    // two places and needs no shift.
    static constexpr bool divide_normal(soft_extended a, soft_extended b, soft_extended* r)
    {
        using namespace soft_extended_detail;
        const uint64_t sa = a.m_, sb = b.m_;
        const bool up = sa >= sb;
        const uint64_t u1 = up ? sa >> 1 : sa, u0 = up ? sa << 63 : 0;
        uint64_t extra = 0;
        const uint64_t q = divide_for_rounding(u1, u0, sb, &extra);
        const int32_t e = a.exponent() - b.exponent() + kBias - int32_t(!up);
        return round_normal((a.se_ ^ b.se_) & kSign, e, q, extra, r);
    }

    static constexpr soft_extended add(soft_extended a, soft_extended b)
    {
        if (a.special() || b.special()) return add_special(a, b);
        return ((a.se_ ^ b.se_) & soft_extended_detail::kSign) ? subtract_magnitudes(a, b) : add_magnitudes(a, b);
    }

    static constexpr soft_extended add_special(soft_extended a, soft_extended b)
    {
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        if (a.is_inf() && b.is_inf()) return a.sign() == b.sign() ? a : default_nan();
        return a.is_inf() ? a : b;
    }

    static constexpr soft_extended add_magnitudes(soft_extended a, soft_extended b)
    {
        using namespace soft_extended_detail;
        int32_t ea = a.exponent() ? a.exponent() : 1, eb = b.exponent() ? b.exponent() : 1;
        uint64_t sa = a.m_, sb = b.m_;
        if (ea < eb || (ea == eb && sa < sb)) {
            std::swap(ea, eb);
            std::swap(sa, sb);
        }
        uint64_t extra = 0;
        shift_right_sticky(&sb, &extra, ea - eb);
        uint64_t sum = sa + sb;
        if (sum < sa) {
            extra = (sum << 63) | (extra >> 1) | (extra & 1);
            sum = (sum >> 1) | kTop;
            ea++;
        } else if (!(sum & kTop)) {
            // Two denormals, or zeros: exact, and still below the least
            // exponent unless the sum carried into the integer bit.
            return pack(a.sign(), 0, sum);
        }
        return round_pack(a.sign(), ea, sum, extra);
    }

    static constexpr soft_extended subtract_magnitudes(soft_extended a, soft_extended b)
    {
        using namespace soft_extended_detail;
        int32_t ea = a.exponent() ? a.exponent() : 1, eb = b.exponent() ? b.exponent() : 1;
        uint64_t sa = a.m_, sb = b.m_;
        uint16_t sign = a.sign();
        if (ea < eb || (ea == eb && sa < sb)) {
            std::swap(ea, eb);
            std::swap(sa, sb);
            sign ^= kSign;
        }
        if (ea == eb) {
            uint64_t d = sa - sb;
            if (d == 0) return pack(0, 0, 0);  // x - x is +0 when rounding to nearest
            const int lz = leading_zeros(d);
            const int shift = lz < ea - 1 ? lz : ea - 1;
            d <<= shift;
            return pack(sign, (d & kTop) ? ea - shift : 0, d);
        }
        // ea > eb, so a is normal. Of sb's bits shifted out beyond the
        // 64 below the last place only a sticky bit is kept, which leaves the
        // difference odd in its last place and so rounding right; that happens
        // only two or more places apart, where the difference loses at most
        // one bit at the top. One place apart it is exact and may lose many.
        uint64_t extra = 0;
        shift_right_sticky(&sb, &extra, ea - eb);
        uint64_t lo = uint64_t{0} - extra;
        uint64_t hi = sa - sb - (extra != 0);
        if (hi == 0) {
            hi = lo;
            lo = 0;
            ea -= 64;
        }
        const int lz = leading_zeros(hi);
        if (lz != 0) {
            hi = (hi << lz) | (lo >> (64 - lz));
            lo <<= lz;
            ea -= lz;
        }
        return round_pack(sign, ea, hi, lo);
    }

    static constexpr soft_extended multiply(soft_extended a, soft_extended b)
    {
        using namespace soft_extended_detail;
        const uint16_t sign = (a.se_ ^ b.se_) & kSign;
        if (a.special() || b.special()) {
            if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
            if (a.m_ == 0 || b.m_ == 0) return default_nan();  // infinity times zero
            return infinity(sign);
        }
        if (a.m_ == 0 || b.m_ == 0) return pack(sign, 0, 0);
        int32_t ea = 0, eb = 0;
        uint64_t sa = 0, sb = 0;
        a.normalised(&ea, &sa);
        b.normalised(&eb, &sb);
        uint64_t hi = 0, lo = 0;
        soft_extended_detail::multiply(sa, sb, &hi, &lo);
        int32_t e = ea + eb - kBias + 1;
        if (!(hi & kTop)) {
            hi = (hi << 1) | (lo >> 63);
            lo <<= 1;
            e--;
        }
        return round_pack(sign, e, hi, lo);
    }

    static constexpr soft_extended divide(soft_extended a, soft_extended b)
    {
        using namespace soft_extended_detail;
        const uint16_t sign = (a.se_ ^ b.se_) & kSign;
        if (a.special() || b.special()) {
            if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
            if (a.special()) return b.special() ? default_nan() : infinity(sign);
            return pack(sign, 0, 0);  // finite over infinity
        }
        if (b.m_ == 0) return a.m_ == 0 ? default_nan() : infinity(sign);
        if (a.m_ == 0) return pack(sign, 0, 0);
        int32_t ea = 0, eb = 0;
        uint64_t sa = 0, sb = 0;
        a.normalised(&ea, &sa);
        b.normalised(&eb, &sb);
        int32_t e = ea - eb + kBias;
        uint64_t u1 = sa, u0 = 0;
        if (sa >= sb) {
            u1 = sa >> 1;
            u0 = sa << 63;
        } else {
            e--;
        }
        uint64_t extra = 0;
        const uint64_t q = divide_for_rounding(u1, u0, sb, &extra);
        return round_pack(sign, e, q, extra);
    }

    // The bits of the nearest binary value with `fraction` fraction bits and
    // `exponent_bits` exponent bits: double or float.
    constexpr uint64_t narrow(int fraction, int exponent_bits) const
    {
        using namespace soft_extended_detail;
        const int32_t bias = (1 << (exponent_bits - 1)) - 1;
        const uint64_t sign = static_cast<uint64_t>(se_ >> 15) << (fraction + exponent_bits);
        const uint64_t max_exponent = (uint64_t{1} << exponent_bits) - 1;
        if (special()) {
            if ((m_ << 1) == 0) return sign | (max_exponent << fraction);
            const uint64_t payload = (m_ << 1) >> (64 - fraction);
            return sign | (max_exponent << fraction) | payload | (uint64_t{1} << (fraction - 1));
        }
        if (m_ == 0) return sign;
        int32_t e = 0;
        uint64_t sig = 0;
        normalised(&e, &sig);
        e = e - kBias + bias;  // the target's biased exponent, the integer bit at the top of sig
        uint64_t extra = 0;
        // Keep the integer bit and `fraction` bits; a denormal of the target
        // keeps fewer, in one rounding.
        if (e >= static_cast<int32_t>(max_exponent)) return sign | (max_exponent << fraction);
        shift_right_sticky(&sig, &extra, (63 - fraction) + (e <= 0 ? 1 - e : 0));
        if (e <= 0) e = 0;
        if (extra & kTop) {
            sig++;
            if (extra == kTop) sig &= ~uint64_t{1};
        }
        // The integer bit counts into the exponent field, so a carry out of
        // the fraction, and a denormal rounded up to the least normal, land
        // in the right exponent by the addition alone.
        const uint64_t bits = (static_cast<uint64_t>(e > 0 ? e - 1 : 0) << fraction) + sig;
        if (bits >= (max_exponent << fraction)) return sign | (max_exponent << fraction);
        return sign | bits;
    }

    constexpr int64_t to_int64() const
    {
        using namespace soft_extended_detail;
        if (special()) return INT64_MIN;
        const int32_t e = exponent() - kBias;  // the integer bit's weight is 2^e
        if (m_ == 0 || e < 0) return 0;
        if (e >= 63) return INT64_MIN;
        const uint64_t magnitude = m_ >> (63 - e);
        return sign() ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    }
};

constexpr soft_extended::soft_extended(long double v) noexcept
{
#if LDBL_MANT_DIG == 64
    // The x87 format itself: its bytes are the value (those after the
    // sign and exponent are padding).
    struct X87 {
        uint64_t m;
        uint16_t se;
        unsigned char padding[sizeof(long double) - 10];
    };
    static_assert(sizeof(X87) == sizeof v);
    const X87 x = std::bit_cast<X87>(v);
    m_ = x.m;
    se_ = x.se;
#elif LDBL_MANT_DIG == 113
    // binary128 has the same sign and exponent, and 112 fraction bits to be
    // rounded to the 63 that follow the integer bit.
    // The gas's constants are doubles in a wider type: as doubles they come
    // in without any work once the compiler has folded the narrowing.
    const double d = static_cast<double>(v);
    if (static_cast<long double>(d) == v) {
        *this = soft_extended(d);
        return;
    }
    struct Halves {
        uint64_t lo, hi;
    };
    const Halves w = soft_extended_detail::bit_cast<Halves>(v);
    const uint64_t hi = w.hi, lo = w.lo;
    const uint16_t sign = (hi >> 63) ? soft_extended_detail::kSign : 0;
    const int32_t e = static_cast<int32_t>((hi >> 48) & 0x7fff);
    const uint64_t f_hi = hi & ((uint64_t{1} << 48) - 1);
    uint64_t sig = (f_hi << 15) | (lo >> 49);
    const uint64_t extra = lo << 15;
    if (e == 0x7fff) {
        *this = pack(sign, 0x7fff, soft_extended_detail::kTop | sig | ((f_hi | lo) ? soft_extended_detail::kQuiet : 0));
    } else if (e == 0) {
        // A denormal here has the same scale as one of the x87.
        *this = round_pack(sign, 1, sig, extra);
        if (!(m_ & soft_extended_detail::kTop)) se_ = sign;
    } else {
        *this = round_pack(sign, e, soft_extended_detail::kTop | sig, extra);
    }
#else
    *this = soft_extended(static_cast<double>(v));
#endif
}

inline soft_extended::operator long double() const noexcept
{
#if LDBL_MANT_DIG == 64
    long double v = 0;
    unsigned char bytes[sizeof v] = {};
    std::memcpy(bytes, &m_, 8);
    std::memcpy(bytes + 8, &se_, 2);
    std::memcpy(&v, bytes, sizeof v);
    return v;
#else
    // binary128 holds every x87 value exactly; a plain double does not.
    if (special() || m_ == 0) return static_cast<double>(*this);
    int32_t e = 0;
    uint64_t sig = 0;
    normalised(&e, &sig);
    const long double v = std::ldexp(static_cast<long double>(sig), e - soft_extended_detail::kBias - 63);
    return sign() ? -v : v;
#endif
}

inline std::ostream& operator<<(std::ostream& out, soft_extended v)
{
    const auto flags = out.flags();
    out << static_cast<double>(v) << " [" << std::hex << v.sign_exponent() << ":" << v.significand() << "]";
    out.flags(flags);
    return out;
}
