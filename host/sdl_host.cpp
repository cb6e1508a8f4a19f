#include "host/sdl_host.h"

#include "host/input_grab.h"
#include "host/signals.h"

#include <SDL.h>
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

// SDL cannot wait on a descriptor of ours, so a thread waits for the signal
// pipe and wakes SDL's wait with an event of our own: the signal is seen at
// once, and an idle dialog still sleeps without waking up to look.
class SignalWaker {
public:
    void start()
    {
        const int fd = end_signal_fd();
        if (fd < 0 || thread_.joinable() || pipe2(stop_, O_CLOEXEC) != 0)
            return;
        const Uint32 type = SDL_RegisterEvents(1);
        thread_ = std::thread([fd, type, stop = stop_[0]] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the handlers run on the program's thread
            pollfd p[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
            while (poll(p, 2, -1) < 0 && errno == EINTR) {
            }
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
    bool fullscreen = false;
    int off_x = 0, off_y = 0;  // where the screen's origin lies in the window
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
    void place_screen(const SDL_Surface* surface, const PlatformScreen& screen)
    {
        // Full screen with a --screen of another size: the screen sits in the middle.
        off_x = fullscreen ? (surface->w - screen.width) / 2 : 0;
        off_y = fullscreen ? (surface->h - screen.height) / 2 : 0;
    }

    // Copies one rectangle of the screen into the surface; false when none of it shows.
    bool copy(SDL_Surface* surface, const PlatformScreen& screen, int left, int top, int right, int bottom,
              SDL_Rect* shown)
    {
        left = std::max({left, 0, -off_x});
        top = std::max({top, 0, -off_y});
        right = std::min({right, screen.width, surface->w - off_x});
        bottom = std::min({bottom, screen.height, surface->h - off_y});
        if (left >= right || top >= bottom)
            return false;
        const uint32_t* src = screen.pixels + size_t(top) * screen.pitch + left;
        uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + size_t(top + off_y) * surface->pitch +
                       size_t(left + off_x) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, src, screen.pitch * 4,
                          surface->format->format, dst, surface->pitch);
        *shown = {left + off_x, top + off_y, right - left, bottom - top};
        return true;
    }

    void present()
    {
        last_present = SDL_GetTicks64();
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface)
            return;
        PlatformScreen screen = platform_screen();
        place_screen(surface, screen);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        update.clear();
        RECT dirty[64];
        if (need_full) {
            while (platform_take_dirty(dirty, 64) == 64) {
            }
            SDL_FillRect(surface, nullptr, 0);
            SDL_Rect r;
            copy(surface, screen, 0, 0, screen.width, screen.height, &r);
        } else {
            size_t n;
            do {
                n = platform_take_dirty(dirty, 64);
                for (size_t i = 0; i < n; i++) {
                    SDL_Rect r;
                    if (copy(surface, screen, dirty[i].left, dirty[i].top, dirty[i].right, dirty[i].bottom, &r))
                        update.push_back(r);
                }
            } while (n == 64);
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        if (need_full) {
            need_full = false;
            SDL_UpdateWindowSurface(window);
        } else if (!update.empty()) {
            SDL_UpdateWindowSurfaceRects(window, update.data(), int(update.size()));
        }
    }

    void show_pointer()
    {
        int x, y;
        if (platform_take_pointer_warp(&x, &y))
            SDL_WarpMouseInWindow(window, x + off_x, y + off_y);
        PlatformCursor c = platform_cursor();
        if (!cursor_known || c.visible != cursor_visible) {
            SDL_ShowCursor(c.visible ? SDL_ENABLE : SDL_DISABLE);
            cursor_visible = c.visible;
        }
        if (c.visible && (!cursor_known || c.shape != cursor_shape)) {
            SDL_SystemCursor id = system_cursor_for(c.shape);
            SDL_Cursor*& cursor = cursors[int(id)];
            if (!cursor)
                cursor = SDL_CreateSystemCursor(id);
            if (cursor)
                SDL_SetCursor(cursor);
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
    void pointer_to(int wx, int wy) { platform_mouse_move(wx - off_x, wy - off_y); }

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
            std::string text = utf8_to_windows1252(e.text.text);
            for (char ch : text)
                platform_char(BYTE(ch));
            return !text.empty();
        }
        case SDL_MOUSEMOTION:
            pointer_to(e.motion.x, e.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PlatformButton b;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT: b = PLATFORM_BUTTON_LEFT; break;
            case SDL_BUTTON_RIGHT: b = PLATFORM_BUTTON_RIGHT; break;
            case SDL_BUTTON_MIDDLE: b = PLATFORM_BUTTON_MIDDLE; break;
            default: return false;
            }
            pointer_to(e.button.x, e.button.y);
            platform_mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: platform_app_activate(true); return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                grab.check_now();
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
            // The session asks to close; but while SDL's own signal handlers
            // are on, this is SIGINT or SIGTERM, the owner's end.
            if (SDL_GetHintBoolean(SDL_HINT_NO_SIGNAL_HANDLERS, SDL_FALSE))
                platform_request_close();
            else
                platform_request_quit();
            return true;
        default:
            return false;
        }
    }

    bool drain()
    {
        last_poll = SDL_GetTicks64();
        bool fed = false;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            fed |= handle(e);
        grab.hold();
        return fed;
    }

    void open_window()
    {
        if (window)
            return;
        fullscreen = setup.fullscreen;
        Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_SHOWN;
        window = SDL_CreateWindow(setup.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, setup.screen_width,
                                  setup.screen_height, flags);
        if (!window) {
            std::fprintf(stderr, "molvane: cannot open a window: %s\n", SDL_GetError());
            std::fflush(stderr);
            _exit(2);
        }
        need_full = true;
        if (setup.grab_input)
            grab.request(window);
    }

    // A signal ends the program at its next look at the queue.
    static bool end_on_signal()
    {
        if (!end_signal_caught())
            return false;
        platform_end_program();
        return true;
    }

    void wait(uint64_t deadline, bool forever)
    {
        if (end_on_signal())
            return;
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
        for (;;) {
            SDL_Event e;
            int got;
            if (forever) {
                got = SDL_WaitEvent(&e);
            } else {
                uint64_t now = SDL_GetTicks64();
                if (now >= deadline)
                    return;
                got = SDL_WaitEventTimeout(&e, int(std::min<uint64_t>(deadline - now, INT_MAX)));
            }
            if (!got)
                return;  // the deadline, or SDL cannot wait: the platform asks again
            bool fed = handle(e);
            fed |= drain();
            if (fed || end_on_signal())
                return;
            if (need_full)
                present();  // exposed while idle: show it again before sleeping on
        }
    }

    void pump()
    {
        end_on_signal();
        open_window();
        uint64_t now = SDL_GetTicks64();
        if (now - last_poll >= kPollEveryMs)
            drain();
        if (now - last_present >= kPresentAtLeastEveryMs)
            sync_output();
    }
};

SdlHost::SdlHost() : s_(new State) {}

SdlHost::~SdlHost()
{
    s_->waker.finish();
    for (auto& [id, cursor] : s_->cursors)
        SDL_FreeCursor(cursor);
    if (s_->window)
        SDL_DestroyWindow(s_->window);
    if (s_->video)
        SDL_Quit();
    delete s_;
}

bool SdlHost::open_display(std::string* error)
{
    // Unless the user chose a driver, only the display servers named in the
    // environment are tried: SDL would otherwise fall back to a driver that
    // shows nothing and run the saver unseen.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(driver && *driver)) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::string drivers;
        if (wayland && *wayland)
            drivers = "wayland";
        if (x11 && *x11)
            drivers += drivers.empty() ? "x11" : ",x11";
        if (drivers.empty()) {
            *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Signals are the host's (host/signals.h), not a quit event of SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    s_->video = true;
    s_->waker.start();
    const char* current = SDL_GetCurrentVideoDriver();
    if (!(driver && *driver) && current && (!std::strcmp(current, "offscreen") || !std::strcmp(current, "dummy"))) {
        *error = std::string("no display: SDL offers only its \"") + current + "\" driver";
        return false;
    }
    return true;
}

bool SdlHost::display_size(int* width, int* height) const
{
    SDL_DisplayMode mode;
    if (!s_->video || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

void SdlHost::set_window(const SdlHostSetup& setup)
{
    s_->setup = setup;
}

PlatformHostCallbacks SdlHost::callbacks()
{
    PlatformHostCallbacks cb;
    cb.ctx = s_;
    cb.now_ms = [](void*) -> uint64_t { return SDL_GetTicks64(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}
