// What tests may look at and arrange beyond the program's own API: counts of
// live objects, an optional pen-services module, and calls made to fail.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win16.h"

// Live objects. Each is 0 when everything the program acquired has been
// released; stock objects and module icons do not count.
int platform_live_dcs();             // window contexts not released, memory contexts not deleted
int platform_live_gdi_objects();     // bitmaps, brushes, pens not deleted
int platform_live_proc_instances();  // MakeProcInstance results not freed
int platform_live_windows();
int platform_live_timers();
int platform_live_hooks();

// Pen services: absent until installed. Installed, GetSystemMetrics
// (SM_PENWINDOWS) returns their module, which exports "RegisterPenApp".
typedef void (*PlatformRegisterPenApp)(WORD wFlags, BOOL fRegister);
HMODULE platform_install_pen_module(PlatformRegisterPenApp register_pen_app);
void platform_remove_pen_module();

// Makes the next count calls of an operation fail as the platform reports
// failure (count -1: every call; 0: none again).
enum class PlatformFault {
    MakeProcInstance,       // NULL
    SetTimer,               // 0
    LoadBitmap,             // 0
    RegisterClass,          // 0
    CreateWindow,           // 0, before any message
    RegisterWindowMessage,  // 0
    GetDC,                  // 0
    SelectObject,           // 0
    DialogBox,              // -1, before any window is made
    WinHelp,                // FALSE
    UnnamedFile,            // a profile write's copy is named from the start, as where O_TMPFILE is not supported
};
void platform_fail(PlatformFault fault, int count);

// The two lines of the frame rate's box; false while it is not shown.
bool platform_frame_rate_text(std::string* first, std::string* second);
