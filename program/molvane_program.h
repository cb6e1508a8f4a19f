// What a front end may know of the program beyond its module: what kind of
// run a command line asks for, whether the saver will ask for its password,
// this run's settings over control.ini, and the run itself. Front ends ask
// here and never read or write the program's keys themselves.
#pragma once

#include <string>
#include <string_view>

// Whether WinMain takes this text for the saver: the same comparison it
// makes itself (the whole text, case ignored, no trimming).
bool program_saver_run(std::string_view command_line);

// Whether the saver asks for its password before it closes, read from
// control.ini in that folder as the saver reads it.
bool program_protected(const char* windows_directory);

// The settings the program takes when control.ini has none of its own.
constexpr int kDefaultBalls = 50, kDefaultSpeed = 201, kDefaultInterval = 10;

// This run's settings over control.ini; nothing is written. A negative
// value leaves that setting as the file has it.
void program_override_settings(int balls, int speed, int interval);

// The gas seeds its start from the platform's time of day (a pinned clock
// then pins the gas too, and every run of it is the same run), or, off,
// from the system's.
void program_seed_from_platform(bool on);

// The program on the started platform: its module loaded and WinMain run
// with the command line; other_instance says another one runs. WinMain's
// exit code.
int program_run(bool other_instance, const std::string& command_line);
