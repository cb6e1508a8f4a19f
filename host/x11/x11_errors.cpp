#include "host/x11/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "host/common/signals.h"

namespace {

struct Scope {
    Display* display;
    int errors = 0;
    int last_request = 0;
};

std::vector<Scope> scopes;  // innermost last
std::vector<unsigned long> gone;
bool other_said = false;
bool installed = false;

int on_error(Display* display, XErrorEvent* e)
{
    for (auto s = scopes.rbegin(); s != scopes.rend(); ++s)
        if (s->display == display) {
            s->errors++;
            s->last_request = e->request_code;
            return 0;
        }
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        if (gone.size() < 64) gone.push_back(e->resourceid);
        return 0;
    }
    // The focus given to a window that another client unmapped a moment
    // before: the guard gives it again when the window is mapped again.
    if (e->error_code == BadMatch && e->request_code == X_SetInputFocus) return 0;
    if (!other_said) {
        other_said = true;
        std::fprintf(stderr, "molvane: X error %d on request %d.%d\n", e->error_code, e->request_code, e->minor_code);
        std::fflush(stderr);
    }
    return 0;
}

XIOErrorHandler xlib_io_error = nullptr;

// The connection is lost (the server went, or its socket failed). A run that
// an end signal asked to end, waiting for the server on its way out, ends as
// that signal says; any other run ends as Xlib ends it, with its message.
int on_io_error(Display* display)
{
    if (end_signal_caught()) _exit(0);
    return xlib_io_error ? xlib_io_error(display) : 1;
}

}  // namespace

void x11_errors_install()
{
    if (installed) return;
    installed = true;
    XSetErrorHandler(on_error);
    xlib_io_error = XSetIOErrorHandler(on_io_error);
}

bool x11_take_window_gone(unsigned long window)
{
    bool found = false;
    for (size_t i = 0; i < gone.size();)
        if (gone[i] == window) {
            found = true;
            // The last id fills the hole and i stays, so the moved id is checked too and
            // duplicates go.
            gone[i] = gone.back();
            gone.pop_back();
        } else {
            i++;
        }
    return found;
}

X11ErrorScope::X11ErrorScope(Display* display) : display_(display)
{
    x11_errors_install();
    XSync(display_, False);  // earlier errors are not this scope's
    scopes.push_back({display_});
}

X11ErrorScope::~X11ErrorScope()
{
    // Late errors must arrive while this scope can still count them.
    XSync(display_, False);
    scopes.pop_back();
}

int X11ErrorScope::errors()
{
    XSync(display_, False);
    // This is the innermost scope's count, so ask while no nested scope is open.
    return scopes.back().errors;
}

int X11ErrorScope::last_request() const { return scopes.back().last_request; }
