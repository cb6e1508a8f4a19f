// GDI: the memory of the screen's pixels: zeroed, and on a large screen laid in
// huge pages where the system offers them. A frame's drawing is scattered
// (a hundred small squares, each row of them in a page of its own with small
// pages), so with small pages nearly every row drawn misses the TLB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

class ScreenMemory {
public:
    ScreenMemory() = default;
    ~ScreenMemory() { release(); }
    ScreenMemory(const ScreenMemory&) = delete;
    ScreenMemory& operator=(const ScreenMemory&) = delete;

    // Room for this many bytes, all 0; what was there before is gone.
    // Throws std::bad_alloc when the system has no memory for it.
    void assign(size_t bytes);
    uint8_t* data() const { return px_; }
    // Gives the memory back; data() is then nullptr.
    void release()
    {
        if (map_) free_pages(map_, map_bytes_);
        map_ = nullptr;
        map_bytes_ = 0;
        px_ = nullptr;
    }

private:
    // Gives pages that assign took back to the system (each system's own
    // file: screen_memory.cpp, screen_memory_win32.cpp).
    static void free_pages(void* start, size_t bytes);

    void* map_ = nullptr;
    size_t map_bytes_ = 0;
    uint8_t* px_ = nullptr;
};

}  // namespace plat
