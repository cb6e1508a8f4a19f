// The handle table: every object the program can name is a 16-bit number.
#include "platform/internal.h"

namespace plat {

namespace {

// A freed number waits until this many others are free, so that a stale
// handle does not at once name something new.
constexpr size_t kReuseDelay = 256;

}  // namespace

HANDLE alloc_handle(std::unique_ptr<Object> obj)
{
    HANDLE h = 0;
    if (g->free_handles.size() > kReuseDelay || g->slots.size() + kFirstHandle > 0xFFFF) {
        if (g->free_handles.empty()) return 0;
        h = g->free_handles.front();
        g->free_handles.pop_front();
    } else {
        h = static_cast<HANDLE>(kFirstHandle + g->slots.size());
        g->slots.emplace_back();
    }
    obj->handle = h;
    g->slots[h - kFirstHandle].obj = std::move(obj);
    return h;
}

void free_handle(HANDLE h)
{
    if (h < kFirstHandle) return;
    size_t i = h - kFirstHandle;
    if (i >= g->slots.size() || !g->slots[i].obj) return;
    g->slots[i].obj.reset();
    g->free_handles.push_back(h);
}

std::unique_ptr<Object> take_handle(HANDLE h)
{
    if (h < kFirstHandle) return nullptr;
    size_t i = h - kFirstHandle;
    if (i >= g->slots.size() || !g->slots[i].obj) return nullptr;
    std::unique_ptr<Object> obj = std::move(g->slots[i].obj);
    g->free_handles.push_back(h);
    return obj;
}

}  // namespace plat
