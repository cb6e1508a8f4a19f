// The end requests on Windows: Ctrl+C, Ctrl+Break and the closing of a
// console, the log-off and the shutdown, as a console delivers them (the
// saver's window gets WM_CLOSE and WM_ENDSESSION besides, through its front
// end). The handler runs on a thread of its own, so it only sets the flag.
// There is no descriptor to poll: end_signal_fd() stays -1.
#include "host/common/signals.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> caught{false};
bool installed = false;

BOOL WINAPI on_control(DWORD)
{
    caught = true;
    return TRUE;  // the front end ends the program through its own end
}

}  // namespace

bool end_signals_install()
{
    if (installed) return true;
    installed = SetConsoleCtrlHandler(on_control, TRUE) != 0;
    return installed;
}

bool end_signal_caught() { return caught; }

int end_signal_fd() { return -1; }
