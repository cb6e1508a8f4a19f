// The headless front end: no display, the virtual clock, and with --record
// the screen written to an animated GIF.
#pragma once

#include "host/common/front_end.h"

extern const FrontEnd headless_front_end;
