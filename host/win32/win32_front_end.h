// The Windows front end: molvane.scr's run of the program, in the mode the
// desktop's command line asked for (scr_command.h), with control.ini in
// windows_directory. The process's exit code.
#pragma once

#include <string>

#include "host/win32/scr_command.h"

int win32_run_scr(const ScrCommand& command, const std::string& windows_directory);
