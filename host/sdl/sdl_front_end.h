// The SDL2 front end: the full-screen saver and the settings on a display
// SDL can open.
#pragma once

#include "host/common/front_end.h"

extern const FrontEnd sdl_front_end;
