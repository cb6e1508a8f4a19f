/*
 * Lists the monitors of all X screens in one vector and picks one by its index there, so the order
 * of that vector is the numbering users ask by. Positions are relative to each screen's own root
 * window, which is why a lookup needs the screen number as well as the point.
 */
#include "host/x11/x11_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

std::vector<X11Monitor> x11_monitors(Display* d)
{
    std::vector<X11Monitor> out;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5, so an older version is treated as having none.
    const bool randr = XRRQueryExtension(d, &event_base, &error_base) && XRRQueryVersion(d, &major, &minor) &&
                       (major > 1 || (major == 1 && minor >= 5));
    for (int s = 0; s < ScreenCount(d); s++) {
        const size_t before = out.size();
        if (randr) {
            int n = 0;
            XRRMonitorInfo* list = XRRGetMonitors(d, RootWindow(d, s), True, &n);
            for (int i = 0; i < n; i++)
                if (list[i].width > 0 && list[i].height > 0)
                    out.push_back({s, list[i].x, list[i].y, list[i].width, list[i].height});
            if (list) XRRFreeMonitors(list);
        }
        // Covers both no RandR and an empty or zero-sized list, so each screen adds at least one
        // entry.
        if (out.size() == before) out.push_back({s, 0, 0, DisplayWidth(d, s), DisplayHeight(d, s)});
    }
    return out;
}

int x11_monitor_at(const std::vector<X11Monitor>& monitors, int screen, int x, int y)
{
    for (size_t i = 0; i < monitors.size(); i++) {
        const X11Monitor& m = monitors[i];
        // Right and bottom edges are exclusive: at x 0 and width 1920, column 1920 belongs to the
        // neighbour. Where monitors overlap, the first listed wins.
        if (m.screen == screen && x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height) return int(i);
    }
    return -1;
}

int x11_choose_monitor(const std::vector<X11Monitor>& monitors, int asked, int default_screen, int pointer_screen,
                       int pointer_x, int pointer_y, std::string* note)
{
    note->clear();
    if (monitors.empty()) return -1;
    // A pointer on another screen is ignored, and the default screen's first monitor is taken
    // below.
    int chosen = pointer_screen == default_screen ? x11_monitor_at(monitors, pointer_screen, pointer_x, pointer_y) : -1;
    for (size_t i = 0; chosen < 0 && i < monitors.size(); i++)
        if (monitors[i].screen == default_screen) chosen = int(i);
    if (chosen < 0) chosen = 0;
    // A negative index means no request. With two monitors, asking for 2 sets the note and keeps
    // the automatic choice.
    if (asked >= int(monitors.size()))
        *note = "there is no monitor " + std::to_string(asked) + " (monitors go from 0 to " +
                std::to_string(monitors.size() - 1) + "); using monitor " + std::to_string(chosen);
    else if (asked >= 0)
        chosen = asked;
    return chosen;
}
