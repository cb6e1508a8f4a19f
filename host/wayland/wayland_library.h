// libwayland-client and libxkbcommon, loaded when a run is shown on Wayland
// and not before: a run on X11 maps neither. Every function of theirs that
// the front end calls goes through a pointer that load_wayland_library()
// fills, under its own name: the names are macros for the pointers, set
// before the protocols' inline requests are seen, so those call through the
// pointers too. The protocols' interface descriptions are compiled in
// (wayland-scanner's code for the core protocol, xdg-shell, the session lock
// and wlroots' layer shell and input inhibitor).
//
// Include this header, never <wayland-client.h>, in the front end's files.
#pragma once

#include <string>

#include <wayland-client-core.h>
#include <xkbcommon/xkbcommon.h>

// An X-macro list: whatever macro is passed as X is applied to each name, so code that needs one
// thing per function can expand the list instead of repeating it. A name added here also needs its
// own #define below. Without that, a call still compiles but names the library's own symbol and
// bypasses the pointer.
#define MOLVANE_WAYLAND_FUNCTIONS(X)                                                                                   \
    X(wl_display_connect)                                                                                              \
    X(wl_display_disconnect)                                                                                           \
    X(wl_display_get_fd)                                                                                               \
    X(wl_display_get_error)                                                                                            \
    X(wl_display_dispatch_pending)                                                                                     \
    X(wl_display_prepare_read)                                                                                         \
    X(wl_display_read_events)                                                                                          \
    X(wl_display_cancel_read)                                                                                          \
    X(wl_display_flush)                                                                                                \
    X(wl_proxy_marshal_flags)                                                                                          \
    X(wl_proxy_add_listener)                                                                                           \
    X(wl_proxy_destroy)                                                                                                \
    X(wl_proxy_get_version)                                                                                            \
    X(wl_proxy_get_user_data)                                                                                          \
    X(wl_proxy_set_user_data)

// Kept apart from the list above because these names belong to the other library, so each list can
// be looked up in its own.
#define MOLVANE_XKB_FUNCTIONS(X)                                                                                       \
    X(xkb_context_new)                                                                                                 \
    X(xkb_context_unref)                                                                                               \
    X(xkb_keymap_new_from_string)                                                                                      \
    X(xkb_keymap_unref)                                                                                                \
    X(xkb_keymap_key_get_syms_by_level)                                                                                \
    X(xkb_keymap_key_repeats)                                                                                          \
    X(xkb_state_new)                                                                                                   \
    X(xkb_state_unref)                                                                                                 \
    X(xkb_state_update_mask)                                                                                           \
    X(xkb_state_key_get_layout)                                                                                        \
    X(xkb_state_key_get_utf8)                                                                                          \
    X(xkb_state_key_get_utf32)                                                                                         \
    X(xkb_state_mod_name_is_active)

// One pointer per listed function, null until loading fills it, so a call made before
// load_wayland_library() has succeeded goes through a null pointer.
struct WaylandLibrary {
// The type is taken from the library's own declaration, so pointer and function cannot disagree.
// decltype does not evaluate its operand, so naming the function here creates no reference for the
// linker.
#define MOLVANE_POINTER(name) decltype(&::name) p_##name = nullptr;
    // The first entry becomes decltype(&::wl_display_connect) p_wl_display_connect = nullptr; and
    // the rest follow suit. This has to stand before the #defines below: after them ::name would
    // expand to the pointer expression and no longer compile, while ## and # would still see the
    // plain name.
    MOLVANE_WAYLAND_FUNCTIONS(MOLVANE_POINTER)
    MOLVANE_XKB_FUNCTIONS(MOLVANE_POINTER)
#undef MOLVANE_POINTER
};
// The macros below expand to this one object, so the files that include this header share the same
// pointers.
extern WaylandLibrary wayland_library;

// Loads both libraries once; false, with the reason, when either is missing.
bool load_wayland_library(std::string* error);

// wl_display_connect(nullptr) becomes (*wayland_library.p_wl_display_connect)(nullptr); without
// the parentheses the call would bind before the dereference. These lines come after the two
// library headers, whose declarations they would otherwise rewrite.
#define wl_display_connect (*wayland_library.p_wl_display_connect)
#define wl_display_disconnect (*wayland_library.p_wl_display_disconnect)
#define wl_display_get_fd (*wayland_library.p_wl_display_get_fd)
#define wl_display_get_error (*wayland_library.p_wl_display_get_error)
#define wl_display_dispatch_pending (*wayland_library.p_wl_display_dispatch_pending)
// A successful call has to be paired with wl_display_read_events or wl_display_cancel_read. It
// fails while events are still queued, so those are dispatched first.
#define wl_display_prepare_read (*wayland_library.p_wl_display_prepare_read)
#define wl_display_read_events (*wayland_library.p_wl_display_read_events)
#define wl_display_cancel_read (*wayland_library.p_wl_display_cancel_read)
#define wl_display_flush (*wayland_library.p_wl_display_flush)
// The inline requests, such as wl_surface_commit, end here, so the entry is needed even though the
// front end's files do not name it.
#define wl_proxy_marshal_flags (*wayland_library.p_wl_proxy_marshal_flags)
// The library keeps the listener's address and makes no copy, so a listener table must outlive its
// object; the ones in the input and lock code are static or constexpr at namespace scope.
#define wl_proxy_add_listener (*wayland_library.p_wl_proxy_add_listener)
// Frees the client's side and sends no request, which is what destroy_lock() relies on while the
// session is locked.
#define wl_proxy_destroy (*wayland_library.p_wl_proxy_destroy)
#define wl_proxy_get_version (*wayland_library.p_wl_proxy_get_version)
#define wl_proxy_get_user_data (*wayland_library.p_wl_proxy_get_user_data)
#define wl_proxy_set_user_data (*wayland_library.p_wl_proxy_set_user_data)
#define xkb_context_new (*wayland_library.p_xkb_context_new)
#define xkb_context_unref (*wayland_library.p_xkb_context_unref)
#define xkb_keymap_new_from_string (*wayland_library.p_xkb_keymap_new_from_string)
#define xkb_keymap_unref (*wayland_library.p_xkb_keymap_unref)
// The symbols returned belong to the keymap and are not freed by the caller; first_level() copies
// out the first one.
#define xkb_keymap_key_get_syms_by_level (*wayland_library.p_xkb_keymap_key_get_syms_by_level)
#define xkb_keymap_key_repeats (*wayland_library.p_xkb_keymap_key_repeats)
#define xkb_state_new (*wayland_library.p_xkb_state_new)
#define xkb_state_unref (*wayland_library.p_xkb_state_unref)
// Modifiers follow the masks the compositor sends, so the list has no function for updating the
// state key by key.
#define xkb_state_update_mask (*wayland_library.p_xkb_state_update_mask)
#define xkb_state_key_get_layout (*wayland_library.p_xkb_state_key_get_layout)
#define xkb_state_key_get_utf8 (*wayland_library.p_xkb_state_key_get_utf8)
// Gives 0 for a key that types several characters, which is why press() then turns to
// xkb_state_key_get_utf8.
#define xkb_state_key_get_utf32 (*wayland_library.p_xkb_state_key_get_utf32)
// Gives 1 for active, 0 for inactive and -1 for a modifier the keymap lacks. Callers compare with
// > 0, since -1 taken as a bool would count as held.
#define xkb_state_mod_name_is_active (*wayland_library.p_xkb_state_mod_name_is_active)

#include <wayland-client-protocol.h>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "ext-session-lock-v1-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
