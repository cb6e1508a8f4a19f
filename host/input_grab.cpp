// SDL asks the window system for the grabs but does not report whether it
// got them; on X11 the answer comes from grabbing again ourselves (a second
// grab by the same client succeeds, one held by another client does not).

#include "host/input_grab.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#ifdef MOLVANE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

// Milliseconds after request() during which confirm() keeps quiet about a refused grab or a window
// that is not viewable yet.
constexpr uint64_t kRetryMs = 1000;

// NotViewable means the window is not on the screen yet, Refused covers every other failed grab,
// and Unknown means X11 gave no answer.
enum class Verdict { Held, Refused, NotViewable, Unknown };

struct Verdicts {
    Verdict keyboard = Verdict::Unknown;
    Verdict pointer = Verdict::Unknown;
};

// Asking is not passive: on X11 each call takes the grabs if they are free. Under another window
// system both verdicts stay Unknown.
Verdicts check(SDL_Window* window) {
    Verdicts v;
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller was built with, so it
    // must be filled in before the call below.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return v;
#ifdef MOLVANE_HAVE_X11
    if (info.subsystem == SDL_SYSWM_X11) {
        Display* d = info.info.x11.display;
        Window w = info.info.x11.window;
        auto verdict = [](int status) {
            if (status == GrabSuccess) return Verdict::Held;
            if (status == GrabNotViewable) return Verdict::NotViewable;
            return Verdict::Refused;
        };
        v.keyboard = verdict(XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime));
        v.pointer = verdict(XGrabPointer(d, w, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                         GrabModeAsync, GrabModeAsync, w, None, CurrentTime));
        XFlush(d);
    }
#endif
    return v;
}

}  // namespace

// Calling it again starts a new wait and allows a new report.
void InputGrab::request(SDL_Window* window) {
    window_ = window;
    SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
    SDL_SetWindowMouseGrab(window, SDL_TRUE);
    asked_at_ = SDL_GetTicks64();
    state_ = Pending;
}

void InputGrab::confirm() {
    if (state_ != Pending) return;
    const Verdicts v = check(window_);
    const bool late = SDL_GetTicks64() - asked_at_ >= kRetryMs;
    // Nothing here is worth another try. Two Unknown verdicts count as settled, so that case is
    // reported on the first call instead of after the wait.
    const bool settled = v.keyboard != Verdict::NotViewable && v.pointer != Verdict::NotViewable &&
                         v.keyboard != Verdict::Refused && v.pointer != Verdict::Refused;
    if (v.keyboard == Verdict::Held && v.pointer == Verdict::Held) {
        state_ = Confirmed;
        return;
    }
    if (!late && !settled) return;  // not mapped yet, or another client lets go soon

    // With the keyboard Held and the pointer Refused, this names only the pointer.
    const char* what = v.keyboard == Verdict::Held ? "the pointer"
                       : v.pointer == Verdict::Held ? "the keyboard"
                                                    : "the keyboard and the pointer";
    if (v.keyboard == Verdict::Unknown && v.pointer == Verdict::Unknown)
        std::fprintf(stderr,
                     "molvane: cannot confirm that the keyboard and the pointer are grabbed on this display; "
                     "other programs may still take the input from the password-protected saver\n");
    else
        std::fprintf(stderr,
                     "molvane: could not grab %s; other programs can still take that input from the "
                     "password-protected saver\n",
                     what);
    std::fflush(stderr);
    // Leaving Pending makes later calls return at once, so the message appears once for each
    // request.
    state_ = Reported;
}
