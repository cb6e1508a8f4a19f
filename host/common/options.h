// The command line of the molvane executable: the host takes out its own
// options and hands every other word to WinMain, joined by single blanks, as
// the desktop would have passed them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kScaleAuto = -1;
// The platform's screen when neither --screen nor a full-screen display sizes it.
constexpr int kDefaultScreenWidth = 640, kDefaultScreenHeight = 480;

struct HostOptions {
    std::string windir;    // --windir; empty: the default folder
    int screen_width = 0;  // --screen; 0: the host's default
    int screen_height = 0;
    bool window = false;     // --window
    int scale = 0;           // --scale: 1 to 8, kScaleAuto, or 0 when not given
    int display_index = -1;  // --display-index: the monitor for the saver; -1: the pointer's
    bool headless = false;   // --headless, or implied by --record
    std::string record;      // --record FILE.gif; empty: no recording
    bool has_seconds = false;
    uint64_t seconds_ms = 0;  // --seconds, in milliseconds (of virtual time when headless)
    bool has_clock = false;   // --clock SECONDS[.MMM]
    uint32_t clock_sec = 0;
    uint16_t clock_ms = 0;
    bool help = false;           // --help, -help, -h, --h
    bool version = false;        // --version
    bool root = false;           // -root, --root: the saver in the root window
    bool has_window_id = false;  // -window-id, --window-id: in that X window
    uint32_t window_id = 0;
    // --balls, --speed, --interval: this run's settings over control.ini;
    // -1 when not given.
    int balls = -1;
    int speed = -1;
    int interval = -1;
    // The flags every xscreensaver hack takes, with one dash or two.
    std::string display;  // -display NAME: the X display, as DISPLAY names one
    std::string visual;   // -visual V: the X visual wanted; empty for the default
    bool fps = false;     // -fps: the frame rate in the screen's bottom-left corner
    // --own-settings: an embedded run takes the settings its command line
    // leaves out from control.ini, as the standalone saver does.
    bool own_settings = false;
    std::string program_text;  // what WinMain receives
};

// Where an embedded saver draws: another program's X window (xscreensaver's,
// or its preview's), or the root window.
struct EmbedTarget {
    enum Kind { None, Root, Window } kind = None;
    uint32_t window = 0;
};

// Splits argv (argv[0] is the program) into the host's options and the
// program's text. The host's options count wherever they stand, with one dash
// or two, as "--name value" or "--name=value"; after a lone "--" every word is
// the program's. A word with a dash that is neither an option nor one a
// desktop passes to a screen saver (-s, -c, -p, -a in either case, alone or
// with ":" and a number) is an unknown option. On an unknown option or a
// missing or bad value it returns false with a one-line reason in *error.
bool parse_host_options(int argc, const char* const* argv, HostOptions* out, std::string* error);

// Which window an embedded saver takes, given $XSCREENSAVER_WINDOW (null when
// unset) and whether the program takes its text for the saver. That variable
// names the window xscreensaver made for its hack: it wins over -root, and
// alone it embeds a run that asks for the saver (or for nothing); an explicit
// window id wins over it. False, with the reason, for an embedded run that
// asks for something other than the saver, or for options that have no
// meaning in another program's window.
//
// An embedded run takes its settings from its command line alone: what
// xscreensaver's settings show is what it runs with, so a slider it leaves
// out (one at its default) means the program's default (kDefaultBalls and
// its kin, which molvane.xml names as the sliders'), not what control.ini holds;
// unless --own-settings asks for control.ini, for a daemon without sliders.
bool resolve_embedding(HostOptions* options, const char* xscreensaver_window, bool saver_run, EmbedTarget* target,
                       std::string* error);

// The usage text, one option a line, ending in a newline.
const char* host_usage();
// The version of this build: "molvane " and the project's version number.
const char* host_version();

// Where control.ini lives: --windir, else $MOLVANE_WINDIR, else
// ${XDG_CONFIG_HOME:-~/.config}/molvane. Empty when no home can be found.
std::string resolve_windows_directory(const HostOptions& options);
