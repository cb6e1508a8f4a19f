// GDI: the screen's pixels on Windows, committed pages of their own, which
// the system hands out zeroed. Large pages need a privilege that a user's
// process does not hold, so they are not asked for.
#include "platform/gdi/screen_memory.h"

#include <new>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace plat {

void ScreenMemory::free_pages(void* start, size_t) { VirtualFree(start, 0, MEM_RELEASE); }

void ScreenMemory::assign(size_t bytes)
{
    release();
    if (bytes == 0) bytes = 1;
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    map_ = p;
    map_bytes_ = bytes;
    px_ = static_cast<uint8_t*>(p);
}

}  // namespace plat
