// The full-screen saver's guard, on an X connection of its own.
//
// It holds the keyboard and the pointer for the whole run, grabbed on the
// root window rather than on the saver's window, so that nothing another
// client does to the window (unmapping it, taking the focus, grabbing after
// that) lets a key go elsewhere; a grab that cannot be taken (another client
// holds one) is tried again every few milliseconds. While grabbed, every key
// and pointer event comes to this connection and is handed to the front end.
//
// It watches the root windows and the saver's own windows and answers at
// once: a window mapped, raised or configured above the saver (override-
// redirect ones too) has the saver raised above it again; an unmapped saver
// is mapped again; a moved or resized one is put back over its whole root;
// one given another parent is taken back to the root; a change of the
// screen's size (RRScreenChangeNotify) has the windows cover the new size,
// and the front end lays its screen out again; a destroyed one is made
// anew by the front end.
//
// Its connection is its own so that its answers never wait behind a frame's
// images, and its events never behind the frame's completions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

union _XEvent;

class X11Guard {
public:
    struct Callbacks {
        void* ctx = nullptr;
        // A key or pointer event that a grab brought.
        void (*input)(void* ctx, const _XEvent& e) = nullptr;
        // The size of a screen, or its monitors, changed.
        void (*layout)(void* ctx) = nullptr;
        // Another client destroyed one of the windows; the front end makes
        // a new one and hands it over with replace().
        void (*destroyed)(void* ctx, unsigned long window) = nullptr;
    };

    X11Guard();
    ~X11Guard();
    X11Guard(const X11Guard&) = delete;
    X11Guard& operator=(const X11Guard&) = delete;

    // Connects to the display and guards the windows, each of which is to
    // cover its root whole; the first one keeps the focus. grab_screen: the
    // screen whose root holds the grabs. report: what cannot be held is said on stderr (a protected
    // saver's).
    bool start(const char* display_name, const std::vector<unsigned long>& windows, int grab_screen, bool report,
               const Callbacks& callbacks, std::string* error);
    int fd() const;
    // Takes in what came, answers it, and tries again what is missing. Cheap
    // when nothing came.
    void service(uint64_t now_ms, bool readable);
    // When service should run again at the latest, for a grab still to take;
    // UINT64_MAX when everything is held.
    uint64_t due(uint64_t now_ms) const;
    bool held() const;
    // Guards window in the place of old, which is gone.
    void replace(unsigned long old, unsigned long window);

private:
    struct State;
    std::unique_ptr<State> s_;
};
