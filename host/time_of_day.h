// The time of day the physics seeds its start from, read through the
// platform: a host's pinned clock (the headless one, or --clock) then pins
// the gas too, and every run of it is the same run.
#pragma once

#include <cstdint>

#include "core/ran0.h"
#include "platform/host.h"

inline void time_of_day_from_platform(timeb_ms* tb)
{
    uint32_t sec = 0;
    uint16_t ms = 0;
    platform_time_of_day(&sec, &ms);
    tb->time = sec;
    tb->millitm = ms;
}
