// The Wayland front end: the saver full screen on every output, the settings
// in a window, on a compositor named by $WAYLAND_DISPLAY when no X display
// is named (or when SDL_VIDEODRIVER asks for Wayland).
#pragma once

#include "host/common/front_end.h"

extern const FrontEnd wayland_front_end;
