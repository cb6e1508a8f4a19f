/*
 * Opens the two shared libraries and fills the pointers of wayland_library from them, the Wayland
 * client's first and then xkbcommon's. The first library or function not found ends the load with
 * its name in the error text. A load must have succeeded before any function in the lists is
 * called.
 */
#include <dlfcn.h>

// The real declarations first, for the pointers' types; the macros after.
#include <wayland-client-core.h>
#include <xkbcommon/xkbcommon.h>

#include "host/wayland/wayland_library.h"

WaylandLibrary wayland_library;

namespace {

// Each library by the name its package installs for programs to load.
constexpr const char* kWaylandClient = "libwayland-client.so.0";
constexpr const char* kXkbCommon = "libxkbcommon.so.0";

bool open_library(const char* file, void** handle, std::string* error)
{
    // A handle from an earlier attempt that failed later on is used again.
    if (*handle) return true;
    *handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!*handle) *error = std::string("cannot load ") + file + ": " + dlerror();
    return *handle != nullptr;
}

template <class F> bool resolve(void* handle, const char* name, F* out, std::string* error)
{
    *out = reinterpret_cast<F>(dlsym(handle, name));
    if (!*out) *error = std::string("the loaded Wayland libraries lack ") + name;
    return *out != nullptr;
}

}  // namespace

bool load_wayland_library(std::string* error)
{
    static void* client = nullptr;
    static void* xkb = nullptr;
    static bool loaded = false;
    if (loaded) return true;
    if (!open_library(kWaylandClient, &client, error) || !open_library(kXkbCommon, &xkb, error)) return false;
    WaylandLibrary& l = wayland_library;
// The return leaves load_wayland_library itself. The name is only stringized and pasted, which
// keeps the header's macro of the same name from expanding: dlsym gets "wl_display_flush", not the
// pointer expression.
#define MOLVANE_RESOLVE_WL(name)                                                                                       \
    if (!resolve(client, #name, &l.p_##name, error)) return false;
#define MOLVANE_RESOLVE_XKB(name)                                                                                      \
    if (!resolve(xkb, #name, &l.p_##name, error)) return false;
    MOLVANE_WAYLAND_FUNCTIONS(MOLVANE_RESOLVE_WL)
    MOLVANE_XKB_FUNCTIONS(MOLVANE_RESOLVE_XKB)
#undef MOLVANE_RESOLVE_WL
#undef MOLVANE_RESOLVE_XKB
    loaded = true;
    return true;
}
