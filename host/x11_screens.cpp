/*
 * Opens full-screen windows on a chosen screen of an X display that has several, and hands them to
 * SDL as SDL windows. It keeps a second connection beside SDL's: open makes it when SDL itself
 * runs on X11 and the display has at least two screens, and until then the other methods report
 * zero, false or null. Windows are created on this connection, while their input is selected on
 * SDL's. Built without Xlib, the class gives those same empty answers.
 */
#include "host/x11_screens.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef MOLVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

X11Screens::~X11Screens()
{
    // Closing the connection also destroys the windows open_window created on it, so this object
    // must outlive their use through SDL.
    if (display_)
        XCloseDisplay(display_);
}

bool X11Screens::open()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0)
        return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    if (ScreenCount(d) < 2) {
        XCloseDisplay(d);
        return false;
    }
    display_ = d;
    return true;
}

int X11Screens::count() const
{
    return display_ ? ScreenCount(display_) : 0;
}

int X11Screens::default_screen() const
{
    return display_ ? DefaultScreen(display_) : 0;
}

bool X11Screens::size(int screen, int* width, int* height) const
{
    if (!display_ || screen < 0 || screen >= ScreenCount(display_))
        return false;
    *width = DisplayWidth(display_, screen);
    *height = DisplayHeight(display_, screen);
    return true;
}

SDL_Window* X11Screens::open_window(int screen, const char* title)
{
    if (!display_ || screen < 0 || screen >= ScreenCount(display_))
        return nullptr;
    Display* d = display_;
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(d, screen);
    Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, unsigned(DisplayWidth(d, screen)),
                             unsigned(DisplayHeight(d, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel, &a);
    XStoreName(d, w, title);
    XClassHint cls{const_cast<char*>("molvane"), const_cast<char*>("molvane")};
    XSetClassHint(d, w, &cls);
    // What a window manager reads before it maps the window: full screen,
    // above the others, no decoration, and a close request as a message.
    Atom state[2] = {XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False), XInternAtom(d, "_NET_WM_STATE_ABOVE", False)};
    // Format 32 means an array of C longs to Xlib, even where a long has 64 bits; the Atom array
    // here and the long array below both fit that.
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
    long motif[5] = {2, 0, 0, 0, 0};  // the decorations field alone, and none of them
    Atom motif_atom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, w, motif_atom, motif_atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &del, 1);
    XMapRaised(d, w);
    // SDL looks the window up over its other connection, so the server must have handled its
    // creation first; a flush alone would leave the order of the two open.
    XSync(d, False);

    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(w));
    if (!window) {
        XDestroyWindow(d, w);
        XFlush(d);
        return nullptr;
    }
    // SDL listens to the windows it makes itself only; this one's input
    // must come on SDL's own connection.
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version field, so it is filled in first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // The server keeps a separate event mask for each client, so selecting on display_ would
        // send this input to a queue SDL does not read.
        XSelectInput(info.info.x11.display, w,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                         EnterWindowMask | LeaveWindowMask | FocusChangeMask | ExposureMask | StructureNotifyMask |
                         KeymapStateMask);
        XFlush(info.info.x11.display);
    }
    return window;
}

#else  // no Xlib: SDL's own windows only

X11Screens::~X11Screens() = default;
bool X11Screens::open() { return false; }
int X11Screens::count() const { return 0; }
int X11Screens::default_screen() const { return 0; }
bool X11Screens::size(int, int*, int*) const { return false; }
SDL_Window* X11Screens::open_window(int, const char*) { return nullptr; }

#endif
