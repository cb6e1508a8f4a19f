// Outputs and windows: each output's current mode and scale, and the windows
// on them (the screen's, and black covers on the other outputs when full
// screen), sized as the compositor configures them. A full-screen window is
// a lock surface while the saver locks the session, else a layer surface
// where the compositor has the layer shell, else a toplevel.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <unistd.h>

#include "host/common/clock.h"
#include "host/common/signals.h"
#include "host/wayland/wayland_state.h"

namespace {

using State = WaylandHost::State;
using Window = State::Window;

void output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t)
{
}
void output_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto* o = static_cast<State::Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->width = width;
        o->height = height;
    }
}
void output_done(void*, wl_output*) {}
void output_scale(void* data, wl_output*, int32_t factor) { static_cast<State::Output*>(data)->scale = factor; }
void output_name(void*, wl_output*, const char*) {}
void output_description(void*, wl_output*, const char*) {}
constexpr wl_output_listener kOutputListener = {output_geometry, output_mode, output_done,
                                                output_scale,    output_name, output_description};

// Another output's window: black, once for each size.
void paint_cover(Window& w)
{
    State::Buffer& b = w.buffers[0];
    if (!w.host->make_buffer(b, w.width, w.height)) return;
    std::fill(b.pixels, b.pixels + size_t(w.width) * w.height, 0u);
    wl_surface_attach(w.surface, b.buffer, 0, 0);
    w.host->damage_all(w);
    wl_surface_commit(w.surface);
}

// The size the compositor asked for, or the window's own when it leaves
// that to us: the buffers are made again when it changed.
void size_window(Window& w)
{
    State& s = *w.host;
    int width = w.pending_width * w.buffer_scale, height = w.pending_height * w.buffer_scale;
    if (s.setup.dialog && !w.cover) {
        // The dialogs' size, whatever the compositor offers.
        width = (s.view.right - s.view.left) * s.setup.scale;
        height = (s.view.bottom - s.view.top) * s.setup.scale;
    } else if (width <= 0 || height <= 0) {
        width = s.setup.screen_width * s.setup.scale;
        height = s.setup.screen_height * s.setup.scale;
    }
    if (width == w.width && height == w.height) return;
    w.width = width;
    w.height = height;
    for (State::Buffer& b : w.buffers) State::destroy_buffer(b);
    w.need_full = true;
    if (w.cover) {
        paint_cover(w);
    } else {
        s.place = s.placement_in(w);
    }
}

// A window of a fixed size, which a tiling compositor floats.
void fix_size(Window& w)
{
    const State& s = *w.host;
    const int width = (s.view.right - s.view.left) * s.setup.scale / w.buffer_scale;
    const int height = (s.view.bottom - s.view.top) * s.setup.scale / w.buffer_scale;
    xdg_toplevel_set_min_size(w.toplevel, width, height);
    xdg_toplevel_set_max_size(w.toplevel, width, height);
}

void xdg_surface_configure(void* data, xdg_surface* xdg, uint32_t serial)
{
    auto* w = static_cast<Window*>(data);
    xdg_surface_ack_configure(xdg, serial);
    w->configured = true;
    size_window(*w);
}
constexpr xdg_surface_listener kXdgSurfaceListener = {xdg_surface_configure};

void toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    auto* w = static_cast<Window*>(data);
    w->pending_width = width;
    w->pending_height = height;
}
void toplevel_close(void* data, xdg_toplevel*)
{
    auto* w = static_cast<Window*>(data);
    platform_request_close();
    w->host->fed = true;
}
// Bound at version 1: the events of later versions are not sent, and
// newer protocol files add members after these, left empty.
const xdg_toplevel_listener* toplevel_listener()
{
    static const xdg_toplevel_listener l = [] {
        xdg_toplevel_listener out{};
        out.configure = toplevel_configure;
        out.close = toplevel_close;
        return out;
    }();
    return &l;
}

void layer_configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    auto* w = static_cast<Window*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    w->pending_width = int(width);
    w->pending_height = int(height);
    w->configured = true;
    size_window(*w);
}
// The compositor will not show it again (its output went, say): as a close
// of a toplevel, which the program answers as it does any request to close.
void layer_closed(void* data, zwlr_layer_surface_v1*)
{
    auto* w = static_cast<Window*>(data);
    platform_request_close();
    w->host->fed = true;
}
constexpr zwlr_layer_surface_v1_listener kLayerListener = {layer_configure, layer_closed};

void lock_surface_configure(void* data, ext_session_lock_surface_v1* surface, uint32_t serial, uint32_t width,
                            uint32_t height)
{
    auto* w = static_cast<Window*>(data);
    ext_session_lock_surface_v1_ack_configure(surface, serial);
    w->pending_width = int(width);
    w->pending_height = int(height);
    w->configured = true;
    size_window(*w);
}
constexpr ext_session_lock_surface_v1_listener kLockSurfaceListener = {lock_surface_configure};

Window* make_window(State& s, bool cover, State::Output* output)
{
    auto w = std::make_unique<Window>();
    w->host = &s;
    w->cover = cover;
    w->surface = wl_compositor_create_surface(s.compositor);
    if (output) {
        w->buffer_scale = std::max(1, output->scale);
        if (s.compositor_version >= 3) wl_surface_set_buffer_scale(w->surface, w->buffer_scale);
    }
    if (output && s.lock) {
        w->lock_surface = ext_session_lock_v1_get_lock_surface(s.lock, w->surface, output->output);
        ext_session_lock_surface_v1_add_listener(w->lock_surface, &kLockSurfaceListener, w.get());
    } else if (output && s.layer_shell) {
        // The whole output, and the keyboard. A protected saver lies over
        // every window and panel; an unprotected one in the layer below,
        // over the windows, so that a locker started while it runs (in the
        // overlay layer, whose newer surfaces sway puts under older ones)
        // is seen over it.
        const uint32_t layer = s.setup.protect ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
        w->layer = zwlr_layer_shell_v1_get_layer_surface(s.layer_shell, w->surface, output->output, layer, "molvane");
        zwlr_layer_surface_v1_add_listener(w->layer, &kLayerListener, w.get());
        zwlr_layer_surface_v1_set_anchor(w->layer,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(w->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(w->layer, 1);
    } else {
        w->xdg = xdg_wm_base_get_xdg_surface(s.wm_base, w->surface);
        xdg_surface_add_listener(w->xdg, &kXdgSurfaceListener, w.get());
        w->toplevel = xdg_surface_get_toplevel(w->xdg);
        xdg_toplevel_add_listener(w->toplevel, toplevel_listener(), w.get());
        xdg_toplevel_set_title(w->toplevel, s.setup.title);
        xdg_toplevel_set_app_id(w->toplevel, "molvane");
        if (output) xdg_toplevel_set_fullscreen(w->toplevel, output->output);
        if (s.setup.dialog && !cover) {
            fix_size(*w);
            // The dialog's caption and frame are the window's own.
            if (s.decorations) {
                w->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(s.decorations, w->toplevel);
                zxdg_toplevel_decoration_v1_set_mode(w->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
            }
        }
    }
    // A lock surface's first commit brings its first buffer; the others' is
    // the empty one that asks for their first configure.
    if (!w->lock_surface) wl_surface_commit(w->surface);
    s.windows.push_back(std::move(w));
    return s.windows.back().get();
}

[[noreturn]] void cannot_show(const std::string& why)
{
    std::fprintf(stderr, "molvane: no window could be shown on Wayland within 2 seconds: %s\n", why.c_str());
    std::fflush(stderr);
    _exit(2);
}

void destroy_window(Window& w)
{
    for (State::Buffer& b : w.buffers) State::destroy_buffer(b);
    if (w.frame) wl_callback_destroy(w.frame);
    if (w.decoration) zxdg_toplevel_decoration_v1_destroy(w.decoration);
    if (w.toplevel) xdg_toplevel_destroy(w.toplevel);
    if (w.xdg) xdg_surface_destroy(w.xdg);
    if (w.layer) zwlr_layer_surface_v1_destroy(w.layer);
    if (w.lock_surface) ext_session_lock_surface_v1_destroy(w.lock_surface);
    if (w.surface) wl_surface_destroy(w.surface);
    w.frame = nullptr;
    w.toplevel = nullptr;
    w.decoration = nullptr;
    w.xdg = nullptr;
    w.layer = nullptr;
    w.lock_surface = nullptr;
    w.surface = nullptr;
}

void drop_windows(State& s)
{
    s.destroy_windows();
    s.windows.clear();
    s.gas = nullptr;
    s.pointer_over = nullptr;
}

}  // namespace

void WaylandHost::State::add_output(uint32_t name, uint32_t version)
{
    auto o = std::make_unique<Output>();
    o->name = name;
    o->output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
    wl_output_add_listener(o->output, &kOutputListener, o.get());
    outputs.push_back(std::move(o));
    // An output that comes while the saver is full screen gets its black
    // cover too (a lock surface, while the session is locked).
    if (opened && gas && setup.fullscreen) make_window(*this, true, outputs.back().get());
}

// Full screen: the other outputs' black windows first, so that the screen's
// own one opens last and takes the focus. A protected saver asks for the
// session's lock first; when the compositor refuses it, the windows are made
// again without it.
void WaylandHost::State::open_windows()
{
    if (opened) return;
    // A dialog's window opens at the size of the dialog, once there is one.
    if (setup.dialog && !platform_windows_bounds(&view)) return;
    opened = true;
    // Where the pointer is, the compositor says only as it enters a window.
    platform_lose_pointer();
    const bool fullscreen = setup.fullscreen && !outputs.empty();
    if (fullscreen && setup.protect) ask_lock();
    for (;;) {
        if (fullscreen) {
            const int shown = std::clamp(setup.output, 0, int(outputs.size()) - 1);
            for (int i = 0; i < int(outputs.size()); i++)
                if (i != shown) make_window(*this, true, outputs[size_t(i)].get());
            gas = make_window(*this, false, outputs[size_t(shown)].get());
        } else {
            gas = make_window(*this, false, nullptr);
        }
        const uint64_t until = monotonic_ms() + kShowWithinMs;
        for (;;) {
            bool all = true;
            for (const auto& w : windows) all = all && w->configured;
            if (all || lock_gone()) break;
            const uint64_t now = monotonic_ms();
            if (now >= until) cannot_show("the compositor did not answer the windows (no configure event came)");
            if (!read_connection(int(until - now))) cannot_show(connection_error());
            if (end_signal_caught()) return;
        }
        if (!lock_gone()) break;
        drop_windows(*this);
        settle_lock();
    }
    wl_display_flush(display);
}

// The lock ended while the saver ran: its surfaces are shown no more, and
// the windows are made again without it.
void WaylandHost::State::reopen_windows()
{
    drop_windows(*this);
    settle_lock();
    opened = false;
    open_windows();
}

void WaylandHost::State::destroy_windows()
{
    for (auto& w : windows) destroy_window(*w);
}

WaylandHost::State::Window* WaylandHost::State::window_of(wl_surface* surface) const
{
    for (const auto& w : windows)
        if (w->surface == surface) return w.get();
    return nullptr;
}

// Where the platform's screen lies in a window: centred, or for a dialog's
// window with the dialogs' corner at the window's.
ScreenPlacement WaylandHost::State::placement_in(const Window& w) const
{
    if (setup.dialog) return ScreenPlacement{setup.scale, -view.left * setup.scale, -view.top * setup.scale};
    const PlatformScreen screen = platform_screen();
    return place_screen(w.width, w.height, screen.width, screen.height, setup.scale);
}

// A dialog over the first that reaches beyond it (or one that goes) makes
// the window the size of them all; a window that moves or goes is drawn
// again whole, so that only the windows show.
void WaylandHost::State::follow_view()
{
    RECT v;
    if (!setup.dialog || !gas || !gas->configured || !platform_windows_bounds(&v)) return;
    RECT rects[16];
    const std::vector<RECT> now(rects, rects + platform_windows_rects(rects, 16));
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    if (!std::equal(now.begin(), now.end(), shown.begin(), shown.end(), same)) {
        shown = now;
        gas->need_full = true;
    }
    if (same(v, view)) return;
    view = v;
    fix_size(*gas);
    size_window(*gas);
}
