/*
 * Shows the program's screen in Wayland windows and hands pointer, key and close events to the
 * platform, over a single connection. The platform drives it through the wait and pump callbacks:
 * the first call opens the windows, then both read the connection, whose listeners update the
 * shared State and mark input in fed, and present what changed on the screen. The compositor sets
 * the pace of frames: a new one goes out after the last one's frame callback, into a buffer it
 * does not hold. open_display must succeed before the rest is used, and set_window must come
 * before the first wait or pump.
 */
#include "host/wayland/wayland_host.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/common/clock.h"
#include "host/common/dirty.h"
#include "host/common/scale.h"
#include "host/common/signals.h"
#include "host/wayland/wayland_keys.h"
#include "host/wayland/wayland_library.h"

namespace {

// The windows must have been configured by then, or they will not be shown.
constexpr uint64_t kShowWithinMs = 2000;
// While the program keeps busy and never waits, the connection is still
// read this often.
constexpr uint64_t kReadEveryMs = 5;

// The pointer over the program's windows: an arrow, black with a white
// edge, its tip at the top left.
constexpr int kCursorWidth = 12, kCursorHeight = 19;
// X is opaque black, a dot is white and a space is transparent. show_pointer reads kCursorWidth
// characters from each row, so the strings must keep that length.
const char* const kCursor[kCursorHeight] = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ", "X.....X     ",
    "X......X    ", "X.......X   ", "X........X  ", "X.........X ", "X......XXXXX", "X...X..X    ", "X..XX..X    ",
    "X.X  X..X   ", "XX   X..X   ", "X     X..X  ", "      X..X  ", "       XX   ",
};

}  // namespace

// Its address is the data pointer of many listeners and the ctx of the platform callbacks, so it
// must not move while the connection is open.
struct WaylandHost::State {
    // One buffer of shared memory, and the parts of the screen it lacks.
    struct Buffer {
        // Null until make_buffer fills it in, which present does when it first needs the buffer or
        // after a change of size.
        wl_buffer* buffer = nullptr;
        // The memory shared with the compositor, in rows of exactly width pixels.
        uint32_t* pixels = nullptr;
        size_t bytes = 0;
        int width = 0, height = 0;
        bool busy = false;  // the compositor has it
        // The whole screen has to be copied before this buffer is shown; the stale list is then of
        // no account.
        bool all_stale = true;
        std::vector<RECT> stale;  // screen rectangles changed since it was last drawn
    };

    // A toplevel window: the screen's, or another output's black one.
    struct Window {
        // The listeners of a window get the Window as their data and reach the host through this.
        State* host = nullptr;
        wl_surface* surface = nullptr;
        xdg_surface* xdg = nullptr;
        xdg_toplevel* toplevel = nullptr;
        bool cover = false;
        // Set by the first xdg_surface configure. A buffer may not be attached before that, so
        // present holds back until then.
        bool configured = false;
        int pending_width = 0, pending_height = 0;  // logical, from the last configure
        // Buffer pixels to one logical pixel: with 2, a configure of 960x540 gives buffers of
        // 1920x1080.
        int buffer_scale = 1;
        // Zero until size_window has run; pointer_at and present do nothing while it is.
        int width = 0, height = 0;  // in buffer pixels
        Buffer buffers[2];
        wl_callback* frame = nullptr;  // the last frame is not shown yet
        // The next frame redraws and damages the whole window, as after a change of size.
        bool need_full = true;
    };

    struct Output {
        wl_output* output = nullptr;
        uint32_t name = 0;
        // Zero until the mode event comes; output_size then reports failure.
        int width = 0, height = 0;  // of the current mode
        int scale = 1;
    };

    // ---- the connection ----
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    // The version bound, 4 at most: from 3 on a surface can have a buffer scale, from 4 on damage
    // is given in buffer pixels.
    uint32_t compositor_version = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_seat* seat = nullptr;
    // Held by pointer because the listeners keep the address of the Output, which must not change
    // as the vector grows.
    std::vector<std::unique_ptr<Output>> outputs;
    // Set once by connection_broke; wait and pump then return without touching the connection.
    bool lost = false;

    WaylandHostSetup setup;
    std::vector<std::unique_ptr<Window>> windows;
    // Points into windows, which owns it.
    Window* gas = nullptr;  // the window that shows the screen
    bool opened = false;
    // Where the screen lies in the gas window, in buffer pixels, and its scale. Drawing, damage
    // and pointer positions must use the same value, or clicks land beside what is shown.
    ScreenPlacement place;
    uint64_t last_read = 0;
    bool fed = false;  // the program got input since the host last looked

    // ---- input ----
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    Window* pointer_over = nullptr;
    // The serial of the last enter event, which the compositor wants back when the cursor is set.
    uint32_t pointer_serial = 0;
    wl_surface* cursor_surface = nullptr;
    Buffer cursor_buffer;
    int cursor_shown = -1;  // -1 unknown, else whether the arrow is set
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    // What the platform was last told by platform_app_activate, so that it hears of changes and
    // not of repeats.
    bool focused = false;
    bool focus_lost = false;  // left one of our windows, perhaps for another
    // Repeats per second, and milliseconds before the first one; these hold until the compositor
    // sends its own.
    int repeat_rate = 25, repeat_delay = 600;
    uint32_t repeat_key = 0;  // the held key that repeats (an xkb keycode), or 0
    uint64_t repeat_due = 0;

    // Objects go before what they were made from, and the connection goes last, since destroying a
    // proxy needs it. The null checks matter because open_display can fail at each of its steps,
    // even before the first object exists.
    ~State()
    {
        for (auto& w : windows) destroy_window(*w);
        destroy_buffer(cursor_buffer);
        if (cursor_surface) wl_surface_destroy(cursor_surface);
        if (keys) xkb_state_unref(keys);
        if (keymap) xkb_keymap_unref(keymap);
        if (xkb) xkb_context_unref(xkb);
        if (pointer) wl_pointer_destroy(pointer);
        if (keyboard) wl_keyboard_destroy(keyboard);
        if (seat) wl_seat_destroy(seat);
        for (auto& o : outputs) wl_output_destroy(o->output);
        if (wm_base) xdg_wm_base_destroy(wm_base);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    // ---- buffers ----
    static void buffer_release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    // A release gives the memory back to the host, and present may pick that buffer again.
    static constexpr wl_buffer_listener kBufferListener = {buffer_release};

    // Replaces whatever the buffer held with new shared memory of 4 bytes a pixel: 1920x1080 gives
    // a stride of 7680 and 8294400 bytes. On failure the buffer is left empty, so a later call can
    // try again.
    bool make_buffer(Buffer& b, int width, int height, uint32_t format = WL_SHM_FORMAT_XRGB8888)
    {
        destroy_buffer(b);
        const int stride = width * 4;
        const size_t bytes = size_t(stride) * size_t(height);
        const int fd = memfd_create("molvane-screen", MFD_CLOEXEC);
        if (fd < 0) return false;
        // A new memfd has no length; it must be sized before it is mapped, or touching the pixels
        // would fault.
        if (ftruncate(fd, off_t(bytes)) != 0) {
            close(fd);
            return false;
        }
        void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
        // The buffer keeps the pool's memory alive on the compositor's side, and the mapping keeps
        // it alive here, so neither the pool nor the descriptor is needed any more.
        wl_shm_pool_destroy(pool);
        close(fd);
        // The listener keeps this address, so a Buffer has to stay in place while its wl_buffer
        // lives: it is a member of a heap Window or of State.
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
        b.pixels = static_cast<uint32_t*>(map);
        b.bytes = bytes;
        b.width = width;
        b.height = height;
        b.busy = false;
        b.all_stale = true;
        b.stale.clear();
        return true;
    }

    // Also works on an empty buffer, and leaves an empty one behind, so it can be called again.
    static void destroy_buffer(Buffer& b)
    {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        if (b.pixels) munmap(b.pixels, b.bytes);
        // Back to the defaults, which also clears busy: the release event of the destroyed
        // wl_buffer will not arrive.
        b = Buffer{};
    }

    // The toplevel role goes first, then the xdg_surface, then the wl_surface, the order the
    // protocol asks for. Destroying the pending frame callback keeps frame_done from being called
    // with this window afterwards.
    void destroy_window(Window& w)
    {
        for (Buffer& b : w.buffers) destroy_buffer(b);
        if (w.frame) wl_callback_destroy(w.frame);
        if (w.toplevel) xdg_toplevel_destroy(w.toplevel);
        if (w.xdg) xdg_surface_destroy(w.xdg);
        if (w.surface) wl_surface_destroy(w.surface);
        w.frame = nullptr;
        w.toplevel = nullptr;
        w.xdg = nullptr;
        w.surface = nullptr;
    }

    // ---- globals ----
    static void output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                                const char*, int32_t)
    {
    }
    static void output_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
    {
        auto* o = static_cast<Output*>(data);
        // An output may announce several modes; the size wanted is that of the one in use.
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            o->width = width;
            o->height = height;
        }
    }
    static void output_done(void*, wl_output*) {}
    // make_window takes this as the buffer scale of a full-screen window.
    static void output_scale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = factor; }
    static void output_name(void*, wl_output*, const char*) {}
    static void output_description(void*, wl_output*, const char*) {}
    // Outputs are bound at version 2 at most, so the name and description events, which came
    // later, are not sent.
    static constexpr wl_output_listener kOutputListener = {output_geometry, output_mode, output_done,
                                                           output_scale,    output_name, output_description};

    // A compositor may treat a client that leaves pings unanswered as hung. The answer is given
    // when events are dispatched, one reason why pump has to read the connection while the program
    // is busy.
    static void wm_base_ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
    static constexpr xdg_wm_base_listener kWmBaseListener = {wm_base_ping};

    // Runs during the first sync of open_display. Of the single globals the first one offered is
    // kept, while outputs are collected in the order announced, which is what a display index
    // counts. The versions are capped at those whose events the listeners handle.
    static void registry_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                uint32_t version)
    {
        auto* s = static_cast<State*>(data);
        const std::string_view i = interface;
        if (i == wl_compositor_interface.name && !s->compositor) {
            // A compositor offering version 6 is bound at 4; one offering 3 stays at 3, and damage
            // then goes by logical pixels.
            s->compositor_version = std::min<uint32_t>(version, 4);
            s->compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, s->compositor_version));
        } else if (i == wl_shm_interface.name && !s->shm) {
            s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (i == xdg_wm_base_interface.name && !s->wm_base) {
            s->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(s->wm_base, &kWmBaseListener, s);
        } else if (i == wl_seat_interface.name && !s->seat) {
            // Version 4 brings the keyboard's repeat rate and delay, and stays below the version
            // that adds pointer frames.
            s->seat = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32_t>(version, 4)));
            wl_seat_add_listener(s->seat, &kSeatListener, s);
        } else if (i == wl_output_interface.name) {
            auto o = std::make_unique<Output>();
            o->name = name;
            o->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
            // The listener must be set before the next dispatch, or the mode and scale events
            // would be lost.
            wl_output_add_listener(o->output, &kOutputListener, o.get());
            s->outputs.push_back(std::move(o));
        }
    }
    static void registry_global_remove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener = {registry_global, registry_global_remove};

    // ---- the seat ----
    static void seat_capabilities(void* data, wl_seat* seat, uint32_t caps)
    {
        auto* s = static_cast<State*>(data);
        // The event carries the full set of devices each time, not the change, so a device already
        // held is not made twice.
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !s->pointer) {
            s->pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(s->pointer, pointer_listener(), s);
        }
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard) {
            s->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(s->keyboard, &kKeyboardListener, s);
        }
        // A device that went (a virtual keyboard's client ended, say): the
        // next one to come is a new object.
        if (!(caps & WL_SEAT_CAPABILITY_POINTER) && s->pointer) {
            wl_pointer_destroy(s->pointer);
            s->pointer = nullptr;
            // No leave event will come from a destroyed pointer.
            s->pointer_over = nullptr;
        }
        if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && s->keyboard) {
            wl_keyboard_destroy(s->keyboard);
            s->keyboard = nullptr;
            // The release of a held key would not arrive any more, and the key would repeat
            // without end.
            s->repeat_key = 0;
        }
    }
    static void seat_name(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener kSeatListener = {seat_capabilities, seat_name};

    // Null for a surface that is not one of the windows; pointer events are then ignored.
    Window* window_of(wl_surface* surface) const
    {
        for (const auto& w : windows)
            if (w->surface == surface) return w.get();
        return nullptr;
    }

    // The pointer at a place of one of the windows, in its logical pixels.
    void pointer_at(wl_fixed_t sx, wl_fixed_t sy)
    {
        Window* w = pointer_over;
        // Before the first configure the window has no size, and the division for a cover needs
        // one.
        if (!w || w->width <= 0 || w->height <= 0) return;
        // Events are in logical pixels, while place and the window's size are in buffer pixels:
        // 100.5 at a buffer scale of 2 becomes 201.
        const int bx = int(wl_fixed_to_double(sx) * w->buffer_scale),
                  by = int(wl_fixed_to_double(sy) * w->buffer_scale);
        const PlatformScreen screen = platform_screen();
        // A black window stands for the whole screen, stretched: at 1920 wide over a screen of
        // 640, x 960 becomes 320. The screen's own window takes off its offset and scale through
        // place.
        if (w->cover)
            platform_mouse_move(int(int64_t(bx) * screen.width / w->width),
                                int(int64_t(by) * screen.height / w->height));
        else
            platform_mouse_move(place.screen_x(bx), place.screen_y(by));
        fed = true;
    }

    static void pointer_enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t sx,
                              wl_fixed_t sy)
    {
        auto* s = static_cast<State*>(data);
        s->pointer_over = s->window_of(surface);
        s->pointer_serial = serial;
        // On entering, the cursor is undefined until the client sets it, so it has to be set again
        // even if its visibility did not change.
        s->cursor_shown = -1;
        s->show_pointer();
        s->pointer_at(sx, sy);
    }
    static void pointer_leave(void* data, wl_pointer*, uint32_t, wl_surface*)
    {
        static_cast<State*>(data)->pointer_over = nullptr;
    }
    static void pointer_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy)
    {
        static_cast<State*>(data)->pointer_at(sx, sy);
    }
    static void pointer_button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
    {
        auto* s = static_cast<State*>(data);
        PlatformButton b;
        switch (button) {
        case BTN_LEFT: b = PLATFORM_BUTTON_LEFT; break;
        case BTN_RIGHT: b = PLATFORM_BUTTON_RIGHT; break;
        case BTN_MIDDLE: b = PLATFORM_BUTTON_MIDDLE; break;
        // Other buttons are dropped, and do not end the program's wait.
        default: return;
        }
        platform_mouse_button(b, state == WL_POINTER_BUTTON_STATE_PRESSED);
        s->fed = true;
    }
    // The wheel is not used, but the entry must be there: libwayland aborts when an event arrives
    // for a null one.
    static void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    // The seat is bound at version 4: no pointer frames or later events.
    static const wl_pointer_listener* pointer_listener()
    {
        // Filled in by member name, so that callbacks which newer protocol headers add stay null
        // and need no mention here.
        static const wl_pointer_listener l = [] {
            wl_pointer_listener out{};
            out.enter = pointer_enter;
            out.leave = pointer_leave;
            out.motion = pointer_motion;
            out.button = pointer_button;
            out.axis = pointer_axis;
            return out;
        }();
        return &l;
    }

    // The arrow while the program shows a cursor, nothing while it hides it.
    void show_pointer()
    {
        if (!pointer || !pointer_over) return;
        const PlatformCursor c = platform_cursor();
        // Called after each frame, so a request goes out when the visibility changed or an enter
        // reset it, and not otherwise.
        if (cursor_shown == int(c.visible)) return;
        cursor_shown = int(c.visible);
        if (!c.visible) {
            // A null surface hides the pointer.
            wl_pointer_set_cursor(pointer, pointer_serial, nullptr, 0, 0);
            return;
        }
        // The arrow is drawn on first need; later calls reuse the surface and its buffer.
        if (!cursor_surface) {
            cursor_surface = wl_compositor_create_surface(compositor);
            if (!make_buffer(cursor_buffer, kCursorWidth, kCursorHeight, WL_SHM_FORMAT_ARGB8888)) return;
            for (int y = 0; y < kCursorHeight; y++)
                for (int x = 0; x < kCursorWidth; x++) {
                    const char p = kCursor[y][x];
                    // The values are alpha, red, green and blue, so 0 is fully transparent.
                    cursor_buffer.pixels[y * kCursorWidth + x] = p == 'X' ? 0xFF000000u : p == '.' ? 0xFFFFFFFFu : 0;
                }
            wl_surface_attach(cursor_surface, cursor_buffer.buffer, 0, 0);
            wl_surface_commit(cursor_surface);
        }
        // The hot spot 0, 0 is the arrow's tip.
        wl_pointer_set_cursor(pointer, pointer_serial, cursor_surface, 0, 0);
    }

    // ---- the keyboard ----
    static void keyboard_keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
    {
        auto* s = static_cast<State*>(data);
        // The descriptor belongs to the client whatever the format, so it is closed here too.
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            close(fd);
            return;
        }
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // The mapping outlives the descriptor.
        close(fd);
        if (map == MAP_FAILED) return;
        if (!s->xkb) s->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_keymap* keymap = s->xkb ? xkb_keymap_new_from_string(s->xkb, static_cast<const char*>(map),
                                                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                    : nullptr;
        munmap(map, size);
        // A keymap that does not compile leaves the former one in use.
        if (!keymap) return;
        if (s->keys) xkb_state_unref(s->keys);
        if (s->keymap) xkb_keymap_unref(s->keymap);
        s->keymap = keymap;
        // The new state has no modifiers down until the next modifiers event fills them in.
        s->keys = xkb_state_new(keymap);
    }
    static void keyboard_enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array*)
    {
        auto* s = static_cast<State*>(data);
        // Takes back a leave that came just before: focus moving between two of the windows is
        // then no loss of focus.
        s->focus_lost = false;
        if (!s->focused) {
            s->focused = true;
            platform_app_activate(true);
            s->fed = true;
        }
    }
    static void keyboard_leave(void* data, wl_keyboard*, uint32_t, wl_surface*)
    {
        auto* s = static_cast<State*>(data);
        // Only noted: an enter for another of the windows may follow in the same batch, and
        // settle_focus decides once that is dispatched.
        s->focus_lost = true;
        s->repeat_key = 0;
    }
    static void keyboard_key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
    {
        auto* s = static_cast<State*>(data);
        // Escape is 1 in evdev and 9 in xkb.
        const uint32_t code = key + 8;  // evdev to xkb
        // Keys come to the focused window: a keyboard that came after the
        // focus did (a new device) may bring keys without an enter first.
        s->focus_lost = false;
        if (!s->focused) {
            s->focused = true;
            platform_app_activate(true);
        }
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            s->press(code, false);
            // The keymap says which keys repeat, and a rate of 0 turns repeating off. A newly
            // pressed key that repeats takes over from the one before.
            if (s->keymap && xkb_keymap_key_repeats(s->keymap, code) && s->repeat_rate > 0) {
                s->repeat_key = code;
                s->repeat_due = monotonic_ms() + uint64_t(s->repeat_delay);
            }
        } else {
            bool chars = false;
            // Found from the first-level symbol, as in press, so letting go of Shift before the
            // key does not turn the release into that of another key.
            const WORD vk = xkb_key_to_vk(s->first_level(code), s->num_lock(), &chars);
            platform_key_up(vk);
            s->note_held(vk, false);
            // With A held and then B, B repeats; releasing A must leave it going.
            if (s->repeat_key == code) s->repeat_key = 0;
            s->fed = true;
        }
    }
    static void keyboard_modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                                   uint32_t locked, uint32_t group)
    {
        auto* s = static_cast<State*>(data);
        if (!s->keys) return;
        // The compositor sends the finished masks, so key presses are not fed to this state. The
        // two zeros are the depressed and latched layouts; group is the locked one.
        xkb_state_update_mask(s->keys, depressed, latched, locked, 0, 0, group);
        s->sync_modifiers();
    }
    static void keyboard_repeat_info(void* data, wl_keyboard*, int32_t rate, int32_t delay)
    {
        auto* s = static_cast<State*>(data);
        s->repeat_rate = rate;
        s->repeat_delay = delay;
    }
    static constexpr wl_keyboard_listener kKeyboardListener = {
        keyboard_keymap, keyboard_enter, keyboard_leave, keyboard_key, keyboard_modifiers, keyboard_repeat_info};

    // Shift, Ctrl and Alt as the platform has them: held by their keys, or
    // by the compositor's word alone (a virtual keyboard may set modifiers
    // without pressing a key for them), which then presses or lets go of
    // the key for them.
    struct Held {
        WORD vk;
        const char* modifier;
        // What the platform was last told about this key, not what the keymap says.
        bool down;
    } held[3] = {{VK_SHIFT, XKB_MOD_NAME_SHIFT, false},
                 {VK_CONTROL, XKB_MOD_NAME_CTRL, false},
                 {VK_MENU, XKB_MOD_NAME_ALT, false}};

    // Records a modifier that a key event already sent, so that the modifiers event that follows
    // does not send it twice: after press has sent VK_SHIFT, sync_modifiers finds active equal to
    // down and does nothing. Other keys match no entry.
    void note_held(WORD vk, bool down)
    {
        for (Held& h : held)
            if (h.vk == vk) h.down = down;
    }

    // Compares the keymap's effective modifiers with what the platform has and sends the
    // difference as key events.
    void sync_modifiers()
    {
        for (Held& h : held) {
            const bool active = modifier(h.modifier);
            if (active == h.down) continue;
            h.down = active;
            if (active)
                platform_key_down(h.vk);
            else
                platform_key_up(h.vk);
            fed = true;
        }
    }

    bool modifier(const char* name) const
    {
        // The call gives -1 for a modifier the keymap does not have, hence the comparison with 0.
        return keys && xkb_state_mod_name_is_active(keys, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    }
    bool num_lock() const { return modifier(XKB_MOD_NAME_NUM); }

    // What the layout prints on the key: its symbol on the first level.
    uint32_t first_level(uint32_t code) const
    {
        if (!keymap || !keys) return 0;
        const xkb_keysym_t* syms = nullptr;
        // Level 0 of the layout now in force for the key: on a US layout Shift with 1 still gives
        // the symbol of 1, not the exclamation mark.
        const int n = xkb_keymap_key_get_syms_by_level(keymap, code, xkb_state_key_get_layout(keys, code), 0, &syms);
        return n > 0 ? syms[0] : 0;
    }

    // A key goes down, or repeats: the key, then any text the platform
    // does not make of it itself.
    void press(uint32_t code, bool repeat)
    {
        (void)repeat;
        bool chars = false;
        const WORD vk = xkb_key_to_vk(first_level(code), num_lock(), &chars);
        // The key goes before its text, and repeats are sent the same way as first presses.
        platform_key_down(vk);
        note_held(vk, true);
        // With Ctrl and Alt held together, or the third level's shift (AltGr),
        // the platform makes no character: the layout's text is typed.
        const bool layout_text = (modifier(XKB_MOD_NAME_CTRL) && modifier(XKB_MOD_NAME_ALT)) || modifier("Mod5");
        // On a German layout AltGr with Q types the at sign here, even though chars may say that Q
        // makes its own character.
        if (keys && (!chars || layout_text)) {
            char text[64];
            // The result is the length of the text in bytes; 0 means the key has none, as with a
            // bare modifier.
            if (xkb_state_key_get_utf8(keys, code, text, sizeof text) > 0) platform_unicode_text(text);
        }
        fed = true;
    }

    // A keyboard focus that went from one of the windows to none of them.
    void settle_focus()
    {
        // Runs after the events read have been dispatched: a leave followed by an enter has
        // cleared focus_lost by now, and a leave alone deactivates the program once.
        if (!focus_lost) return;
        focus_lost = false;
        if (focused) {
            focused = false;
            platform_app_activate(false);
            fed = true;
        }
    }

    // ---- windows ----
    static void xdg_surface_configure(void* data, xdg_surface* xdg, uint32_t serial)
    {
        auto* w = static_cast<Window*>(data);
        // The acknowledgement has to precede the commit that answers it, and size_window may
        // commit at once for a cover.
        xdg_surface_ack_configure(xdg, serial);
        w->configured = true;
        // The toplevel's configure came earlier in the same sequence, so the pending size is
        // already stored.
        w->host->size_window(*w);
    }
    static constexpr xdg_surface_listener kXdgSurfaceListener = {xdg_surface_configure};

    static void toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
    {
        auto* w = static_cast<Window*>(data);
        // Kept until the xdg_surface configure that closes the sequence; 0 leaves the size to the
        // client.
        w->pending_width = width;
        w->pending_height = height;
    }
    static void toplevel_close(void* data, xdg_toplevel*)
    {
        auto* w = static_cast<Window*>(data);
        // The window stays up; the request goes to the platform, and fed lets wait return so that
        // the program can act on it.
        platform_request_close();
        w->host->fed = true;
    }
    // Bound at version 1: the events of later versions are not sent, and
    // newer protocol files add members after these, left empty.
    static const xdg_toplevel_listener* toplevel_listener()
    {
        static const xdg_toplevel_listener l = [] {
            xdg_toplevel_listener out{};
            out.configure = toplevel_configure;
            out.close = toplevel_close;
            return out;
        }();
        return &l;
    }

    // The size the compositor asked for, or the window's own when it leaves
    // that to us: the buffers are made again when it changed.
    void size_window(Window& w)
    {
        int width = w.pending_width * w.buffer_scale, height = w.pending_height * w.buffer_scale;
        if (width <= 0 || height <= 0) {
            // A screen of 640x480 at scale 2 asks for a window of 1280x960.
            width = setup.screen_width * setup.scale;
            height = setup.screen_height * setup.scale;
        }
        // Configure events also come for changes of state such as focus, and the buffers are then
        // kept.
        if (width == w.width && height == w.height) return;
        w.width = width;
        w.height = height;
        // Buffers of the old size are of no use. present makes new ones when it draws, while a
        // cover, which present does not handle, is painted right here.
        for (Buffer& b : w.buffers) destroy_buffer(b);
        w.need_full = true;
        if (w.cover) {
            paint_cover(w);
        } else {
            const PlatformScreen screen = platform_screen();
            place = place_screen(w.width, w.height, screen.width, screen.height, setup.scale);
        }
    }

    // Another output's window: black, once for each size.
    void paint_cover(Window& w)
    {
        // One buffer is enough, as the picture stays the same until the size changes.
        Buffer& b = w.buffers[0];
        if (!make_buffer(b, w.width, w.height)) return;
        std::fill(b.pixels, b.pixels + size_t(w.width) * w.height, 0u);
        wl_surface_attach(w.surface, b.buffer, 0, 0);
        damage_all(w);
        wl_surface_commit(w.surface);
    }

    // The rectangle is larger than any surface and the compositor clips it, so no size has to be
    // worked out.
    void damage_all(Window& w)
    {
        if (compositor_version >= 4)
            wl_surface_damage_buffer(w.surface, 0, 0, INT32_MAX, INT32_MAX);
        else
            wl_surface_damage(w.surface, 0, 0, INT32_MAX, INT32_MAX);
    }

    // With an output the window goes full screen on it; with null it is an ordinary window. The
    // returned pointer belongs to windows.
    Window* make_window(bool cover, Output* output)
    {
        auto w = std::make_unique<Window>();
        w->host = this;
        w->cover = cover;
        w->surface = wl_compositor_create_surface(compositor);
        w->xdg = xdg_wm_base_get_xdg_surface(wm_base, w->surface);
        xdg_surface_add_listener(w->xdg, &kXdgSurfaceListener, w.get());
        w->toplevel = xdg_surface_get_toplevel(w->xdg);
        xdg_toplevel_add_listener(w->toplevel, toplevel_listener(), w.get());
        xdg_toplevel_set_title(w->toplevel, setup.title);
        xdg_toplevel_set_app_id(w->toplevel, "molvane");
        if (output) {
            w->buffer_scale = std::max(1, output->scale);
            // Must agree with buffer_scale, or the compositor would show the buffer at the wrong
            // size.
            if (compositor_version >= 3) wl_surface_set_buffer_scale(w->surface, w->buffer_scale);
            xdg_toplevel_set_fullscreen(w->toplevel, output->output);
        }
        // A commit without a buffer, which asks for the first configure; attaching one before that
        // is a protocol error.
        wl_surface_commit(w->surface);
        // The unique_ptr moves, the Window does not, so the address given to the listeners holds.
        windows.push_back(std::move(w));
        return windows.back().get();
    }

    // _exit runs no destructors and flushes no streams, hence the flush before it.
    [[noreturn]] static void cannot_show(const std::string& why)
    {
        std::fprintf(stderr, "molvane: no window could be shown on Wayland within 2 seconds: %s\n", why.c_str());
        std::fflush(stderr);
        _exit(2);
    }

    // Full screen: the other outputs' black windows first, so that the
    // screen's own one opens last and takes the focus.
    void open_windows()
    {
        if (opened) return;
        // Set before the work, so that a return on a signal below does not lead to a second set of
        // windows.
        opened = true;
        if (setup.fullscreen && !outputs.empty()) {
            // An index outside the list is brought to its nearest end: 5 of two outputs becomes 1.
            const int shown = std::clamp(setup.output, 0, int(outputs.size()) - 1);
            for (int i = 0; i < int(outputs.size()); i++)
                if (i != shown) make_window(true, outputs[size_t(i)].get());
            gas = make_window(false, outputs[size_t(shown)].get());
        } else {
            gas = make_window(false, nullptr);
        }
        const uint64_t until = monotonic_ms() + kShowWithinMs;
        for (;;) {
            bool all = true;
            // The covers count too: the wait goes on until the last window has had its configure.
            for (const auto& w : windows) all = all && w->configured;
            if (all) break;
            const uint64_t now = monotonic_ms();
            if (now >= until) cannot_show("the compositor did not answer the windows (no configure event came)");
            // The time left is above 0 here, so the poll ends at the deadline and cannot block for
            // good.
            if (!read_connection(int(until - now))) cannot_show(connection_error());
            if (end_signal_caught()) return;
        }
        // Sends the acknowledgements and the covers' first pictures without waiting for the next
        // read.
        wl_display_flush(display);
    }

    // Waits until the compositor has answered everything asked so far.
    static void sync_done(void* data, wl_callback* cb, uint32_t)
    {
        *static_cast<bool*>(data) = true;
        wl_callback_destroy(cb);
    }
    static constexpr wl_callback_listener kSyncListener = {sync_done};

    // until is a point in time and not a length, so that several calls can share one limit. On
    // failure error says why.
    bool sync(uint64_t until, std::string* error)
    {
        bool done = false;
        wl_callback* cb = wl_display_sync(display);
        wl_callback_add_listener(cb, &kSyncListener, &done);
        while (!done) {
            const uint64_t now = monotonic_ms();
            if (now >= until)
                *error = "no window could be shown on Wayland within 2 seconds: the compositor does not answer";
            else if (!read_connection(int(until - now)))
                *error = connection_error();
            else if (end_signal_caught())
                *error = "ended by a signal while connecting";
            else
                continue;
            // done lives on this stack frame, so a callback still pending must not outlive it. If
            // the answer arrived along with a signal, sync_done has already destroyed the
            // callback.
            if (!done) wl_callback_destroy(cb);
            return false;
        }
        return true;
    }

    std::string connection_error() const
    {
        const int e = wl_display_get_error(display);
        // When the library recorded no error, the cause is given as a broken pipe.
        return std::string("the connection to the compositor broke: ") + std::strerror(e ? e : EPIPE);
    }

    // Dispatches what came, after waiting for it up to timeout_ms (-1: no
    // limit) on the connection and the signal pipe; false when the
    // connection broke.
    bool read_connection(int timeout_ms)
    {
        // Preparing fails while events are still queued, so those are dispatched first. Once it
        // succeeds, the read has to be ended by wl_display_read_events or wl_display_cancel_read,
        // and each path below does one of them.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) return false;
        // EAGAIN means that the socket is full: what is left goes out with a later flush, and the
        // connection is not broken.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        // The signal pipe is there to wake the poll; callers look at the signal themselves.
        // Without a pipe its descriptor is negative and is left out of the count.
        pollfd p[2] = {{wl_display_get_fd(display), POLLIN, 0}, {end_signal_fd(), POLLIN, 0}};
        const int n = poll(p, p[1].fd >= 0 ? 2 : 1, timeout_ms);
        if (n > 0 && (p[0].revents & POLLIN)) {
            if (wl_display_read_events(display) < 0) return false;
        } else {
            wl_display_cancel_read(display);
            if (n > 0 && (p[0].revents & (POLLERR | POLLHUP))) return false;
        }
        // Stamped after a timeout too, so pump spaces its polls and not just the reads that
        // brought something.
        last_read = monotonic_ms();
        // The listeners run here, on the caller's stack, and may set fed before this returns.
        if (wl_display_dispatch_pending(display) < 0) return false;
        settle_focus();
        return true;
    }

    // The compositor went away: said once, and the program ends.
    void connection_broke()
    {
        // Later calls do nothing, so the message is printed once.
        if (lost) return;
        lost = true;
        std::fprintf(stderr, "molvane: %s\n", connection_error().c_str());
        platform_end_program();
    }

    // ---- frames ----
    static void frame_done(void* data, wl_callback* cb, uint32_t)
    {
        auto* w = static_cast<Window*>(data);
        wl_callback_destroy(cb);
        // Lets present draw the next frame.
        w->frame = nullptr;
    }
    static constexpr wl_callback_listener kFrameListener = {frame_done};

    // Copies rectangles of the screen into a buffer, each pixel as a block of
    // the scale; only whole blocks that lie inside it.
    void copy(Buffer& b, const RECT& r) const
    {
        const PlatformScreen screen = platform_screen();
        const int n = place.scale;
        // The first screen column or row whose block begins inside the buffer: with origin -5 and
        // a scale of 3, blocks start at -5, -2 and 1, and (5 + 2) / 3 gives 2.
        auto first = [n](int origin) { return origin >= 0 ? 0 : (-origin + n - 1) / n; };
        const int left = std::max({int(r.left), 0, first(place.x)}), top = std::max({int(r.top), 0, first(place.y)});
        // The right and bottom ends leave out a block that would be cut: a buffer 10 wide with
        // origin 0 and scale 3 has room for 3 columns, not 4.
        const int right = std::min({int(r.right), screen.width, ScreenPlacement::floor_div(b.width - place.x, n)});
        const int bottom = std::min({int(r.bottom), screen.height, ScreenPlacement::floor_div(b.height - place.y, n)});
        // Nothing is left after clipping; the size arithmetic below needs a positive width and
        // height.
        if (left >= right || top >= bottom) return;
        // With place at 100, 60 and a scale of 2, screen pixel 10, 5 goes to buffer pixel 120, 70.
        scale_pixels(screen.pixels + size_t(top) * screen.pitch + left, screen.pitch, right - left, bottom - top, n,
                     b.pixels + size_t(place.y + top * n) * b.width + place.x + left * n, b.width);
    }

    void damage(Window& w, const RECT& r)
    {
        const int n = place.scale;
        const int x = place.x + r.left * n, y = place.y + r.top * n, width = (r.right - r.left) * n,
                  height = (r.bottom - r.top) * n;
        // Older surfaces count damage in logical pixels. The divisions round down, so 1 is added
        // to the size: x 3 and width 4 at buffer scale 2 become 1 and 3, which covers buffer
        // pixels 2 to 7.
        if (compositor_version >= 4)
            wl_surface_damage_buffer(w.surface, x, y, width, height);
        else
            wl_surface_damage(w.surface, x / w.buffer_scale, y / w.buffer_scale, width / w.buffer_scale + 1,
                              height / w.buffer_scale + 1);
    }

    // One frame of the screen's window, when the last one has been shown
    // and something changed: into a free buffer, with its damage.
    void present()
    {
        Window* w = gas;
        // A pending frame callback means that the compositor has not asked for more yet; changes
        // pile up as dirty rectangles until it does.
        if (!w || !w->configured || w->frame || w->width <= 0) return;
        if (!w->need_full && !platform_has_dirty()) return;
        Buffer* b = nullptr;
        for (Buffer& candidate : w->buffers)
            if (!candidate.busy) {
                b = &candidate;
                break;
            }
        if (!b) return;  // both with the compositor: the next release brings one back
        if (!b->buffer && !make_buffer(*b, w->width, w->height)) return;
        const PlatformScreen screen = platform_screen();
        place = place_screen(w->width, w->height, screen.width, screen.height, setup.scale);
        std::vector<RECT> taken;
        // Taken only once there is a buffer to draw in. The returns above leave the platform's
        // dirty rectangles where they are, for a later try.
        take_all_dirty(&taken);
        const RECT whole{0, 0, int16_t(screen.width), int16_t(screen.height)};
        if (w->need_full) {
            // Neither buffer has the right picture any more, and the single whole rectangle
            // replaces the list for the damage below.
            for (Buffer& other : w->buffers) other.all_stale = true;
            taken.assign(1, whole);
        }
        if (b->all_stale) {
            // Clears the border around the screen to black as well, which copy does not touch.
            std::fill(b->pixels, b->pixels + size_t(b->width) * b->height, 0u);
            copy(*b, whole);
        } else {
            // What this buffer missed while the other was shown, then what is new. Both are read
            // from the screen as it is now, so overlaps do no harm.
            for (const RECT& r : b->stale) copy(*b, r);
            for (const RECT& r : taken) copy(*b, r);
        }
        b->all_stale = false;
        b->stale.clear();
        // The buffer not drawn now lacks these changes: if A gets rectangle R in this frame, B
        // notes R and copies it when its turn comes.
        for (Buffer& other : w->buffers)
            if (&other != b && !other.all_stale) {
                other.stale.insert(other.stale.end(), taken.begin(), taken.end());
                // Past 256 rectangles the list is given up for one full copy, which also bounds
                // its growth while a buffer goes unused.
                if (other.stale.size() > 256) other.all_stale = true;
            }
        wl_surface_attach(w->surface, b->buffer, 0, 0);
        if (w->need_full)
            damage_all(*w);
        else
            for (const RECT& r : taken) damage(*w, r);
        // The callback is requested before the commit because it belongs to the commit that
        // follows.
        w->frame = wl_surface_frame(w->surface);
        wl_callback_add_listener(w->frame, &kFrameListener, w);
        wl_surface_commit(w->surface);
        // The compositor may read the memory until its release event; drawing in it before then
        // could show a half-made picture.
        b->busy = true;
        w->need_full = false;
    }

    void sync_output()
    {
        present();
        show_pointer();
    }

    // A held key repeats.
    void repeat_keys()
    {
        if (!repeat_key || monotonic_ms() < repeat_due) return;
        press(repeat_key, true);
        // At 25 a second the next one is due 40 ms later. Counting from the due time, not from
        // now, keeps the rate even.
        repeat_due += uint64_t(1000 / std::max(1, repeat_rate));
        // After a stall the missed repeats are dropped: due at 1000 and looked at at 1200, the
        // next moves from 1040 to 1200.
        if (repeat_due < monotonic_ms()) repeat_due = monotonic_ms();
    }

    static bool end_on_signal()
    {
        if (!end_signal_caught()) return false;
        platform_end_program();
        return true;
    }

    // Returns at the deadline, on input, on a signal or when the connection breaks, whichever is
    // first; with forever the deadline is not looked at. Until then it presents frames and repeats
    // held keys.
    void wait(uint64_t deadline, bool forever)
    {
        if (end_on_signal()) return;
        open_windows();
        if (lost) return;
        // Input that came during an earlier pump was already passed on; what arrives from here on
        // ends this wait.
        fed = false;
        for (;;) {
            // What the program drew before it began to wait is shown before the host sleeps.
            sync_output();
            repeat_keys();
            if (fed || end_on_signal()) return;
            const uint64_t now = monotonic_ms();
            uint64_t until = forever ? UINT64_MAX : deadline;
            // The poll must also end in time for the next repeat of a held key.
            if (repeat_key) until = std::min(until, repeat_due);
            if (!forever && now >= deadline) return;
            // -1 polls without a limit, a time already past becomes 0, and a long wait is cut to
            // what an int holds; the loop then goes round again.
            const int timeout = until == UINT64_MAX ? -1
                                : until > now       ? int(std::min<uint64_t>(until - now, INT_MAX))
                                                    : 0;
            if (!read_connection(timeout)) {
                connection_broke();
                return;
            }
            if (fed) {
                // The input may have changed the cursor or the screen, so that is shown before the
                // program goes on.
                sync_output();
                return;
            }
            if (!forever && monotonic_ms() >= deadline) return;
        }
    }

    // The counterpart of wait for a busy program: it does not block, and the connection is polled
    // at most once in kReadEveryMs, which keeps frequent calls cheap.
    void pump()
    {
        end_on_signal();
        open_windows();
        if (lost) return;
        if (monotonic_ms() - last_read >= kReadEveryMs && !read_connection(0)) connection_broke();
        repeat_keys();
        sync_output();
    }
};

// Opens nothing yet; open_display does that and can report a failure.
WaylandHost::WaylandHost() : s_(new State) {}

WaylandHost::~WaylandHost() { delete s_; }

// On failure the objects made so far stay in State, and its destructor clears them away.
bool WaylandHost::open_display(std::string* error)
{
    // Has to come before the other Wayland calls, which need the library loaded.
    if (!load_wayland_library(error)) return false;
    State& s = *s_;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // With null the library reads WAYLAND_DISPLAY itself and falls back to wayland-0; the name
    // above serves the message.
    s.display = wl_display_connect(nullptr);
    if (!s.display) {
        *error = std::string("cannot connect to the Wayland display ") + (name && *name ? name : "wayland-0") + ": " +
                 std::strerror(errno);
        return false;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &State::kRegistryListener, &s);
    // The globals, then what they tell of themselves (outputs' modes, the
    // seat's devices): a compositor that does not answer in time will not
    // show a window either.
    const uint64_t until = monotonic_ms() + kShowWithinMs;
    // The first round binds the globals, and the second brings the events of the objects so bound.
    // Both share one limit of two seconds.
    for (int round = 0; round < 2; round++)
        if (!s.sync(until, error)) return false;
    // No window can be made without these three. A seat or an output may be missing: the host then
    // runs without input, or in an ordinary window.
    const char* missing = !s.compositor ? "wl_compositor" : !s.shm ? "wl_shm" : !s.wm_base ? "xdg_wm_base" : nullptr;
    if (missing) {
        *error = std::string("the Wayland compositor offers no ") + missing + ", which Molvane needs to show a window";
        return false;
    }
    return true;
}

int WaylandHost::output_count() const { return int(s_->outputs.size()); }

// In pixels of the current mode. For an unknown index or an output without a mode it returns false
// and leaves width and height as they were.
bool WaylandHost::output_size(int index, int* width, int* height) const
{
    if (index < 0 || index >= int(s_->outputs.size())) return false;
    const State::Output& o = *s_->outputs[size_t(index)];
    if (o.width <= 0 || o.height <= 0) return false;
    *width = o.width;
    *height = o.height;
    return true;
}

// Read when the windows are made, so it has to come before the first wait or pump.
void WaylandHost::set_window(const WaylandHostSetup& setup) { s_->setup = setup; }

bool WaylandHost::connection_lost() const { return s_->lost; }

// The callbacks carry a bare pointer to State, so this WaylandHost must outlive their use. The
// lambdas capture nothing, which lets them turn into plain function pointers.
PlatformHostCallbacks WaylandHost::callbacks()
{
    PlatformHostCallbacks cb;
    cb.ctx = s_;
    cb.now_ms = [](void*) -> uint64_t { return monotonic_ms(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}
