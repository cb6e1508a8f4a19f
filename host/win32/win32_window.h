// The Win32 side of the Windows front end: the real windows, their DIB
// section and their messages, in plain types. <windows.h> and the
// platform's headers cannot share a translation unit (their types clash), so
// this file and win32_window.cpp hold everything of the system's, and
// win32_front_end.cpp everything of the platform's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

// What the windows saw, for the platform. Coordinates are the platform
// screen's pixels. Gone: the window went (the preview's parent with it);
// Resize: the preview's parent changed its size.
struct Win32Event {
    enum Kind { KeyDown, KeyUp, Move, Button, Close, Activate, Gone, Resize } kind;
    unsigned vk = 0;     // KeyDown, KeyUp: the virtual key
    char32_t typed = 0;  // KeyDown: the character the user's layout made of it, 0 for none
    bool shift = false;  // KeyDown: shift held, as the layout saw it
    bool caps = false;   // KeyDown: caps lock on
    int x = 0, y = 0;    // Move, Button
    int button = 0;      // Button: 0 left, 1 right, 2 middle
    bool down = false;   // Button: pressed; Activate: gained the focus
};

struct Win32Rect {
    int left, top, right, bottom;
};

enum class Win32Mode {
    FullScreen,  // the saver: one top-most window over every monitor
    Dialog,      // the settings or the change-password dialog: a window of the dialog's size
    Preview,     // the saver inside another program's window, which it follows
};

struct Win32Setup {
    Win32Mode mode = Win32Mode::FullScreen;
    uint64_t window = 0;  // Dialog: its owner, or 0; Preview: the parent window
    int scale = 0;        // 0 or -1: auto
};

class Win32Screen {
public:
    Win32Screen();
    ~Win32Screen();
    Win32Screen(const Win32Screen&) = delete;
    Win32Screen& operator=(const Win32Screen&) = delete;

    // Measures the monitors (or the preview's window) and makes the DIB
    // section of the platform's screen; the windows themselves come with
    // show(). False, with the reason, when it cannot.
    bool prepare(const Win32Setup& setup, std::string* why);
    int width() const;  // the platform's screen
    int height() const;
    int scale() const;
    // The DIB section's pixels (one byte each, an index into its colour
    // table; top row first) and pitch in pixels, a whole number of words.
    uint8_t* pixels() const;
    int pitch() const;
    // The colour table's first count entries (0x00RRGGBB; the others stay as
    // they were, black at first), for what is shown from now on.
    void set_colours(const uint32_t* colours, int count);
    // The pointer's place on the platform's screen before any window shows,
    // false when it is off that screen.
    bool pointer(int* x, int* y) const;

    // Opens the window (full screen and preview at once; a dialog's when its
    // view is first known) and from then on shows the screen's view there:
    // for a dialog the part of the screen its windows take, and of that only
    // the windows themselves (shapes, count of them), so that the desktop
    // between two dialogs is Windows' own.
    void show(const Win32Rect* view, const Win32Rect* shapes = nullptr, size_t count = 0);
    bool shown() const;
    // Copies the changed rectangles of the screen to the window.
    void present(const Win32Rect* rects, size_t count);
    // The pointer over the window: an arrow or none.
    void set_cursor(bool visible);
    void beep();

    // Takes the system's messages for the windows into the event queue,
    // without blocking.
    void pump();
    // Blocks until a message comes or ms pass (forever: until a message).
    void wait(uint32_t ms, bool forever);
    bool next_event(Win32Event* out);

    struct State;

private:
    std::unique_ptr<State> s_;
};

// A monotonic clock in milliseconds.
uint64_t win32_now_ms();
// The command line after the program's name, in UTF-8.
std::string win32_command_line();
// The window active when the program started (the desktop's settings
// dialog, when it started the settings), as a number; 0 for none.
uint64_t win32_foreground_window();
// Shows a message that the run cannot go on, for a program without a console.
void win32_fatal(const std::string& text);
