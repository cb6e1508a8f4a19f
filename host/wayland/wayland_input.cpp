// Input: the seat's pointer and keyboard. The pointer moves over the
// platform's screen (a cover's place stands for the same place on the screen
// in proportion) and shows the arrow while the program shows a cursor; keys
// go in as keys, named by what the layout prints on them, with the text xkb
// makes of them, and repeat at the compositor's rate; the keyboard focus
// activates the program.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "host/common/clock.h"
#include "host/wayland/wayland_keys.h"
#include "host/wayland/wayland_state.h"

namespace {

using State = WaylandHost::State;

// The pointer over the program's windows: an arrow, black with a white
// edge, its tip at the top left.
constexpr int kCursorWidth = 12, kCursorHeight = 19;
const char* const kCursor[kCursorHeight] = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ", "X.....X     ",
    "X......X    ", "X.......X   ", "X........X  ", "X.........X ", "X......XXXXX", "X...X..X    ", "X..XX..X    ",
    "X.X  X..X   ", "XX   X..X   ", "X     X..X  ", "      X..X  ", "       XX   ",
};

// ---- the pointer ----

// The pointer at a place of one of the windows, in its logical pixels: a
// movement, or (as it enters a window) where it is.
void pointer_at(State& s, wl_fixed_t sx, wl_fixed_t sy, bool placement = false)
{
    State::Window* w = s.pointer_over;
    if (!w || w->width <= 0 || w->height <= 0) return;
    const int bx = int(wl_fixed_to_double(sx) * w->buffer_scale), by = int(wl_fixed_to_double(sy) * w->buffer_scale);
    const PlatformScreen screen = platform_screen();
    int x = s.place.screen_x(bx), y = s.place.screen_y(by);
    if (w->cover) {
        x = int(int64_t(bx) * screen.width / w->width);
        y = int(int64_t(by) * screen.height / w->height);
    }
    if (placement)
        platform_place_pointer(x, y);
    else
        platform_mouse_move(x, y);
    s.fed = true;
}

void pointer_enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy)
{
    auto* s = static_cast<State*>(data);
    s->pointer_over = s->window_of(surface);
    s->pointer_serial = serial;
    s->cursor_shown = -1;
    s->show_pointer();
    // Entering is no movement: the window appeared under the pointer, or
    // the pointer came over from another output.
    pointer_at(*s, sx, sy, true);
}
void pointer_leave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    static_cast<State*>(data)->pointer_over = nullptr;
}
void pointer_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy)
{
    pointer_at(*static_cast<State*>(data), sx, sy);
}
void pointer_button(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state)
{
    auto* s = static_cast<State*>(data);
    if (button == BTN_LEFT && state == WL_POINTER_BUTTON_STATE_PRESSED) s->press_serial = serial;
    PlatformButton b;
    switch (button) {
    case BTN_LEFT: b = PLATFORM_BUTTON_LEFT; break;
    case BTN_RIGHT: b = PLATFORM_BUTTON_RIGHT; break;
    case BTN_MIDDLE: b = PLATFORM_BUTTON_MIDDLE; break;
    default: return;
    }
    platform_mouse_button(b, state == WL_POINTER_BUTTON_STATE_PRESSED);
    s->fed = true;
}
void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
// The seat is bound at version 4: no pointer frames or later events.
const wl_pointer_listener* pointer_listener()
{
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

// ---- the keyboard ----
void keyboard_keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    auto* s = static_cast<State*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return;
    if (!s->xkb) s->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = s->xkb ? xkb_keymap_new_from_string(s->xkb, static_cast<const char*>(map),
                                                             XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                : nullptr;
    munmap(map, size);
    if (!keymap) return;
    if (s->keys) xkb_state_unref(s->keys);
    if (s->keymap) xkb_keymap_unref(s->keymap);
    s->keymap = keymap;
    s->keys = xkb_state_new(keymap);
}
void keyboard_enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array*)
{
    auto* s = static_cast<State*>(data);
    s->focus_lost = false;
    if (!s->focused) {
        s->focused = true;
        platform_app_activate(true);
        s->fed = true;
    }
}
void keyboard_leave(void* data, wl_keyboard*, uint32_t, wl_surface*)
{
    auto* s = static_cast<State*>(data);
    s->focus_lost = true;
    s->repeat_key = 0;
}
void keyboard_key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    auto* s = static_cast<State*>(data);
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
        if (s->keymap && xkb_keymap_key_repeats(s->keymap, code) && s->repeat_rate > 0) {
            s->repeat_key = code;
            s->repeat_due = monotonic_ms() + uint64_t(s->repeat_delay);
        }
    } else {
        // The key that went down goes up, whatever the modifiers are now.
        bool chars = false;
        WORD vk = xkb_key_to_vk(s->first_level(code), s->num_lock(), &chars);
        if (const auto it = s->pressed.find(code); it != s->pressed.end()) {
            vk = it->second;
            s->pressed.erase(it);
        }
        platform_key_up(vk);
        s->note_held(vk, false);
        if (s->repeat_key == code) s->repeat_key = 0;
        s->fed = true;
    }
}
void keyboard_modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t group)
{
    auto* s = static_cast<State*>(data);
    if (!s->keys) return;
    xkb_state_update_mask(s->keys, depressed, latched, locked, 0, 0, group);
    s->sync_modifiers();
}
void keyboard_repeat_info(void* data, wl_keyboard*, int32_t rate, int32_t delay)
{
    auto* s = static_cast<State*>(data);
    s->repeat_rate = rate;
    s->repeat_delay = delay;
}
constexpr wl_keyboard_listener kKeyboardListener = {keyboard_keymap, keyboard_enter,     keyboard_leave,
                                                    keyboard_key,    keyboard_modifiers, keyboard_repeat_info};

// ---- the seat ----
void seat_capabilities(void* data, wl_seat* seat, uint32_t caps)
{
    auto* s = static_cast<State*>(data);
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
        s->pointer_over = nullptr;
    }
    if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && s->keyboard) {
        wl_keyboard_destroy(s->keyboard);
        s->keyboard = nullptr;
        s->repeat_key = 0;
    }
}
void seat_name(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener kSeatListener = {seat_capabilities, seat_name};

}  // namespace

void WaylandHost::State::add_seat(uint32_t name, uint32_t version)
{
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32_t>(version, 4)));
    wl_seat_add_listener(seat, &kSeatListener, this);
}

void WaylandHost::State::destroy_input()
{
    destroy_buffer(cursor_buffer);
    if (cursor_surface) wl_surface_destroy(cursor_surface);
    if (keys) xkb_state_unref(keys);
    if (keymap) xkb_keymap_unref(keymap);
    if (xkb) xkb_context_unref(xkb);
    if (pointer) wl_pointer_destroy(pointer);
    if (keyboard) wl_keyboard_destroy(keyboard);
    if (seat) wl_seat_destroy(seat);
}

// The arrow while the program shows a cursor, nothing while it hides it.
void WaylandHost::State::show_pointer()
{
    if (!pointer || !pointer_over) return;
    const PlatformCursor c = platform_cursor();
    if (cursor_shown == int(c.visible)) return;
    cursor_shown = int(c.visible);
    if (!c.visible) {
        wl_pointer_set_cursor(pointer, pointer_serial, nullptr, 0, 0);
        return;
    }
    if (!cursor_surface) {
        cursor_surface = wl_compositor_create_surface(compositor);
        if (!make_buffer(cursor_buffer, kCursorWidth, kCursorHeight, WL_SHM_FORMAT_ARGB8888)) return;
        for (int y = 0; y < kCursorHeight; y++)
            for (int x = 0; x < kCursorWidth; x++) {
                const char p = kCursor[y][x];
                cursor_buffer.pixels[y * kCursorWidth + x] = p == 'X' ? 0xFF000000u : p == '.' ? 0xFFFFFFFFu : 0;
            }
        wl_surface_attach(cursor_surface, cursor_buffer.buffer, 0, 0);
        wl_surface_commit(cursor_surface);
    }
    wl_pointer_set_cursor(pointer, pointer_serial, cursor_surface, 0, 0);
}

void WaylandHost::State::note_held(WORD vk, bool down)
{
    for (Held& h : held)
        if (h.vk == vk) h.down = down;
}

void WaylandHost::State::sync_modifiers()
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

bool WaylandHost::State::modifier(const char* name) const
{
    return keys && xkb_state_mod_name_is_active(keys, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// What the layout prints on the key: its symbol on the first level.
uint32_t WaylandHost::State::first_level(uint32_t code) const
{
    if (!keymap || !keys) return 0;
    const xkb_keysym_t* syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(keymap, code, xkb_state_key_get_layout(keys, code), 0, &syms);
    return n > 0 ? syms[0] : 0;
}

// A key goes down, or repeats: the key, then any text the platform does not
// make of it itself.
void WaylandHost::State::press(uint32_t code, bool repeat)
{
    (void)repeat;
    const char32_t typed = keys ? char32_t(xkb_state_key_get_utf32(keys, code)) : 0;
    const bool caps = keys && xkb_state_mod_name_is_active(keys, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_EFFECTIVE) > 0;
    const WaylandKeyPress k =
        wayland_key_press(first_level(code), typed, num_lock(), modifier(XKB_MOD_NAME_SHIFT), caps);
    platform_key_down(k.vk);
    note_held(k.vk, true);
    pressed[code] = k.vk;
    if (k.text) {
        platform_unicode_char(k.text);
    } else if (keys && k.vk == 0xFF && typed == 0) {
        // A key of no meaning that types more than one character.
        char text[64];
        if (xkb_state_key_get_utf8(keys, code, text, sizeof text) > 0) platform_unicode_text(text);
    }
    fed = true;
}

// A held key repeats.
void WaylandHost::State::repeat_keys()
{
    if (!repeat_key || monotonic_ms() < repeat_due) return;
    press(repeat_key, true);
    repeat_due += uint64_t(1000 / std::max(1, repeat_rate));
    if (repeat_due < monotonic_ms()) repeat_due = monotonic_ms();
}

// A keyboard focus that went from one of the windows to none of them.
void WaylandHost::State::settle_focus()
{
    if (!focus_lost) return;
    focus_lost = false;
    if (focused) {
        focused = false;
        platform_app_activate(false);
        fed = true;
    }
}

// The settings' window has no frame but the dialog's own: a press on the
// dialog's caption moves it through the compositor, as a client-side frame's
// does, while the button is still down.
void WaylandHost::State::hand_over_caption_drag()
{
    if (!platform_take_caption_drag() || !setup.dialog || !gas || !gas->toplevel || !seat || !press_serial) return;
    xdg_toplevel_move(gas->toplevel, seat, press_serial);
    press_serial = 0;
    // The compositor has the button now: for the program the press ended.
    platform_mouse_button(PLATFORM_BUTTON_LEFT, false);
    fed = true;
}
