#include "host/sdl/x11_screens.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef MOLVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

X11Screens::~X11Screens()
{
    // The X server destroys a client's windows when its connection closes, so closing earlier
    // would take them from under SDL.
    if (display_) XCloseDisplay(display_);
}

// SDL's video must already be running, since the driver name is null before that. The connection
// is kept only for a server with at least two screens; otherwise display_ stays null and the
// object inactive.
bool X11Screens::open()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    if (ScreenCount(d) < 2) {
        XCloseDisplay(d);
        return false;
    }
    display_ = d;
    return true;
}

int X11Screens::count() const { return display_ ? ScreenCount(display_) : 0; }

int X11Screens::default_screen() const { return display_ ? DefaultScreen(display_) : 0; }

bool X11Screens::size(int screen, int* width, int* height) const
{
    if (!display_ || screen < 0 || screen >= ScreenCount(display_)) return false;
    *width = DisplayWidth(display_, screen);
    *height = DisplayHeight(display_, screen);
    return true;
}

SDL_Window* X11Screens::open_full_screen(int screen, const char* title)
{
    int w = 0, h = 0;
    return size(screen, &w, &h) ? make(screen, w, h, true, title) : nullptr;
}

SDL_Window* X11Screens::open_window(int screen, int width, int height, const char* title)
{
    return make(screen, width, height, false, title);
}

SDL_Window* X11Screens::make(int screen, int width, int height, bool full_screen, const char* title)
{
    int sw = 0, sh = 0;
    // size() also rejects a missing connection and a screen number out of range, so nothing below
    // has to check either.
    if (!size(screen, &sw, &sh) || width <= 0 || height <= 0) return nullptr;
    Display* d = display_;
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(d, screen);
    // Half the leftover space goes on each side: 640 by 480 on a 1920 by 1080 screen lands at 640,
    // 300, and a full-screen window at 0, 0.
    Window w = XCreateWindow(d, RootWindow(d, screen), (sw - width) / 2, (sh - height) / 2, unsigned(width),
                             unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &a);
    XStoreName(d, w, title);
    XClassHint cls{const_cast<char*>("molvane"), const_cast<char*>("molvane")};
    XSetClassHint(d, w, &cls);
    if (full_screen) {
        // What a window manager reads before it maps the window: full
        // screen, above the others, no decoration.
        Atom state[2] = {XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False),
                         XInternAtom(d, "_NET_WM_STATE_ABOVE", False)};
        // Xlib takes format 32 data as an array of longs, even where a long has 64 bits. Atom is
        // already that wide, and the hints below are declared long for the same reason.
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 2);
        long motif[5] = {2, 0, 0, 0, 0};  // the decorations field alone, and none of them
        Atom motif_atom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
        XChangeProperty(d, w, motif_atom, motif_atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    } else {
        // Placed in the middle of its screen, at the size it asks for.
        XSizeHints hints{};
        hints.flags = PPosition | PSize | PMinSize | PMaxSize;
        hints.x = (sw - width) / 2;
        hints.y = (sh - height) / 2;
        // Equal minimum and maximum sizes ask the window manager not to let the user resize the
        // window.
        hints.width = hints.min_width = hints.max_width = width;
        hints.height = hints.min_height = hints.max_height = height;
        XSetWMNormalHints(d, w, &hints);
    }
    // A close request comes as a message rather than the end of the connection.
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &del, 1);
    XMapRaised(d, w);
    // SDL refers to the window over another connection, whose requests are not ordered with these.
    // Waiting for the server here makes sure the window exists before SDL asks about it.
    XSync(d, False);

    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(w));
    if (!window) {
        // SDL took nothing over, so the window is destroyed here, and flushed because no later
        // call is certain to send the request.
        XDestroyWindow(d, w);
        XFlush(d);
        return nullptr;
    }
    // SDL listens to the windows it makes itself only; this one's input
    // must come on SDL's own connection.
    Display* sdl = nullptr;
    Window own = 0;
    if (native(window, &sdl, &own)) {
        // X keeps a separate event mask for each client, so selecting on the private connection
        // would deliver nothing to SDL.
        XSelectInput(sdl, own,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                         EnterWindowMask | LeaveWindowMask | FocusChangeMask | ExposureMask | StructureNotifyMask |
                         KeymapStateMask);
        XFlush(sdl);
    }
    return window;
}

bool X11Screens::native(SDL_Window* window, Display** display, Window* x_window)
{
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller was built with, so
    // it must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *x_window = info.info.x11.window;
    return true;
}

bool X11Screens::keep_black(SDL_Window* window)
{
    Display* d = nullptr;
    Window w = 0;
    if (!native(window, &d, &w)) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    // The server paints the background itself whenever part of the window is exposed. Black comes
    // from the window's own screen, as pixel values can differ between screens.
    XSetWindowBackground(d, w, BlackPixelOfScreen(a.screen));
    // Changing the background does not repaint what is already shown, so the window is cleared
    // once.
    XClearWindow(d, w);
    XFlush(d);
    return true;
}

#else  // no Xlib: SDL's own windows only

X11Screens::~X11Screens() = default;
// With open() always false, display_ stays null and active() reports false.
bool X11Screens::open() { return false; }
int X11Screens::count() const { return 0; }
int X11Screens::default_screen() const { return 0; }
bool X11Screens::size(int, int*, int*) const { return false; }
SDL_Window* X11Screens::open_full_screen(int, const char*) { return nullptr; }
SDL_Window* X11Screens::open_window(int, int, int, const char*) { return nullptr; }
SDL_Window* X11Screens::make(int, int, int, bool, const char*) { return nullptr; }
bool X11Screens::keep_black(SDL_Window*) { return false; }
bool X11Screens::native(SDL_Window*, _XDisplay**, unsigned long*) { return false; }

#endif
