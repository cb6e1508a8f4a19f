// GDI: the memory of the screen's pixels (see screen_memory.h).
#include "platform/gdi/screen_memory.h"

#include <new>

#include <sys/mman.h>

namespace plat {

namespace {

// The size of a huge page on x86-64 and most 64-bit systems; where it is
// another, the advice still holds for whatever the system makes of it.
constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

void ScreenMemory::free_pages(void* start, size_t bytes) { munmap(start, bytes); }

void ScreenMemory::assign(size_t bytes)
{
    release();
    if (bytes == 0) bytes = 1;
    // A screen of more than half a huge page takes whole ones: 1920 by 1080
    // is 23 KiB short of one, and in small pages every row of a ball's would
    // be a page of its own again.
    const bool huge = bytes > kHugePage / 2;
    // Huge pages must start on their own boundary: map one more than the
    // span of whole ones needed and give back what lies outside the aligned
    // span.
    const size_t span = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    size_t want = huge ? span + kHugePage : bytes;
    void* p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(p);
    if (huge) {
        char* aligned =
            reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
        if (aligned > start) munmap(start, size_t(aligned - start));
        const size_t tail = size_t(start + want - (aligned + span));
        if (tail) munmap(aligned + span, tail);
        start = aligned;
        want = span;
        // Only advice: without transparent huge pages it changes nothing.
        madvise(start, want, MADV_HUGEPAGE);
    }
    map_ = start;
    map_bytes_ = want;
    px_ = reinterpret_cast<uint8_t*>(start);
}

}  // namespace plat
