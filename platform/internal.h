// What every part of the platform shares: the handle table that names every
// object, and the host. Each part keeps the rest of its state in a header of
// its own (kernel/kernel_state.h, user/user_state.h, gdi/gdi_state.h), and
// offers the others its calls in another (kernel/kernel.h, user/user.h,
// gdi/gdi.h). Nothing here is seen by the program.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/gdi/region.h"
#include "platform/host.h"
#include "platform/module.h"
#include "platform/probe.h"
#include "platform/win16.h"

namespace plat {

// ---- Handles ------------------------------------------------------------------
enum class Kind : uint8_t { Free, Module, Window, DC, Bitmap, Brush, Pen, Font, Icon, Cursor, Hook };

struct Object {
    virtual ~Object() = default;
    Kind kind = Kind::Free;
    HANDLE handle = 0;
};

// Below this, numbers are left free so that a handle never looks like a
// COLOR_ index plus 1 or another small constant.
constexpr HANDLE kFirstHandle = 0x40;

HANDLE alloc_handle(std::unique_ptr<Object> obj);
// Every drawing call looks up its handles: these are inline, below.
inline Object* lookup(HANDLE h, Kind kind);
inline Object* lookup_any(HANDLE h);
void free_handle(HANDLE h);
// Frees the handle but hands its object back, for one to be used again.
std::unique_ptr<Object> take_handle(HANDLE h);

template <class T> T* get(HANDLE h) { return static_cast<T*>(lookup(h, T::kKind)); }

template <class T> T* make(HANDLE* out)
{
    auto obj = std::make_unique<T>();
    obj->kind = T::kKind;
    T* p = obj.get();
    *out = alloc_handle(std::move(obj));
    return *out ? p : nullptr;
}

// ---- What the parts share ---------------------------------------------------------
// The platform composes it with each part's state (platform.cpp).
struct Platform {
    PlatformHostCallbacks host{};
    bool running = false;
    uint64_t start_ms = 0;  // the host's clock at the start; message times count from it

    // handles
    struct Slot {
        std::unique_ptr<Object> obj;
    };
    std::vector<Slot> slots;
    std::deque<HANDLE> free_handles;
};

extern Platform* g;

inline Object* lookup_any(HANDLE h)
{
    if (h < kFirstHandle) return nullptr;
    size_t i = h - kFirstHandle;
    return i < g->slots.size() ? g->slots[i].obj.get() : nullptr;
}

inline Object* lookup(HANDLE h, Kind kind)
{
    Object* o = lookup_any(h);
    return o && o->kind == kind ? o : nullptr;
}

}  // namespace plat
