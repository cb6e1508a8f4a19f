/*
 * Turns a visual's name into a visual id for one screen, starting from the screen's default and
 * replacing it when a usable match is found. Word names go through pick, which walks the screen's
 * visuals; a name starting with a digit is parsed as an id and looked up directly. Both paths
 * apply drawable and report through found, which decides at the end whether the default is
 * returned with a note.
 */
#include "host/x11/x11_visual.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Molvane's frames are 0x00RRGGBB: a visual with an alpha channel would show
// them transparent under a compositor.
bool drawable(const XVisualInfo& v) { return (v.c_class == TrueColor || v.c_class == DirectColor) && v.depth <= 24; }

// Of the screen's drawable visuals of the class (or of either class when
// any), the default one if it is among them, else the deepest.
unsigned long pick(Display* dpy, int screen, int cls, bool any, bool deepest, bool* found)
{
    XVisualInfo tmpl{};
    tmpl.screen = screen;
    int n = 0;
    XVisualInfo* all = XGetVisualInfo(dpy, VisualScreenMask, &tmpl, &n);
    const VisualID def = XVisualIDFromVisual(DefaultVisual(dpy, screen));
    const XVisualInfo* best = nullptr;
    bool default_fits = false;
    int default_depth = 0;
    for (int i = 0; i < n; i++) {
        const XVisualInfo& v = all[i];
        if (!drawable(v) || (!any && v.c_class != cls)) continue;
        if (v.visualid == def) {
            default_fits = true;
            default_depth = v.depth;
        }
        if (!best || v.depth > best->depth) best = &v;
    }
    unsigned long id = def;
    *found = best != nullptr;
    // The default visual wins ties, and without deepest it wins whenever it fits. With a fitting
    // default of depth 16 and another visual of depth 24, deepest gives the 24 one and a plain
    // request keeps the default; at 24 against 24 both keep it.
    if (best && !(default_fits && (!deepest || default_depth >= best->depth))) id = best->visualid;
    // best points into this list, so its id is read before the list is freed.
    if (all) XFree(all);
    return id;
}

}  // namespace

VisualChoice choose_x11_visual(Display* dpy, int screen, std::string_view name)
{
    VisualChoice out;
    const unsigned long def = XVisualIDFromVisual(DefaultVisual(dpy, screen));
    out.id = def;
    const std::string n = lower(name);
    if (n.empty() || n == "default" || n == "gl") return out;
    bool found = false;
    if (n == "best") {
        out.id = pick(dpy, screen, 0, true, true, &found);
    } else if (n == "color" || n == "colour") {
        out.id = pick(dpy, screen, 0, true, false, &found);
    } else if (n == "truecolor") {
        out.id = pick(dpy, screen, TrueColor, false, false, &found);
    } else if (n == "directcolor") {
        out.id = pick(dpy, screen, DirectColor, false, false, &found);
    } else if (!n.empty() && n[0] >= '0' && n[0] <= '9') {
        char* end = nullptr;
        const unsigned long id = std::strtoul(n.c_str(), &end, 0);
        // The whole text must be a number: "0x21" and "33" both give 33, while "33x" stops at the
        // x and leaves found false, as id 0 does.
        if (end && !*end && id) {
            XVisualInfo tmpl{};
            tmpl.screen = screen;
            tmpl.visualid = id;
            int count = 0;
            XVisualInfo* v = XGetVisualInfo(dpy, VisualScreenMask | VisualIDMask, &tmpl, &count);
            found = v && count > 0 && drawable(v[0]);
            if (found) out.id = id;
            if (v) XFree(v);
        }
    }
    if (!found) {
        out.id = def;
        out.note = "this display has no visual \"" + std::string(name) +
                   "\" that Molvane can draw with (true or direct colour); using the default visual";
    }
    return out;
}
