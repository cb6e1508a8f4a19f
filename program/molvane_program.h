// What a front end may know of the program beyond its module: what kind of
// run a command line asks for, whether the saver will ask for its password,
// and this run's settings over control.ini. Front ends ask here and never
// read or write the program's keys themselves; the run itself is
// host/common/program_run.h.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/ball_limit.h"

// Whether WinMain takes this text for the saver: the same comparison it
// makes itself (the whole text, case ignored, no trimming).
bool program_saver_run(std::string_view command_line);

// Whether the saver asks for its password before it closes, read from
// control.ini in the platform's Windows directory (platform_set_windows_directory)
// as the saver reads it.
bool program_protected();

// The settings the program takes when control.ini has none of its own.
constexpr int kDefaultBalls = 50, kDefaultSpeed = 201, kDefaultInterval = 10;
// Their bounds: at most kMaxBalls balls (the core's table); the speed and
// the interval are kept in 16-bit words. An interval under the platform's
// shortest timer (kMinTimerInterval, platform/host.h) runs at that.
constexpr int kMaxSpeed = std::numeric_limits<uint16_t>::max();
constexpr int kMaxInterval = std::numeric_limits<uint16_t>::max();

// This run's settings over control.ini; nothing is written. A negative
// value leaves that setting as the file has it.
void program_override_settings(int balls, int speed, int interval);
