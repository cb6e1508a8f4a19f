// molvane.scr: the screen saver as Windows starts it, from the desktop's
// Screen Saver Settings, its preview, or the system's idle timer.
#include <cstdio>

#include "core/x87_precision.h"
#include "host/common/core_dumps.h"
#include "host/common/options.h"
#include "host/win32/scr_command.h"
#include "host/win32/win32_front_end.h"
#include "host/win32/win32_window.h"

int main()
{
    // The gas computes with the x87's full precision: a runtime or a
    // library that set the control word to 53 bits would change its path.
    if (x87_ensure_extended_precision())
        std::fprintf(stderr, "molvane: the x87 computed at less than 64 bits; set back to 64\n");
    // A crash shows no dialog of the system's: behind the saver's top-most
    // window it would leave the screen black and the saver unended.
    forbid_core_dumps();
    const std::string windows_directory = resolve_windows_directory(HostOptions{});
    if (windows_directory.empty()) {
        win32_fatal("no folder to keep control.ini in (%APPDATA% is not set)");
        return 1;
    }
    return win32_run_scr(scr_command(win32_command_line()), windows_directory);
}
