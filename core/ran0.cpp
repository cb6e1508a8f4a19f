// Park and Miller's minimal-standard generator, in Schrage's form, with the
// state masked on entry and exit as Numerical Recipes publishes it.

#include "core/ran0.h"

#include <chrono>

#include "core/molvane.h"

namespace {

// Supplies the gas's random draws. myrandomize seeds the global idum from a replaceable clock, and
// random then advances it through ran0, so a fixed clock repeats the same draws. A new clock
// source takes effect only at the next seeding.
const int32_t IA = 16807;
const int32_t IM = 2147483647;
const double AM = 1.0 / IM;
const int32_t IQ = 127773;
const int32_t IR = 2836;
const int32_t MASK = 123459876;

void system_ftime(timeb_ms* tb)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    tb->time = static_cast<uint32_t>(ms / 1000);
    tb->millitm = static_cast<uint16_t>(ms % 1000);
}

ftime_source_fn ftime_source = system_ftime;

}  // namespace

void set_ftime_source(ftime_source_fn fn) { ftime_source = fn ? fn : system_ftime; }

void ftime_ms(timeb_ms* tb) { ftime_source(tb); }

float ran0(int32_t* idum)
{
    int32_t k;
    float ans;

    *idum ^= MASK;
    // For states from 0 to IM the products fit 32 bits: the remainder is at most 127772, and 16807
    // * 127772 = 2147464004, below IM.
    k = *idum / IQ;
    *idum = IA * (*idum - k * IQ) - IR * k;
    if (*idum < 0) *idum += IM;
    // Rounding to float turns states close to IM into exactly 1.0, so random can return top
    // itself.
    ans = static_cast<float>(static_cast<extended>(AM) * *idum);
    *idum ^= MASK;
    return ans;
}

uint16_t random(uint16_t top)
{
    const float r = ran0(&idum);
    return static_cast<uint16_t>(static_cast<extended>(r) * top);
}

void myrandomize()
{
    timeb_ms tb;
    ftime_ms(&tb);
    // With 700000000 s and 500 ms the seed is 700000500.
    idum = static_cast<int32_t>(tb.time + tb.millitm);
}
