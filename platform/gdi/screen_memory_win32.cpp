// GDI: the screen's pixels on Windows, committed pages of their own, which
// the system hands out zeroed. Large pages need a privilege that a user's
// process does not hold, so they are not asked for.
#include "platform/gdi/screen_memory.h"

#include <new>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace plat {

void ScreenMemory::free_pages(void* start, size_t) { VirtualFree(start, 0, MEM_RELEASE); }

void ScreenMemory::assign(size_t pixels)
{
    release();
    if (pixels == 0) pixels = 1;
    if (pixels > SIZE_MAX / sizeof(uint32_t)) throw std::bad_alloc();
    const size_t bytes = pixels * sizeof(uint32_t);
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    map_ = p;
    map_bytes_ = bytes;
    px_ = static_cast<uint32_t*>(p);
}

}  // namespace plat
