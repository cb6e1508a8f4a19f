// Shows the platform's screen on a real display through SDL2 and feeds the
// display's input back in.
//
// On X11 the screen goes out through host/x11/x11_present.h: the changed
// rectangles packed into shared memory, paced by the server's completions,
// and the host sleeps in poll() on the signal pipe (and on the connection
// when the wait is long), reading the connection every other tick of a 10 ms
// timer, with the frames, and having SDL look only when something other than
// a completion came (or every 100 ms, for SDL's own timers). Elsewhere the
// screen goes to the window's surface on SDL's software framebuffer: when the
// surface's pixels are laid out as the screen's (32-bit XRGB, unscaled, the
// whole screen inside), the platform draws straight into it; otherwise the
// changed rectangles are copied over, and the host sleeps in SDL.
//
// Either way only what changed is presented, at most once per refresh of the
// display (60 Hz when SDL cannot tell), before the host blocks and every
// 100 ms while the program keeps too busy to wait; the program's timers keep
// their own beat. A signal (host/common/signals.h) wakes the host and ends the
// program at once.
//
// Monitors: full screen, each monitor gets a borderless window of its own
// size and place (so it covers it without a window manager; under one it is
// full screen, above the others, undecorated): the screen's on one, plain
// black on the others. The screen lies in the middle of its window, each
// pixel an N by N block at scale N, and the pointer's place is divided back.
// Over a black window the pointer stands for the same place on the screen in
// proportion, and keys typed there are the screen's. On an X server of
// several screens the windows come from host/sdl/x11_screens.h.
//
// Keyboard: every key goes in as a key. The keys that make a character on a
// US layout (letters, digits, space, the punctuation and keypad keys) make it
// through the platform's TranslateMessage, so the text SDL reports for such a
// keystroke is dropped. Any other text (accented letters, a layout's own
// symbols, composed characters, whatever comes with Ctrl and Alt held) is
// typed with platform_unicode_text, which takes what Windows-1252 holds and
// refuses the rest with the bell. A key outside the table goes in as VK code
// 0xFF, a key with no meaning of its own, so it still counts as a key press.
// Keys are named by what the layout prints on them (SDL keycodes): on another
// layout a letter key types its own letter, while the shifted digits and
// punctuation keys type what they would on a US keyboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

struct SdlHostSetup {
    bool fullscreen = false;  // desktop full screen, else a window of the screen's size
    int screen_width = 640;
    int screen_height = 480;
    int scale = 1;    // each pixel of the screen as a scale by scale block
    int display = 0;  // the monitor that shows the screen
    // Full screen: every other monitor gets a black window of its own, so
    // that none shows the desktop; input there counts as the screen's.
    bool cover_other_displays = false;
    const char* title = "Molvane";
    // Keep the keyboard and the pointer while the window is open (a saver
    // that asks for a password before it closes); says on stderr when the
    // grab does not take.
    bool grab_input = false;
};

class SdlHost {
public:
    SdlHost();
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Starts SDL's video; false, with the reason, when there is no display.
    // On X11 the windows take the visual that -visual names, when the
    // display has it (host/x11_visual.h); else the default one, with a note.
    bool open_display(std::string* error, const std::string& visual = "");
    // SDL's name of the driver that open_display started ("x11", "wayland").
    std::string video_driver() const;
    // The monitors as SDL numbers them, and where each lies on the desktop.
    int display_count() const;
    bool display_bounds(int index, int* x, int* y, int* width, int* height) const;
    // The monitor for the saver when none is asked for: the one under the
    // pointer (0 when SDL cannot tell), or on an X server with several
    // screens the one DISPLAY names.
    int default_display() const;
    // The window opens when the program first looks at its queue, so a run
    // that ends before (a second saver) shows nothing. When it cannot open,
    // the host says so on stderr and ends the process with exit code 2.
    void set_window(const SdlHostSetup& setup);
    // Callbacks for platform_start; they live as long as this host.
    PlatformHostCallbacks callbacks();

    struct State;  // opaque

private:
    State* s_;
};

// The virtual-key code for an SDL keycode, and whether the platform makes a
// character from that key (so the text SDL reports with it must be dropped).
// Keypad keys are digits with Num Lock on and moves without.
WORD sdl_key_to_vk(int32_t sdl_keycode, bool num_lock, bool* makes_character);
