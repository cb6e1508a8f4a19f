// The X11 host's input: key and button events and the pointer's moves as the
// platform's, from the display's connection or from the guard's grabs; and
// the pointer as the platform wants it shown (its cursor, its warps).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <cstdint>

#include "host/x11/x11_keys.h"
#include "host/x11/x11_state.h"

namespace {

// The X cursor font's shape for the platform's cursor numbers (IDC_ARROW
// and its neighbours); the program's own cursors look like the arrow here.
unsigned font_cursor_for(int shape)
{
    switch (shape) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32640: return XC_fleur;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    default: return XC_left_ptr;
    }
}

}  // namespace

Cursor X11Host::State::cursor_for(const PlatformCursor& c)
{
    if (!c.visible) {
        if (!blank) {
            char bits[1] = {0};
            Pixmap p = XCreateBitmapFromData(dpy, gas_window(), bits, 1, 1);
            XColor black{};
            blank = XCreatePixmapCursor(dpy, p, p, &black, &black, 0, 0);
            XFreePixmap(dpy, p);
        }
        return blank;
    }
    const unsigned shape = font_cursor_for(c.shape);
    Cursor& cursor = cursors[shape];
    if (!cursor) cursor = XCreateFontCursor(dpy, shape);
    return cursor;
}

void X11Host::State::show_pointer()
{
    int x, y;
    if (platform_take_pointer_warp(&x, &y))
        XWarpPointer(dpy, None, gas_window(), 0, 0, 0, 0, place.output_x(x), place.output_y(y));
    const PlatformCursor c = platform_cursor();
    if (cursor_known && c.visible == cursor_visible && (!c.visible || c.shape == cursor_shape)) return;
    const Cursor cursor = cursor_for(c);
    for (const Out& o : outs) XDefineCursor(dpy, o.window, cursor);
    cursor_known = true;
    cursor_visible = c.visible;
    cursor_shape = c.shape;
}

// A point of a screen's root window as the platform's pointer: on the
// screen's own monitor through its blocks, on any other monitor in
// proportion, so that a movement there is one the saver sees. A placement
// tells the platform where the pointer is without moving it there.
void X11Host::State::pointer_at_root(Window root, int rx, int ry, bool placement)
{
    int screen = 0;
    for (int s = 0; s < ScreenCount(dpy); s++)
        if (RootWindow(dpy, s) == root) screen = s;
    const int m = x11_monitor_at(monitors, screen, rx, ry);
    int x = place.screen_x(rx), y = place.screen_y(ry);
    if (m >= 0 && m != gas_monitor) {
        const X11Monitor& mon = monitors[size_t(m)];
        x = int(int64_t(rx - mon.x) * screen_w / mon.width);
        y = int(int64_t(ry - mon.y) * screen_h / mon.height);
    }
    if (placement)
        platform_place_pointer(x, y);
    else
        platform_mouse_move(x, y);
}

// Where the pointer rests as the saver's windows appear, before any
// movement counts: the baseline the saver takes is where it really is. A
// window of the desktop learns of the pointer when it comes over it.
void X11Host::State::place_pointer()
{
    Window root, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    if (setup.mode != Mode::FullScreen) {
        platform_lose_pointer();
        return;
    }
    // The root and its coordinates are the pointer's whichever screen it is on.
    XQueryPointer(dpy, RootWindow(dpy, outs[gas].screen), &root, &child, &rx, &ry, &wx, &wy, &mask);
    bool known = false;
    for (int s = 0; s < ScreenCount(dpy); s++)
        known = known || (root == RootWindow(dpy, s) && x11_monitor_at(monitors, s, rx, ry) >= 0);
    if (known)
        pointer_at_root(root, rx, ry, true);
    else
        platform_lose_pointer();
}

void X11Host::State::pointer_from(Window window, Window root, int x, int y, int rx, int ry)
{
    if (setup.mode == Mode::FullScreen)
        pointer_at_root(root, rx, ry);
    else if (window == gas_window())
        platform_mouse_move(place.screen_x(x), place.screen_y(y));
}

void X11Host::State::key(XKeyEvent e, bool down)
{
    const unsigned long base = XLookupKeysym(&e, 0);
    KeySym typed = NoSymbol;
    char text[16];
    XLookupString(&e, text, sizeof text, &typed, nullptr);
    const X11KeyPress k = x11_key_press(base, typed, (e.state & ShiftMask) != 0, (e.state & LockMask) != 0);
    if (!down) {
        // The key that went down goes up, whatever the modifiers are now.
        const auto it = pressed.find(e.keycode);
        platform_key_up(it != pressed.end() ? it->second : k.vk);
        if (it != pressed.end()) pressed.erase(it);
        return;
    }
    pressed[e.keycode] = k.vk;
    platform_key_down(k.vk);
    if (k.text) platform_unicode_char(k.text);
}

void X11Host::State::input(const XEvent& e)
{
    if (setup.mode == Mode::Embedded) return;
    // A key or a button that another client sent (XSendEvent) is no one's
    // typing: the saver and its prompt take only what the server's devices
    // bring (XTEST's too, which the server cannot tell from a keyboard).
    if (setup.mode == Mode::FullScreen && e.xany.send_event &&
        (e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress || e.type == ButtonRelease))
        return;
    switch (e.type) {
    case KeyPress: key(e.xkey, true); break;
    case KeyRelease: key(e.xkey, false); break;
    case MotionNotify:
        pointer_from(e.xmotion.window, e.xmotion.root, e.xmotion.x, e.xmotion.y, e.xmotion.x_root, e.xmotion.y_root);
        break;
    case ButtonPress:
    case ButtonRelease: {
        PlatformButton b;
        switch (e.xbutton.button) {
        case Button1: b = PLATFORM_BUTTON_LEFT; break;
        case Button2: b = PLATFORM_BUTTON_MIDDLE; break;
        case Button3: b = PLATFORM_BUTTON_RIGHT; break;
        default: return;
        }
        pointer_from(e.xbutton.window, e.xbutton.root, e.xbutton.x, e.xbutton.y, e.xbutton.x_root, e.xbutton.y_root);
        if (b == PLATFORM_BUTTON_LEFT && e.type == ButtonPress) {
            press_root_x = e.xbutton.x_root;
            press_root_y = e.xbutton.y_root;
        }
        platform_mouse_button(b, e.type == ButtonPress);
        break;
    }
    default: break;
    }
}

// Whether the window manager says it does what the atom names (_NET_SUPPORTED);
// false without one.
bool X11Host::State::window_manager_supports(const char* name)
{
    const Atom wanted = XInternAtom(dpy, name, False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, RootWindow(dpy, outs[gas].screen), XInternAtom(dpy, "_NET_SUPPORTED", False), 0, 4096,
                           False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < n && !found; i++) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// The settings' window has no frame but the dialog's own: a press on the
// dialog's caption moves it through the window manager, as a client-side
// frame's does, while the button is still down. Without a window manager
// that offers it the window stays where it is, as before.
void X11Host::State::hand_over_caption_drag()
{
    if (!platform_take_caption_drag() || setup.mode != Mode::Dialog || outs.empty()) return;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, gas_window(), &root, &child, &rx, &ry, &wx, &wy, &mask) || !(mask & Button1Mask)) return;
    if (!window_manager_supports("_NET_WM_MOVERESIZE")) return;
    constexpr long kMove = 8, kFromAnApplication = 1;
    XUngrabPointer(dpy, CurrentTime);
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.window = gas_window();
    m.xclient.message_type = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
    m.xclient.format = 32;
    m.xclient.data.l[0] = press_root_x;
    m.xclient.data.l[1] = press_root_y;
    m.xclient.data.l[2] = kMove;
    m.xclient.data.l[3] = Button1;
    m.xclient.data.l[4] = kFromAnApplication;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
    XFlush(dpy);
    // The window manager has the button now: for the program the press ended.
    platform_mouse_button(PLATFORM_BUTTON_LEFT, false);
}
