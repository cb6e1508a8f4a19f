// The X11 front end: every mode on an X display through plain Xlib (see
// host/x11/x11_host.h): the full-screen saver, the saver in a window, the
// settings, and the saver inside another program's window (xscreensaver's,
// its preview's, or the root window).
#pragma once

#include "host/common/front_end.h"

extern const FrontEnd x11_front_end;
