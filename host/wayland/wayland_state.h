// What the Wayland front end's files share: the one connection's objects,
// the outputs, the windows, the input devices and the frames in flight. Each
// part is kept by one file, named beside it; the others reach it through the
// calls declared here. Private to host/wayland/.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/common/scale.h"
#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_library.h"

struct WaylandHost::State {
    // One buffer of shared memory, and the parts of the screen it lacks.
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uint32_t* pixels = nullptr;
        size_t bytes = 0;
        int width = 0, height = 0;
        bool busy = false;  // the compositor has it
        bool all_stale = true;
        std::vector<RECT> stale;  // screen rectangles changed since it was last drawn
    };

    // A window: the screen's, or another output's black one. Its surface is
    // a toplevel, a layer surface above every window, or a lock surface.
    struct Window {
        State* host = nullptr;
        wl_surface* surface = nullptr;
        xdg_surface* xdg = nullptr;
        xdg_toplevel* toplevel = nullptr;
        zxdg_toplevel_decoration_v1* decoration = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        ext_session_lock_surface_v1* lock_surface = nullptr;
        bool cover = false;
        bool configured = false;
        int pending_width = 0, pending_height = 0;  // logical, from the last configure
        int buffer_scale = 1;
        int width = 0, height = 0;  // in buffer pixels
        Buffer buffers[2];
        wl_callback* frame = nullptr;  // the last frame is not shown yet
        bool need_full = true;
    };

    struct Output {
        wl_output* output = nullptr;
        uint32_t name = 0;
        int width = 0, height = 0;  // of the current mode
        int scale = 1;
    };

    // The windows must have been configured by then, or they will not be
    // shown.
    static constexpr uint64_t kShowWithinMs = 2000;

    // ---- the connection and its globals (wayland_host.cpp) ----
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositor_version = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;  // when the compositor offers them
    zwlr_layer_shell_v1* layer_shell = nullptr;
    bool lost = false;
    WaylandHostSetup setup;

    ~State();
    bool open(std::string* error);

    // ---- outputs and windows (wayland_windows.cpp) ----
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Window>> windows;
    Window* gas = nullptr;  // the window that shows the screen
    bool opened = false;
    ScreenPlacement place;
    // A dialog's window shows the part of the screen where the program's
    // windows are, and of that only the windows.
    RECT view{};
    std::vector<RECT> shown;

    void add_output(uint32_t name, uint32_t version);
    void open_windows();
    void reopen_windows();
    void destroy_windows();
    Window* window_of(wl_surface* surface) const;
    void damage_all(Window& w);
    ScreenPlacement placement_in(const Window& w) const;
    void follow_view();

    // ---- holding the session: its lock, or all input (wayland_lock.cpp) ----
    enum class Lock {
        None,     // not asked for (or given up)
        Asked,    // asked for; neither locked nor finished yet
        Locked,   // the session is locked and its surfaces ours
        Refused,  // finished before it locked: another locker holds it
        Ended,    // finished after it locked: the compositor ended it
    };
    ext_session_lock_manager_v1* lock_manager = nullptr;
    ext_session_lock_v1* lock = nullptr;
    Lock lock_state = Lock::None;
    zwlr_input_inhibit_manager_v1* inhibit_manager = nullptr;
    zwlr_input_inhibitor_v1* inhibitor = nullptr;

    void ask_lock();
    void hold_without_lock(const char* why);
    bool lock_gone() const { return lock_state == Lock::Refused || lock_state == Lock::Ended; }
    void settle_lock();
    bool unlock(std::string* error);
    void destroy_lock();

    // ---- input (wayland_input.cpp) ----
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    Window* pointer_over = nullptr;
    uint32_t pointer_serial = 0;
    uint32_t press_serial = 0;  // of the left button's last press
    wl_surface* cursor_surface = nullptr;
    Buffer cursor_buffer;
    int cursor_shown = -1;  // -1 unknown, else whether the arrow is set
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    bool focused = false;
    bool focus_lost = false;  // left one of our windows, perhaps for another
    int repeat_rate = 25, repeat_delay = 600;
    uint32_t repeat_key = 0;           // the held key that repeats (an xkb keycode), or 0
    std::map<uint32_t, WORD> pressed;  // the virtual key each held key went down as
    uint64_t repeat_due = 0;
    // Shift, Ctrl and Alt as the platform has them: held by their keys, or
    // by the compositor's word alone (a virtual keyboard may set modifiers
    // without pressing a key for them), which then presses or lets go of
    // the key for them.
    struct Held {
        WORD vk;
        const char* modifier;
        bool down;
    } held[3] = {{VK_SHIFT, XKB_MOD_NAME_SHIFT, false},
                 {VK_CONTROL, XKB_MOD_NAME_CTRL, false},
                 {VK_MENU, XKB_MOD_NAME_ALT, false}};

    void add_seat(uint32_t name, uint32_t version);
    void destroy_input();
    void show_pointer();
    void hand_over_caption_drag();
    void repeat_keys();
    void settle_focus();
    void press(uint32_t code, bool repeat);
    void note_held(WORD vk, bool down);
    void sync_modifiers();
    bool modifier(const char* name) const;
    bool num_lock() const { return modifier(XKB_MOD_NAME_NUM); }
    uint32_t first_level(uint32_t code) const;

    // ---- the loop (wayland_loop.cpp) ----
    uint64_t last_read = 0;
    bool fed = false;  // the program got input since the host last looked

    bool sync(uint64_t until, std::string* error);
    bool read_connection(int timeout_ms);
    std::string connection_error() const;
    void connection_broke();
    void wait(uint64_t deadline, bool forever);
    void pump();

    // ---- frames (wayland_present.cpp) ----
    bool make_buffer(Buffer& b, int width, int height, uint32_t format = WL_SHM_FORMAT_XRGB8888);
    static void destroy_buffer(Buffer& b);
    void present();
};
