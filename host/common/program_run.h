// The program's run on the platform: what every front end does between the
// platform's start and its stop, and the gas's seed from the platform's clock.
#pragma once

#include <string>

// The gas seeds its start from the platform's time of day (a pinned clock
// then pins the gas too, and every run of it is the same run), or, off,
// from the system's.
void program_seed_from_platform(bool on);

// The program on the started platform: its module loaded and WinMain run
// with the command line; other_instance says another one runs. WinMain's
// exit code.
int program_run(bool other_instance, const std::string& command_line);

// The change-password dialog alone on the started platform (Windows' "/a"):
// the module loaded and the dialog run to its end. Whether it stored a
// password.
bool program_change_password();
