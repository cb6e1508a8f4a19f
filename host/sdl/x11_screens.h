// The monitors of an X server that has several screens (":0.0", ":0.1"...).
//
// SDL2 puts every window on the server's first screen, whatever DISPLAY
// names, and numbers the monitors of all screens as if they shared one
// desktop. On such a server the host makes its windows here, full screen one
// per screen or the settings' own, with Xlib, and hands them to SDL, which draws
// into them and reports their input as for its own.
#pragma once

struct SDL_Window;
struct _XDisplay;

class X11Screens {
public:
    X11Screens() = default;
    ~X11Screens();  // after SDL has let go of the windows
    X11Screens(const X11Screens&) = delete;
    X11Screens& operator=(const X11Screens&) = delete;

    // True when the display is an X server with more than one screen.
    bool open();
    bool active() const { return display_ != nullptr; }
    int count() const;
    // The screen DISPLAY names.
    int default_screen() const;
    bool size(int screen, int* width, int* height) const;
    // A window that covers the screen whole, kept above the others and
    // undecorated where a window manager runs, shown; SDL's window for it,
    // or null when it cannot be made.
    SDL_Window* open_full_screen(int screen, const char* title);
    // An ordinary window of that size in the middle of the screen.
    SDL_Window* open_window(int screen, int width, int height, const char* title);

    // Has the X server itself keep an SDL window black (its background),
    // so that it needs no image of its own; false when that is not X11.
    static bool keep_black(SDL_Window* window);
    // The X connection (SDL's) and the window behind an SDL window; false
    // when that is not X11.
    static bool native(SDL_Window* window, _XDisplay** display, unsigned long* x_window);

private:
    SDL_Window* make(int screen, int width, int height, bool full_screen, const char* title);

    _XDisplay* display_ = nullptr;
};
