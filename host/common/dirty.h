// The screen's changes as a front end takes them for one frame.
#pragma once

#include <vector>

#include "platform/host.h"

// Every part of the screen changed since the last frame, in place of what
// out held: the platform hands them out a batch at a time, and a frame ends
// when a batch comes back short.
inline void take_all_dirty(std::vector<RECT>* out)
{
    out->clear();
    RECT batch[64];
    size_t n;
    do {
        n = platform_take_dirty(batch, 64);
        out->insert(out->end(), batch, batch + n);
    } while (n == 64);
}
