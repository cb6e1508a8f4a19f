// The X11 front end: the saver inside another program's X window
// (xscreensaver's, its preview's, or the root window).
#pragma once

#include "host/common/front_end.h"

extern const FrontEnd x11_embedded_front_end;
