// Windows writes no core dump of a user's process unless the user set
// Windows Error Reporting up to keep one, so there is nothing to turn off;
// the system's crash dialog is kept off the screen of a saver, though, where
// it would stand behind the saver's top-most window.
#include "host/common/core_dumps.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void forbid_core_dumps() { SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS); }
