// The X11 front end's one error trap, for every connection of the process.
//
// Requests about windows fail when the windows go at the wrong moment (an
// embedding program's window, another client's window that the guard looks
// at, our own one destroyed by another client); such a failure must never end
// the program, as Xlib's default handler would. Each error is noted for the
// connection it came on; a window that is gone is remembered by its id, and
// any other error is said once on stderr, unless a scope expects errors. A
// connection lost after an end signal ends the process with the signal's 0.
#pragma once

#include <cstdint>

struct _XDisplay;

// Installs the trap (once; later calls do nothing).
void x11_errors_install();

// Whether a request about this window failed because it is gone (since the
// last call for it).
bool x11_take_window_gone(unsigned long window);

// Within a scope the errors of its connection are counted and not said: a
// request that may fail (attaching shared memory a remote server refuses,
// looking at another client's window). The scope waits for the server's
// answers when it opens and when errors() is asked.
class X11ErrorScope {
public:
    explicit X11ErrorScope(_XDisplay* display);
    ~X11ErrorScope();
    X11ErrorScope(const X11ErrorScope&) = delete;
    X11ErrorScope& operator=(const X11ErrorScope&) = delete;
    // How many requests failed so far, and the last one's request code.
    int errors();
    int last_request() const;

private:
    _XDisplay* display_;
};
