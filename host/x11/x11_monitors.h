// The monitors of an X display: XRandR's monitor list of each screen (the
// whole screen where it has none), screen after screen, and the one the
// saver's screen goes on.
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

struct X11Monitor {
    int screen;               // the X screen it belongs to
    int x, y, width, height;  // on that screen's root window
};

// Every monitor of the display, numbered as --display-index counts them.
std::vector<X11Monitor> x11_monitors(_XDisplay* display);

// The monitor for the saver: the asked index, else the one under the pointer
// on the screen DISPLAY names, else that screen's first. A missing index is
// said in *note ("" when all is well).
int x11_choose_monitor(const std::vector<X11Monitor>& monitors, int asked, int default_screen, int pointer_screen,
                       int pointer_x, int pointer_y, std::string* note);

// The monitor of that screen under a point of its root window, or -1.
int x11_monitor_at(const std::vector<X11Monitor>& monitors, int screen, int x, int y);
