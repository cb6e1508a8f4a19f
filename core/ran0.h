// Random numbers for the start-up kicks: the minimal-standard generator.
#pragma once

#include <cstdint>

// The time of day with milliseconds, as the standard library's clock gives it.
struct timeb_ms {
    uint32_t time;     // whole seconds since 1 January 1970, UTC
    uint16_t millitm;  // milliseconds within that second
};

typedef void (*ftime_source_fn)(timeb_ms* tb);

// Every reading of the time of day goes through here, so that a test, or a
// host asked for a reproducible run, can pin the clock. nullptr restores the
// system clock.
void set_ftime_source(ftime_source_fn fn);
void ftime_ms(timeb_ms* tb);

float ran0(int32_t* idum);
uint16_t random(uint16_t top);
void myrandomize();
