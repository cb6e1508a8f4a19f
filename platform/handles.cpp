// The handle table: every object the program can name is a 16-bit number.
#include "platform/internal.h"

namespace plat {

namespace {

// Below this, numbers are left free so that a handle never looks like a
// COLOR_ index plus 1 or another small constant.
constexpr HANDLE kFirstHandle = 0x40;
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

Object* lookup(HANDLE h, Kind kind)
{
    if (h < kFirstHandle) return nullptr;
    size_t i = h - kFirstHandle;
    if (i >= g->slots.size()) return nullptr;
    Object* o = g->slots[i].obj.get();
    return o && o->kind == kind ? o : nullptr;
}

Object* lookup_any(HANDLE h)
{
    if (h < kFirstHandle) return nullptr;
    size_t i = h - kFirstHandle;
    return i < g->slots.size() ? g->slots[i].obj.get() : nullptr;
}

void free_handle(HANDLE h)
{
    if (h < kFirstHandle) return;
    size_t i = h - kFirstHandle;
    if (i >= g->slots.size() || !g->slots[i].obj) return;
    g->slots[i].obj.reset();
    g->free_handles.push_back(h);
}

}  // namespace plat
