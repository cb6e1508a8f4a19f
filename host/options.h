// The command line of the molvane executable: the host takes out its own
// options and hands every other word to WinMain, joined by single blanks, as
// the desktop would have passed them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct HostOptions {
    std::string windir;      // --windir; empty: the default folder
    int screen_width = 0;    // --screen; 0: the host's default
    int screen_height = 0;
    bool window = false;     // --window
    bool headless = false;   // --headless, or implied by --record
    std::string record;      // --record FILE.gif; empty: no recording
    bool has_seconds = false;
    uint64_t seconds_ms = 0;  // --seconds, in milliseconds of virtual time
    bool has_clock = false;   // --clock SECONDS[.MMM]
    uint32_t clock_sec = 0;
    uint16_t clock_ms = 0;
    bool help = false;        // --help
    std::string program_text;  // what WinMain receives
};

// Splits argv (argv[0] is the program) into the host's options and the
// program's text. On a missing or bad value of one of the host's options it
// returns false with a one-line reason in *error.
bool parse_host_options(int argc, const char* const* argv, HostOptions* out, std::string* error);

// The usage text, one option a line, ending in a newline.
const char* host_usage();

// Whether WinMain will take this text for the saver: the same comparison it
// makes itself (whole text, case ignored, no trimming).
bool is_saver_argument(std::string_view text);

// Where control.ini lives: --windir, else $MOLVANE_WINDIR, else
// ${XDG_CONFIG_HOME:-~/.config}/molvane. Empty when no home can be found.
std::string resolve_windows_directory(const HostOptions& options);
