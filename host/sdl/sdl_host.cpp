#include "host/sdl/sdl_host.h"

#include "host/sdl/input_grab.h"
#include "host/common/scale.h"
#include "host/common/signals.h"
#include "host/sdl/x11_screens.h"
#include "host/x11/x11_visual.h"
#ifdef MOLVANE_HAVE_X11_PRESENT
#include "host/x11/x11_present.h"
#endif

#include <SDL.h>
#ifdef MOLVANE_HAVE_X11_PRESENT
#include <SDL_syswm.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <vector>

namespace {

// The cursor numbers the platform reports (IDC_ARROW and its neighbours).
SDL_SystemCursor system_cursor_for(int shape)
{
    switch (shape) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32640: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    default: return SDL_SYSTEM_CURSOR_ARROW;  // the program's own cursors look like the arrow here
    }
}

// Without any input the host still looks at SDL's queue and shows the screen
// this often while the program keeps busy and never waits.
constexpr uint64_t kPollEveryMs = 10;
constexpr uint64_t kPresentAtLeastEveryMs = 100;
// On X11 the host reads the connection itself and has SDL look only when
// something came, and this often anyway (SDL keeps timers of its own, as for
// a change of focus it confirms later).
constexpr uint64_t kSdlPumpEveryMs = 100;

// SDL cannot wait on a descriptor of ours, so a thread waits for the signal
// pipe and wakes SDL's wait with an event of our own: the signal is seen at
// once, and an idle dialog still sleeps without waking up to look.
class SignalWaker {
public:
    void start()
    {
        const int fd = end_signal_fd();
        if (fd < 0 || thread_.joinable() || pipe2(stop_, O_CLOEXEC) != 0) return;
        const Uint32 type = SDL_RegisterEvents(1);
        thread_ = std::thread([fd, type, stop = stop_[0]] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the handlers run on the program's thread
            pollfd p[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
            while (poll(p, 2, -1) < 0 && errno == EINTR) {}
            if ((p[0].revents & POLLIN) && type != Uint32(-1)) {
                SDL_Event e = {};
                e.type = type;
                SDL_PushEvent(&e);
            }
        });
    }

    void finish()
    {
        if (thread_.joinable()) {
            char b = 1;
            ssize_t n = write(stop_[1], &b, 1);
            (void)n;
            thread_.join();
        }
        for (int& fd : stop_)
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
    }

private:
    std::thread thread_;
    int stop_[2] = {-1, -1};
};

}  // namespace

struct SdlHost::State {
    bool video = false;
    SdlHostSetup setup;
    SDL_Window* window = nullptr;
    ScreenPlacement place;            // where the screen lies in the window, and its scale
    std::vector<SDL_Window*> covers;  // the other monitors' black windows
    X11Screens screens;               // an X server's screens beyond the first, when it has them
    std::vector<uint8_t> row;         // one row of the screen in the window's format
    bool need_full = true;
    uint64_t last_present = 0;
    uint64_t last_poll = 0;
    bool suppress_text = false;
    bool cursor_known = false;
    bool cursor_visible = true;
    int cursor_shape = -1;
    std::map<int, SDL_Cursor*> cursors;
    std::vector<SDL_Rect> update;
    InputGrab grab;
    SignalWaker waker;

    // ---- output ----
    // The display shows no more than this often, so presenting more often is
    // wasted: what changes in between is presented together.
    uint64_t frame_ms = 17;
    // The window surface the platform draws straight into, or none: then the
    // screen's pixels are copied into the surface.
    SDL_Surface* direct = nullptr;
    void* direct_pixels = nullptr;
#ifdef MOLVANE_HAVE_X11_PRESENT
    // On X11 the frames go out through Xlib, packed into shared memory,
    // without SDL's window surface and its round trip per frame.
    X11Presenter x11;
    _XDisplay* x11_display = nullptr;
#endif
    uint64_t last_sdl_pump = 0;

    bool on_x11() const
    {
#ifdef MOLVANE_HAVE_X11_PRESENT
        return x11.attached();
#else
        return false;
#endif
    }

    void measure_refresh()
    {
        SDL_DisplayMode mode;
        int hz = 0;
        if (SDL_GetWindowDisplayMode(window, &mode) == 0) hz = mode.refresh_rate;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (hz <= 0 && display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
        if (hz <= 0) hz = 60;
        frame_ms = uint64_t((1000 + hz - 1) / hz);
    }

    void place_on(const SDL_Surface* surface, const PlatformScreen& screen)
    {
        // A window bigger than the screen's blocks (full screen, or a window
        // manager's choice) shows them in the middle, on black.
        place = place_screen(surface->w, surface->h, screen.width, screen.height, setup.scale);
    }

    // Copies one rectangle of the screen into the surface, each pixel as a
    // block of the scale; false when none of it shows.
    bool copy(SDL_Surface* surface, const PlatformScreen& screen, int left, int top, int right, int bottom,
              SDL_Rect* shown)
    {
        const int n = place.scale;
        left = std::max({left, 0, place.screen_x(0)});
        top = std::max({top, 0, place.screen_y(0)});
        right = std::min({right, screen.width, place.screen_x(surface->w - 1) + 1});
        bottom = std::min({bottom, screen.height, place.screen_y(surface->h - 1) + 1});
        if (left >= right || top >= bottom) return false;
        // The blocks at the surface's edges may be cut.
        const int x0 = std::max(0, place.x + left * n), x1 = std::min(surface->w, place.x + right * n);
        const int y0 = std::max(0, place.y + top * n), y1 = std::min(surface->h, place.y + bottom * n);
        const uint32_t* src = screen.pixels + size_t(top) * screen.pitch + left;
        uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
        const int bpp = surface->format->BytesPerPixel;
        if (n == 1) {
            SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, src, screen.pitch * 4,
                              surface->format->format, pixels + size_t(y0) * surface->pitch + size_t(x0) * bpp,
                              surface->pitch);
        } else {
            // Each row in the surface's format once, spread into blocks on
            // the first output row, which the block's other rows copy.
            row.resize(size_t(right - left) * bpp);
            for (int sy = top; sy < bottom; sy++, src += screen.pitch) {
                SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_RGB888, src, screen.pitch * 4,
                                  surface->format->format, row.data(), int(row.size()));
                const int oy0 = std::max(y0, place.y + sy * n), oy1 = std::min(y1, place.y + (sy + 1) * n);
                uint8_t* first = pixels + size_t(oy0) * surface->pitch;
                for (int sx = left; sx < right; sx++) {
                    const int ox0 = std::max(x0, place.x + sx * n), ox1 = std::min(x1, place.x + (sx + 1) * n);
                    const uint8_t* p = row.data() + size_t(sx - left) * bpp;
                    if (bpp == 4) {
                        uint32_t v;
                        std::memcpy(&v, p, 4);
                        std::fill(reinterpret_cast<uint32_t*>(first) + ox0, reinterpret_cast<uint32_t*>(first) + ox1,
                                  v);
                    } else {
                        for (int ox = ox0; ox < ox1; ox++) std::memcpy(first + size_t(ox) * bpp, p, bpp);
                    }
                }
                for (int oy = oy0 + 1; oy < oy1; oy++)
                    std::memcpy(pixels + size_t(oy) * surface->pitch + size_t(x0) * bpp, first + size_t(x0) * bpp,
                                size_t(x1 - x0) * bpp);
            }
        }
        *shown = {x0, y0, x1 - x0, y1 - y0};
        return true;
    }

    // The platform can draw into the surface itself when its pixels are laid
    // out as the screen's and the whole screen lies inside it, unscaled.
    bool can_draw_into(const SDL_Surface* surface, const PlatformScreen& screen) const
    {
        return place.scale == 1 && surface->format->format == SDL_PIXELFORMAT_RGB888 &&
               surface->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface) && surface->pitch % 4 == 0 &&
               place.x >= 0 && place.y >= 0 && place.x + screen.width <= surface->w &&
               place.y + screen.height <= surface->h;
    }

    // Moves the screen's pixels into the surface, or back into the platform
    // (surface null); keep says the buffer they are in is still there.
    void point_screen(SDL_Surface* surface, bool keep)
    {
        if (surface) {
            SDL_FillRect(surface, nullptr, 0);  // the border around a smaller screen
            uint8_t* origin =
                static_cast<uint8_t*>(surface->pixels) + size_t(place.y) * surface->pitch + size_t(place.x) * 4;
            platform_set_screen_pixels(reinterpret_cast<uint32_t*>(origin), surface->pitch / 4, keep);
        } else {
            platform_set_screen_pixels(nullptr, 0, keep);
        }
        direct = surface;
        direct_pixels = surface ? surface->pixels : nullptr;
        need_full = true;
    }

    // SDL frees a window's surface when it next hands it out after a change
    // of size; this hears of the change first, while the pixels are still
    // there to be taken back.
    static int on_event(void* ctx, SDL_Event* e)
    {
        auto* s = static_cast<State*>(ctx);
        if (s->direct && e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
            e->window.windowID == SDL_GetWindowID(s->window))
            s->point_screen(nullptr, true);
        return 0;
    }

    // Where a changed rectangle of a screen drawn straight into the surface
    // shows; false when none of it does.
    bool shown_direct(const SDL_Surface* surface, const PlatformScreen& screen, const RECT& r, SDL_Rect* shown) const
    {
        const int left = std::max<int>(r.left, 0), top = std::max<int>(r.top, 0);
        const int right = std::min<int>(r.right, screen.width), bottom = std::min<int>(r.bottom, screen.height);
        if (left >= right || top >= bottom || !surface) return false;
        *shown = {place.x + left, place.y + top, right - left, bottom - top};
        return true;
    }

    // A present that is not due yet is left for later: the host wakes for it
    // when it falls due, unless the program's own next wake-up (a timer) comes
    // within a frame of that anyway.
    void limit_wait_for_present(uint64_t* deadline, bool* forever) const
    {
        if (!platform_has_dirty()) return;
        const uint64_t due = last_present + frame_ms;
        if (*forever || *deadline > due + frame_ms) {
            *deadline = due;
            *forever = false;
        }
    }

    // The black window of another monitor: nothing of the program's shows
    // there. On X11 the server paints it, with no image of a whole monitor
    // kept for it.
    void paint_cover(SDL_Window* cover)
    {
        if (X11Screens::keep_black(cover)) return;
        if (SDL_Surface* surface = SDL_GetWindowSurface(cover)) {
            SDL_FillRect(surface, nullptr, 0);
            SDL_UpdateWindowSurface(cover);
        }
    }

    SDL_Window* cover_of(Uint32 window_id) const
    {
        for (SDL_Window* c : covers)
            if (SDL_GetWindowID(c) == window_id) return c;
        return nullptr;
    }

#ifdef MOLVANE_HAVE_X11_PRESENT
    void present_x11(uint64_t now)
    {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        if (w <= 0 || h <= 0) return;
        if ((w != x11.width() || h != x11.height()) && !x11.resize(w, h)) return;
        const PlatformScreen screen = platform_screen();
        place = place_screen(w, h, screen.width, screen.height, setup.scale);
        x11.set_placement(place);
        if (need_full) {
            if (last_present == 0) measure_refresh();
            x11.set_frame_ms(frame_ms);
            x11.show_all();
            need_full = false;
        }
        x11.present(now);
        last_present = std::max<uint64_t>(x11.last_present(), 1);
    }
#endif

    void present()
    {
        const uint64_t now = SDL_GetTicks64();
#ifdef MOLVANE_HAVE_X11_PRESENT
        if (on_x11()) return present_x11(now);
#endif
        if (!need_full && now - last_present < frame_ms) return;
        last_present = now;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (direct && (surface != direct || !surface || surface->pixels != direct_pixels))
            point_screen(nullptr, false);  // replaced behind our back: what it showed is gone
        if (!surface) return;
        PlatformScreen screen = platform_screen();
        place_on(surface, screen);
        const bool draw_into = can_draw_into(surface, screen);
        if (draw_into != (direct != nullptr)) {
            point_screen(draw_into ? surface : nullptr, true);
            screen = platform_screen();
        }
        const bool lock = !direct && SDL_MUSTLOCK(surface);
        if (lock && SDL_LockSurface(surface) != 0) return;
        update.clear();
        RECT dirty[64];
        if (need_full) {
            while (platform_take_dirty(dirty, 64) == 64) {}
            if (!direct) {
                SDL_FillRect(surface, nullptr, 0);
                SDL_Rect r;
                copy(surface, screen, 0, 0, screen.width, screen.height, &r);
            }
        } else {
            size_t n;
            do {
                n = platform_take_dirty(dirty, 64);
                for (size_t i = 0; i < n; i++) {
                    SDL_Rect r;
                    if (direct
                            ? shown_direct(surface, screen, dirty[i], &r)
                            : copy(surface, screen, dirty[i].left, dirty[i].top, dirty[i].right, dirty[i].bottom, &r))
                        update.push_back(r);
                }
            } while (n == 64);
        }
        if (lock) SDL_UnlockSurface(surface);
        if (need_full) {
            need_full = false;
            measure_refresh();
            SDL_UpdateWindowSurface(window);
        } else if (!update.empty()) {
            SDL_UpdateWindowSurfaceRects(window, update.data(), int(update.size()));
        }
    }

    void show_pointer()
    {
        int x, y;
        if (platform_take_pointer_warp(&x, &y)) SDL_WarpMouseInWindow(window, place.output_x(x), place.output_y(y));
        PlatformCursor c = platform_cursor();
        if (!cursor_known || c.visible != cursor_visible) {
            SDL_ShowCursor(c.visible ? SDL_ENABLE : SDL_DISABLE);
            cursor_visible = c.visible;
        }
        if (c.visible && (!cursor_known || c.shape != cursor_shape)) {
            SDL_SystemCursor id = system_cursor_for(c.shape);
            SDL_Cursor*& cursor = cursors[int(id)];
            if (!cursor) cursor = SDL_CreateSystemCursor(id);
            if (cursor) SDL_SetCursor(cursor);
            cursor_shape = c.shape;
        }
        cursor_known = true;
    }

    void sync_output()
    {
        present();
        show_pointer();
    }

    // ---- input ----
    // The platform ignores a motion to where it already has the pointer. That
    // is what the echo of our own warp looks like: the program's SetCursorPos
    // already made its WM_MOUSEMOVE, and the echo must not count again as the
    // user's movement.
    //
    // Over another monitor's black window the pointer stands for the same
    // place on the screen, in proportion, so that a movement there is a
    // movement the saver sees.
    void pointer_to(Uint32 window_id, int wx, int wy)
    {
        int w = 0, h = 0;
        if (SDL_Window* cover = cover_of(window_id)) {
            SDL_GetWindowSize(cover, &w, &h);
            PlatformScreen screen = platform_screen();
            if (w > 0 && h > 0) {
                platform_mouse_move(int(int64_t(wx) * screen.width / w), int(int64_t(wy) * screen.height / h));
                return;
            }
        }
        platform_mouse_move(place.screen_x(wx), place.screen_y(wy));
    }

    // Feeds one event in; true when the program got input from it.
    bool handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_KEYDOWN: {
            bool chars = false;
            WORD vk = sdl_key_to_vk(e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0, &chars);
            platform_key_down(vk);
            // With Ctrl and Alt held together the platform makes no character,
            // so the text SDL reports then is typed as text.
            bool ctrl_alt = (e.key.keysym.mod & KMOD_CTRL) && (e.key.keysym.mod & KMOD_ALT);
            suppress_text = chars && !ctrl_alt;
            return true;
        }
        case SDL_KEYUP: {
            bool chars = false;
            platform_key_up(sdl_key_to_vk(e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0, &chars));
            suppress_text = false;
            return true;
        }
        case SDL_TEXTINPUT: {
            if (suppress_text) {
                suppress_text = false;
                return false;
            }
            platform_unicode_text(e.text.text);
            return e.text.text[0] != 0;
        }
        case SDL_MOUSEMOTION: pointer_to(e.motion.windowID, e.motion.x, e.motion.y); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PlatformButton b;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT: b = PLATFORM_BUTTON_LEFT; break;
            case SDL_BUTTON_RIGHT: b = PLATFORM_BUTTON_RIGHT; break;
            case SDL_BUTTON_MIDDLE: b = PLATFORM_BUTTON_MIDDLE; break;
            default: return false;
            }
            pointer_to(e.button.windowID, e.button.x, e.button.y);
            platform_mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (SDL_Window* cover = cover_of(e.window.windowID)) {
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    paint_cover(cover);
                    return false;
                }
            }
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: platform_app_activate(true); return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                grab.check_now();
                // From one of our windows to another is no deactivation.
                if (!covers.empty() && SDL_GetKeyboardFocus()) return false;
                platform_app_activate(false);
                return true;
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED: grab.check_now(); return false;
            case SDL_WINDOWEVENT_CLOSE: platform_request_close(); return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED: need_full = true; return false;
            default: return false;
            }
        case SDL_QUIT:
            // Not a signal (SDL's handlers are off): the session asks to close.
            platform_request_close();
            return true;
#ifdef MOLVANE_HAVE_X11_PRESENT
        case SDL_SYSWMEVENT:
            if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11) x11.take_event(e.syswm.msg->msg.x11.event);
            return false;
#endif
        default: return false;
        }
    }

#ifdef MOLVANE_HAVE_X11_PRESENT
    // Reads the X connection once and takes the frames' completions at the
    // head of what came; true when anything else is left for SDL.
    bool read_x11()
    {
        if (XEventsQueued(x11_display, QueuedAlready) <= 0 && XEventsQueued(x11_display, QueuedAfterReading) <= 0)
            return false;
        while (XEventsQueued(x11_display, QueuedAlready) > 0) {
            XEvent e;
            XNextEvent(x11_display, &e);
            if (!x11.take_event(e)) {
                XPutBackEvent(x11_display, &e);
                return true;
            }
        }
        return false;
    }
#endif

    // Feeds in what SDL has: one look at the display, then its queue.
    bool drain()
    {
        const uint64_t now = SDL_GetTicks64();
        last_poll = now;
        bool look = true;
#ifdef MOLVANE_HAVE_X11_PRESENT
        // SDL's look at X11 reads the connection several times over: it is
        // left out when one read shows that nothing but completions came.
        if (on_x11()) look = read_x11() || now - last_sdl_pump >= kSdlPumpEveryMs;
#endif
        if (look) {
            SDL_PumpEvents();
            last_sdl_pump = now;
        }
        bool fed = false;
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) fed |= handle(e);
        grab.hold();
        return fed;
    }

    // Full screen, a window covers its monitor whole: made at the monitor's
    // place and size, so that it does even without a window manager, and
    // kept above the others, undecorated, where there is one.
    SDL_Window* open_full_screen(int display)
    {
        if (screens.active()) return screens.open_full_screen(display, setup.title);
        SDL_Rect b;
        if (SDL_GetDisplayBounds(display, &b) != 0)
            b = {int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                 setup.screen_width * setup.scale, setup.screen_height * setup.scale};
        return SDL_CreateWindow(setup.title, b.x, b.y, b.w, b.h,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
    }

    [[noreturn]] static void cannot_open()
    {
        std::fprintf(stderr, "molvane: cannot open a window: %s\n", SDL_GetError());
        std::fflush(stderr);
        _exit(2);
    }

    void open_window()
    {
        if (window) return;
        if (setup.fullscreen) {
            // The black ones first, so that the screen's own window opens
            // last, on top, and takes the focus.
            if (setup.cover_other_displays)
                for (int d = 0; d < SDL_GetNumVideoDisplays(); d++)
                    if (d != setup.display) {
                        SDL_Window* cover = open_full_screen(d);
                        if (!cover) cannot_open();
                        covers.push_back(cover);
                        paint_cover(cover);
                    }
            window = open_full_screen(setup.display);
        } else {
            const int at = int(SDL_WINDOWPOS_CENTERED_DISPLAY(setup.display));
            const int w = setup.screen_width * setup.scale, h = setup.screen_height * setup.scale;
            window = screens.active() ? screens.open_window(setup.display, w, h, setup.title)
                                      : SDL_CreateWindow(setup.title, at, at, w, h, SDL_WINDOW_SHOWN);
        }
        if (!window) cannot_open();
        need_full = true;
        SDL_AddEventWatch(&State::on_event, this);
#ifdef MOLVANE_HAVE_X11_PRESENT
        unsigned long x_window = 0;
        std::string why;
        if (X11Screens::native(window, &x11_display, &x_window) && x11.attach(x11_display, x_window, &why))
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the frames' completions
        else
            x11_display = nullptr;  // SDL's window surface, as on any other display
#endif
        if (setup.grab_input) {
            for (SDL_Window* cover : covers) grab.keep_above(cover);
            grab.request(window);
        }
    }

    // A signal ends the program at its next look at the queue.
    static bool end_on_signal()
    {
        if (!end_signal_caught()) return false;
        platform_end_program();
        return true;
    }

    void wait(uint64_t deadline, bool forever)
    {
        if (end_on_signal()) return;
        open_window();
        sync_output();
        grab.hold();
        if (grab.holding()) {
            // Look again soon, whatever the next timer: other clients may
            // take the window's place or its input at any time.
            const uint64_t soon = SDL_GetTicks64() + 50;
            if (forever || deadline > soon) {
                deadline = soon;
                forever = false;
            }
        }
#ifdef MOLVANE_HAVE_X11_PRESENT
        if (on_x11()) return wait_x11(deadline, forever);
#endif
        limit_wait_for_present(&deadline, &forever);
        for (;;) {
            SDL_Event e;
            int got;
            if (forever) {
                got = SDL_WaitEvent(&e);
            } else {
                uint64_t now = SDL_GetTicks64();
                if (now >= deadline) return;
                got = SDL_WaitEventTimeout(&e, int(std::min<uint64_t>(deadline - now, INT_MAX)));
            }
            if (!got) {
                last_poll = SDL_GetTicks64();  // the wait looked at the queue
                return;                        // the deadline, or SDL cannot wait: the platform asks again
            }
            bool fed = handle(e);
            fed |= drain();
            if (fed || end_on_signal()) return;
            if (need_full) present();  // exposed while idle: show it again before sleeping on
        }
    }

#ifdef MOLVANE_HAVE_X11_PRESENT
    // One sleep on the signal pipe (and the X connection when it is long),
    // then one look when one is due.
    void wait_x11(uint64_t deadline, bool forever)
    {
        const uint64_t now = SDL_GetTicks64();
        uint64_t timeout = forever ? UINT64_MAX : deadline > now ? deadline - now : 0;
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) timeout = 0;  // pushed by SDL itself, or left from a look
        const bool watched = x11.rest(now, timeout);
        if (end_on_signal()) return;
        if (x11.read_due(SDL_GetTicks64(), last_poll, watched) || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            drain();
        else
            grab.hold();
    }
#endif

    // What the program rang (a field refusing a character): the X server's
    // bell where the window is on one; SDL itself has none.
    void ring_bell()
    {
        if (platform_take_beeps() == 0) return;
#ifdef MOLVANE_HAVE_X11_PRESENT
        if (x11_display) XBell(x11_display, 0);
#endif
    }

    void pump()
    {
        end_on_signal();
        open_window();
        ring_bell();
        uint64_t now = SDL_GetTicks64();
        uint64_t poll_every = kPollEveryMs;
#ifdef MOLVANE_HAVE_X11_PRESENT
        if (on_x11()) poll_every = X11Presenter::kReadLatencyMs;
#endif
        if (now - last_poll >= poll_every) drain();
        if (now - last_present >= kPresentAtLeastEveryMs) sync_output();
    }
};

namespace {

// SDL makes its X windows with the visual of this hint.
void choose_visual(const std::string& name)
{
    const char* x11 = std::getenv("DISPLAY");
    if (!x11 || !*x11) return;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;  // SDL says why when it cannot open it either
    const VisualChoice v = choose_x11_visual(dpy, DefaultScreen(dpy), name);
    XCloseDisplay(dpy);
    if (!v.note.empty()) std::fprintf(stderr, "molvane: %s\n", v.note.c_str());
    if (v.id) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(v.id).c_str());
}

}  // namespace

SdlHost::SdlHost() : s_(new State) {}

SdlHost::~SdlHost()
{
    s_->waker.finish();
#ifdef MOLVANE_HAVE_X11_PRESENT
    s_->x11.detach();
#endif
    for (auto& [id, cursor] : s_->cursors) SDL_FreeCursor(cursor);
    if (s_->window) {
        SDL_DelEventWatch(&State::on_event, s_);
        SDL_DestroyWindow(s_->window);
    }
    for (SDL_Window* cover : s_->covers) SDL_DestroyWindow(cover);
    if (s_->video) SDL_Quit();
    delete s_;
}

bool SdlHost::open_display(std::string* error, const std::string& visual)
{
    // Unless the user chose a driver, only the display servers named in the
    // environment are tried: SDL would otherwise fall back to a driver that
    // shows nothing and run the saver unseen.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(driver && *driver)) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::string drivers;
        if (wayland && *wayland) drivers = "wayland";
        if (x11 && *x11) drivers += drivers.empty() ? "x11" : ",x11";
        if (drivers.empty()) {
            *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (!visual.empty()) choose_visual(visual);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Signals are the host's (host/common/signals.h), not a quit event of SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    s_->video = true;
    s_->screens.open();
    s_->waker.start();
    const char* current = SDL_GetCurrentVideoDriver();
    if (!(driver && *driver) && current && (!std::strcmp(current, "offscreen") || !std::strcmp(current, "dummy"))) {
        *error = std::string("no display: SDL offers only its \"") + current + "\" driver";
        return false;
    }
    return true;
}

std::string SdlHost::video_driver() const
{
    const char* current = s_->video ? SDL_GetCurrentVideoDriver() : nullptr;
    return current ? current : "";
}

int SdlHost::display_count() const
{
    if (s_->screens.active()) return s_->screens.count();
    return s_->video ? std::max(SDL_GetNumVideoDisplays(), 0) : 0;
}

bool SdlHost::display_bounds(int index, int* x, int* y, int* width, int* height) const
{
    if (s_->screens.active()) {
        *x = *y = 0;  // every screen has a desktop of its own
        return s_->screens.size(index, width, height);
    }
    SDL_Rect b;
    if (!s_->video || SDL_GetDisplayBounds(index, &b) != 0 || b.w <= 0 || b.h <= 0) return false;
    *x = b.x;
    *y = b.y;
    *width = b.w;
    *height = b.h;
    return true;
}

int SdlHost::default_display() const
{
    // Of several screens, the one DISPLAY names, as for any X program.
    if (s_->screens.active()) return s_->screens.default_screen();
    int px = 0, py = 0;
    if (!s_->video) return 0;
    SDL_GetGlobalMouseState(&px, &py);
    const SDL_Point p{px, py};
    for (int d = 0; d < SDL_GetNumVideoDisplays(); d++) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(d, &b) == 0 && SDL_PointInRect(&p, &b)) return d;
    }
    return 0;
}

void SdlHost::set_window(const SdlHostSetup& setup) { s_->setup = setup; }

PlatformHostCallbacks SdlHost::callbacks()
{
    PlatformHostCallbacks cb;
    cb.ctx = s_;
    cb.now_ms = [](void*) -> uint64_t { return SDL_GetTicks64(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}
