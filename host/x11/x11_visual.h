// The X visual that -visual names, for a window of the host's own: the
// default one unless the display has the named one and Molvane can draw
// with it (true or direct colour, no alpha).
#pragma once

#include <string>
#include <string_view>

typedef struct _XDisplay Display;

struct VisualChoice {
    unsigned long id = 0;  // the visual's id; the screen's default one unless the named one is there
    std::string note;      // why the default is used instead of the named one; empty when not
};

// Names: "default" (and "GL", which Molvane does not use), "best" (the
// deepest drawable visual), "color", "TrueColor", "DirectColor", or a
// visual's id in decimal or 0x hexadecimal; letter case does not matter.
VisualChoice choose_x11_visual(Display* display, int screen, std::string_view name);
