// USER: input from the host, its way through the queue, the key-state
// tables, TranslateMessage and the cursor.
#include <cstring>

#include "platform/user/user_state.h"

namespace plat {

namespace {

// Turns the host's key, character and mouse calls into queued InputEvents, and the events into
// messages. The platform_ functions update async_keys and the pointer at once and append to
// user->input; take_input later picks a target window, builds the MSG and, on removal, brings
// sync_keys up to date. So GetAsyncKeyState tells the state now, and GetKeyState the state as of
// the last input taken. TranslateMessage works from the second table, and the cursor functions
// share the pointer position with the mouse path.
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;

// Letters in a keyboard row have consecutive codes, so the row's start plus the position gives the
// code: S is at position 1 of the second row, 0x1E + 1 = 0x1F. A key not listed gives 0.
BYTE scan_code(WORD vk)
{
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const BYTE starts[] = {0x10, 0x1E, 0x2C};
    if (vk >= 'A' && vk <= 'Z')
        for (int r = 0; r < 3; ++r)
            if (const char* p = std::strchr(rows[r], (char)vk)) return (BYTE)(starts[r] + (p - rows[r]));
    if (vk >= '1' && vk <= '9') return (BYTE)(0x02 + vk - '1');
    if (vk >= VK_F1 && vk <= VK_F10) return (BYTE)(0x3B + vk - VK_F1);
    switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PLUS: return 0x0D;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_6: return 0x1B;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_OEM_1: return 0x27;
    case VK_OEM_7: return 0x28;
    case VK_OEM_3: return 0x29;
    case VK_SHIFT: return 0x2A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_MULTIPLY: return 0x37;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_NUMLOCK: return 0x45;
    case VK_SCROLL: return 0x46;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_SUBTRACT: return 0x4A;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_ADD: return 0x4E;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    }
    return 0;
}

// In both key tables bit 0x80 means held down and bit 0x01 is the toggle, flipped at each new
// press.
bool down(const std::array<BYTE, 256>& keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

// The character a key makes on a US keyboard, -1 for none.
int char_of(WORD vk, const std::array<BYTE, 256>& keys)
{
    bool shift = down(keys, VK_SHIFT), ctrl = down(keys, VK_CONTROL), alt = down(keys, VK_MENU);
    bool caps = (keys[VK_CAPITAL] & 1) != 0;
    if (ctrl && alt) return -1;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
        if (ctrl) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other, so both together give a small letter.
        return (shift != caps) ? vk : vk + 0x20;
    }
    if (ctrl) {
        switch (vk) {
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_OEM_4: return 0x1B;
        case VK_OEM_5: return 0x1C;
        case VK_OEM_6: return 0x1D;
        case VK_SPACE: return ' ';
        }
        return -1;
    }
    // The string is indexed by the digit, beginning with 0: Shift+2 picks '@'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    static const struct {
        WORD vk;
        char plain, shifted;
    } keys_table[] = {
        {VK_SPACE, ' ', ' '},     {VK_RETURN, '\r', '\r'},   {VK_BACK, '\b', '\b'},   {VK_TAB, '\t', '\t'},
        {VK_ESCAPE, 0x1B, 0x1B},  {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
        {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},
    };
    for (const auto& k : keys_table)
        if (k.vk == vk) return (BYTE)(shift ? k.shifted : k.plain);
    return -1;
}

// Callers change async_keys before they queue the event, so a button-down event already has its
// own button in the mask and a button-up event no longer has it.
WORD mouse_keys()
{
    const auto& k = user->async_keys;
    WORD mk = 0;
    if (down(k, VK_LBUTTON)) mk |= MK_LBUTTON;
    if (down(k, VK_RBUTTON)) mk |= MK_RBUTTON;
    if (down(k, VK_MBUTTON)) mk |= MK_MBUTTON;
    if (down(k, VK_SHIFT)) mk |= MK_SHIFT;
    if (down(k, VK_CONTROL)) mk |= MK_CONTROL;
    return mk;
}

void push_mouse(UINT msg)
{
    InputEvent e;
    e.type = InputEvent::Mouse;
    e.mouse_msg = msg;
    e.x = user->pointer_x;
    e.y = user->pointer_y;
    e.mk = mouse_keys();
    e.time = now_ms();
    // Movements that nobody has taken yet melt into one, as on the real thing.
    if (msg == WM_MOUSEMOVE && !user->input.empty()) {
        InputEvent& last = user->input.back();
        if (last.type == InputEvent::Mouse && last.mouse_msg == WM_MOUSEMOVE) {
            last = e;
            return;
        }
    }
    user->input.push_back(e);
}

void key_event(WORD vk, bool is_down)
{
    vk &= 0xFF;
    bool was = down(user->async_keys, vk);
    // Alt is read before the table changes, so the release of Alt itself still counts as made with
    // Alt down. The press of Alt is added by hand below.
    bool alt = down(user->async_keys, VK_MENU), ctrl = down(user->async_keys, VK_CONTROL);
    if (is_down) {
        // Auto-repeat sends further downs without an up; those must not flip the toggle or count
        // as new presses.
        if (!was) {
            user->async_keys[vk] ^= 0x01;
            user->async_pressed[vk] = 1;
        }
        user->async_keys[vk] |= 0x80;
        if (vk == VK_MENU) alt = true;
    } else {
        user->async_keys[vk] &= (BYTE)~0x80;
    }
    InputEvent e;
    e.type = is_down ? InputEvent::KeyDown : InputEvent::KeyUp;
    e.vk = vk;
    // Alt without Ctrl makes a system key; F10 and Alt itself are system keys in any case.
    e.sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
    // Repeat count 1, scan code from bit 16, Alt in bit 29, previously down in bit 30, release in
    // bit 31. For the A key, scan code 0x1E, the first press gives 0x001E0001, a repeat 0x401E0001
    // and the release 0xC01E0001.
    e.key_lparam = 1u | ((DWORD)scan_code(vk) << 16) | (alt ? 1u << 29 : 0u) | ((was || !is_down) ? 1u << 30 : 0u) |
                   (is_down ? 0u : 1u << 31);
    e.time = now_ms();
    user->input.push_back(e);
}

// Runs when an event leaves the queue, so GetKeyState agrees with the message being handled even
// if the host has fed in more since. A mouse event sets all three buttons from its mask but leaves
// Shift and Ctrl to the key events.
void apply_sync(const InputEvent& e)
{
    auto set = [](int vk, bool d) {
        BYTE& k = user->sync_keys[vk & 0xFF];
        if (d && !(k & 0x80)) k ^= 0x01;
        k = d ? (BYTE)(k | 0x80) : (BYTE)(k & ~0x80);
    };
    if (e.type == InputEvent::KeyDown) set(e.vk, true);
    if (e.type == InputEvent::KeyUp) set(e.vk, false);
    if (e.type == InputEvent::Mouse) {
        set(VK_LBUTTON, e.mk & MK_LBUTTON);
        set(VK_RBUTTON, e.mk & MK_RBUTTON);
        set(VK_MBUTTON, e.mk & MK_MBUTTON);
    }
}

bool button_down(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

// The first visible, enabled top-level window owned by h's own top-level window, or 0.
HWND popup_of(HWND h)
{
    HWND top = toplevel_of(h);
    for (HWND t : user->toplevel) {
        Window* w = win(t);
        if (w && w->owner == top && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return t;
    }
    return 0;
}

}  // namespace

void queue_pointer_move() { push_mouse(WM_MOUSEMOVE); }

void pointer_layout_changed() { user->pointer_check = true; }

// Looks through the queue from the oldest event for the first that makes a message within the
// filter and range. Events that do not match stay where they are. With remove false the queue is
// left as it is, and the activation and cursor messages are not sent, but WM_NCHITTEST is, since
// the message depends on its answer.
bool take_input(MSG* out, HWND filter, UINT lo, UINT hi, bool remove)
{
    // A range of 0 to 0 lets every message through.
    auto in_range = [&](UINT m) { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); };
    for (size_t i = 0; i < user->input.size(); ++i) {
        InputEvent e = user->input[i];
        MSG m{};
        m.time = (DWORD)(e.time - g->start_ms);
        m.pt.x = (int16_t)e.x;
        m.pt.y = (int16_t)e.y;
        auto drop = [&] {
            if (remove) {
                apply_sync(e);
                user->input.erase(user->input.begin() + (std::ptrdiff_t)i);
                // The next event has moved into this place, so the index steps back before the
                // loop's ++i. At 0 it wraps round and ++i brings it to 0 again, which is well
                // defined for an unsigned type.
                --i;
            }
        };

        if (e.type != InputEvent::Mouse) {
            HWND target = user->focus;
            bool sys = e.sys;
            // Without a focus window the active window gets the keys, as system keys. With
            // neither, the event has nobody to go to and is dropped.
            if (!target) {
                target = user->active;
                sys = true;
            }
            if (!target) {
                drop();
                continue;
            }
            m.hwnd = target;
            if (e.type == InputEvent::Char) {
                m.message = WM_CHAR;
                m.wParam = e.ch;
                m.lParam = 1;
            } else {
                m.message =
                    e.type == InputEvent::KeyDown ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
                m.wParam = e.vk;
                m.lParam = (LPARAM)e.key_lparam;
            }
            if ((filter && !is_descendant(filter, target)) || !in_range(m.message)) continue;
            if (remove) {
                apply_sync(e);
                user->input.erase(user->input.begin() + (std::ptrdiff_t)i);
            }
            *out = m;
            return true;
        }

        HWND target = user->capture ? user->capture : window_at(e.x, e.y);
        Window* w = win(target);
        if (!w) {
            user->last_pointer_window = 0;
            drop();
            continue;
        }
        // The cast to int16_t brings back negative hit codes such as HTERROR from the low word.
        // Under capture nobody is asked: everything counts as client area.
        int hit = user->capture ? HTCLIENT : (int)(int16_t)send(target, WM_NCHITTEST, 0, MAKELONG(e.x, e.y));
        // The window's own procedure has just run and may have destroyed it, so the pointer is
        // fetched again.
        if (!(w = win(target))) {
            drop();
            continue;
        }
        UINT msg = e.mouse_msg;
        if (!user->capture && !IsWindowEnabled(toplevel_of(target))) {
            // A disabled window only learns that the pointer is over it.
            if (remove) {
                user->last_pointer_window = target;
                send(target, WM_SETCURSOR, target, MAKELONG(HTERROR, msg));
            }
            drop();
            continue;
        }
        // Only a removed event counts as a click; if looking did too, one press seen twice could
        // pass for a double click. A second press of the same button in the same window 499 ms
        // later and 2 pixels away still makes a pair; 500 ms or 3 pixels starts a new one.
        if (remove && button_down(msg) && (w->cls->wc.style & CS_DBLCLKS) && hit == HTCLIENT) {
            if (user->last_click_msg == msg && user->last_click_hwnd == target &&
                e.time - user->last_click_time < kDoubleClickMs &&
                std::abs(e.x - user->last_click_x) <= kDoubleClickSlop &&
                std::abs(e.y - user->last_click_y) <= kDoubleClickSlop) {
                // The distance from down to double click is 2 for each of the three buttons, so
                // one sum serves them all.
                msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                // Forgetting the click makes a third quick press a plain one, not a second double
                // click.
                user->last_click_msg = 0;
            } else {
                user->last_click_msg = msg;
                user->last_click_hwnd = target;
                user->last_click_time = e.time;
                user->last_click_x = e.x;
                user->last_click_y = e.y;
            }
        }
        m.hwnd = target;
        if (hit == HTCLIENT) {
            m.message = msg;
            m.wParam = e.mk;
            m.lParam = MAKELONG((int16_t)(e.x - w->client.l), (int16_t)(e.y - w->client.t));
        } else {
            // The non-client messages run in the same order as the client ones, so WM_LBUTTONDOWN
            // becomes WM_NCLBUTTONDOWN. They carry the hit code and screen coordinates, where
            // client messages carry the key mask and client coordinates.
            m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            m.wParam = (WPARAM)(int16_t)hit;
            m.lParam = MAKELONG((int16_t)e.x, (int16_t)e.y);
        }
        if ((filter && !is_descendant(filter, target)) || !in_range(m.message)) continue;
        if (!remove) {
            *out = m;
            return true;
        }
        apply_sync(e);
        user->input.erase(user->input.begin() + (std::ptrdiff_t)i);
        --i;
        user->last_pointer_window = target;
        // Tests the event's own message, since msg may have become a double click by now.
        // Activation comes before the click is handed out, so the program gets the click with its
        // window already active.
        if (button_down(e.mouse_msg) && !user->capture) {
            HWND top = toplevel_of(target);
            if (top != user->active) {
                LRESULT r = send(target, WM_MOUSEACTIVATE, top, MAKELONG(hit, e.mouse_msg));
                if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) activate(top, true);
                // The event has left the queue already, so going on here swallows the click.
                if (r == MA_ACTIVATEANDEAT || r == 4 /* no activation, eaten */) continue;
                if (!win(target)) continue;
            }
        }
        if (!user->capture) {
            // The window under the pointer may set its cursor before it sees the message. Under
            // capture the cursor stays as it is.
            send(target, WM_SETCURSOR, target, MAKELONG(hit, e.mouse_msg));
            if (!win(target)) continue;
        }
        *out = m;
        return true;
    }
    return false;
}

HWND enabled_popup_for(HWND h) { return popup_of(h); }

}  // namespace plat

using namespace plat;

void platform_key_down(WORD vk) { key_event(vk, true); }
void platform_key_up(WORD vk) { key_event(vk, false); }

// A ready-made character: take_input turns it into WM_CHAR without TranslateMessage, and it
// changes no key state.
void platform_char(BYTE ch)
{
    InputEvent e;
    e.type = InputEvent::Char;
    e.ch = ch;
    e.time = now_ms();
    user->input.push_back(e);
}

namespace {

// Puts the pointer at (x, y), clipped to the screen, and queues the movement;
// false when it was there already.
bool move_pointer(int x, int y)
{
    // The inner max keeps the upper bound from falling below 0 when the screen has no size, as
    // std::clamp needs ordered bounds.
    x = std::clamp(x, 0, std::max(0, screen_width() - 1));
    y = std::clamp(y, 0, std::max(0, screen_height() - 1));
    if (x == user->pointer_x && y == user->pointer_y) return false;
    user->pointer_x = x;
    user->pointer_y = y;
    push_mouse(WM_MOUSEMOVE);
    return true;
}

}  // namespace

void platform_mouse_move(int x, int y)
{
    // After the pointer was lost, its return is a placement and not a movement from the old
    // position.
    if (user->pointer_lost)
        platform_place_pointer(x, y);
    else
        move_pointer(x, y);
}

void platform_place_pointer(int x, int y)
{
    user->pointer_x = std::clamp(x, 0, std::max(0, screen_width() - 1));
    user->pointer_y = std::clamp(y, 0, std::max(0, screen_height() - 1));
    user->pointer_lost = false;
    // No movement: only a window that is now under the pointer learns of it,
    // as when a window appears under a resting pointer, and before any
    // button the host feeds in next.
    if (window_at(user->pointer_x, user->pointer_y) != user->last_pointer_window) queue_pointer_move();
}

void platform_lose_pointer()
{
    user->pointer_lost = true;
    user->pointer_check = true;
}

void platform_mouse_button(PlatformButton button, bool is_down)
{
    static const WORD vks[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    int b = std::clamp((int)button, 0, 2);
    BYTE& k = user->async_keys[vks[b]];
    if (is_down) {
        if (!(k & 0x80)) k ^= 0x01, user->async_pressed[vks[b]] = 1;
        k |= 0x80;
    } else {
        k &= (BYTE)~0x80;
    }
    // Each up message is the down message plus 1.
    push_mouse(is_down ? downs[b] : downs[b] + 1);
}

// Asks every top-level window that has no owner to close, by a posted message, so the program may
// still refuse. If there is no such window, the message loop is told to quit.
void platform_request_close()
{
    bool any = false;
    for (HWND t : user->toplevel) {
        Window* w = win(t);
        if (w && !w->owner && !w->destroying) {
            PostMessage(t, WM_CLOSE, 0, 0);
            any = true;
        }
    }
    if (!any) PostQuitMessage(0);
}

int GetKeyState(int vk)
{
    BYTE k = user->sync_keys[vk & 0xFF];
    // The sign extension makes a held key negative: down with the toggle set is 0x8001, returned
    // as -32767.
    return (int)(int16_t)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int GetAsyncKeyState(int vk)
{
    BYTE k = user->async_keys[vk & 0xFF];
    int r = ((k & 0x80) ? 0x8000 : 0) | (user->async_pressed[vk & 0xFF] ? 1 : 0);
    // Reading uses up the pressed mark, so a key pressed and released between two calls is
    // reported once.
    user->async_pressed[vk & 0xFF] = 0;
    return (int)(int16_t)r;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    int ch = char_of(msg->wParam, user->sync_keys);
    if (ch < 0) return FALSE;
    // The character goes through the posted messages, so it arrives after the key message that
    // made it and not from within this call.
    PostMessage(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, (WPARAM)ch, msg->lParam);
    return TRUE;
}

// ---- Cursor ---------------------------------------------------------------------------------------
HCURSOR LoadCursor(HINSTANCE hinst, LPCSTR name)
{
    if (hinst || !IS_INTRESOURCE(name)) return 0;
    return stock_cursor((int)(uintptr_t)name);
}

HCURSOR SetCursor(HCURSOR h)
{
    HCURSOR prev = user->cursor;
    // A handle that is no cursor is stored as 0, which platform_cursor reports as not visible.
    user->cursor = get<Cursor>(h) ? h : 0;
    return prev;
}

HCURSOR GetCursor(void) { return user->cursor; }

int ShowCursor(BOOL show)
{
    // Calls are counted: after two hides it takes two shows to bring the cursor back, as it is
    // visible from 0 upwards.
    user->show_count += show ? 1 : -1;
    return user->show_count;
}

void GetCursorPos(LPPOINT pt)
{
    if (!pt) return;
    pt->x = (int16_t)user->pointer_x;
    pt->y = (int16_t)user->pointer_y;
}

void SetCursorPos(int x, int y)
{
    // The real pointer follows: the host is told to move it there.
    if (move_pointer(x, y)) user->warp = true;
}

PlatformCursor platform_cursor()
{
    PlatformCursor c{};
    Cursor* cur = get<Cursor>(user->cursor);
    c.cursor = cur ? user->cursor : 0;
    c.shape = cur ? cur->shape : 0;
    c.visible = cur && user->show_count >= 0;
    c.x = user->pointer_x;
    c.y = user->pointer_y;
    return c;
}

bool platform_take_caption_drag()
{
    const bool began = user->caption_drag;
    user->caption_drag = false;
    return began;
}

bool platform_take_pointer_warp(int* x, int* y)
{
    // The request is handed over once. Several SetCursorPos calls before the host asks melt into
    // one, with the latest position.
    if (!user->warp) return false;
    user->warp = false;
    if (x) *x = user->pointer_x;
    if (y) *y = user->pointer_y;
    return true;
}
