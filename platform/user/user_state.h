// USER: the windowing part's objects and state: windows and their classes,
// the queue and timers, the keyboard, the pointer and the cursor, hooks, the
// system colours and the frame rate. Only the windowing part's files and the
// platform, which composes the parts, include it; the other parts ask through
// user/user.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace plat {

// ---- Window classes and windows --------------------------------------------------
struct WindowClass {
    ATOM atom = 0;
    std::string name;
    WNDCLASS wc{};
    std::string menu_name;
    std::vector<BYTE> extra;
    bool system = false;  // the platform's own classes, found from every instance
};

struct Window : Object {
    static constexpr Kind kKind = Kind::Window;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exstyle = 0;
    Rect rect;    // window rectangle, screen coordinates
    Rect client;  // client rectangle, screen coordinates
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;  // top of the z-order first
    WORD id = 0;
    HINSTANCE instance = 0;
    std::string text;
    std::vector<BYTE> extra;
    Region update;          // client coordinates
    bool erase = false;     // WM_ERASEBKGND due at the next BeginPaint
    bool nc_dirty = false;  // frame to be drawn at the next BeginPaint
    bool destroying = false;
    bool maximized = false;
    bool minimized = false;
    std::shared_ptr<void> ext;  // the dialog manager's data: control, dialog, system menu (ui.h)
};

inline Window* win(HWND h) { return get<Window>(h); }
bool is_child(const Window& w);
bool effective_topmost(const Window& w);
HWND toplevel_of(HWND h);
bool is_descendant(HWND ancestor, HWND h);  // h is ancestor or below it
bool really_visible(HWND h);                // it and all its parents visible
LRESULT send(HWND h, UINT msg, WPARAM wp, LPARAM lp);

void zorder_insert_toplevel(HWND h);
void zorder_remove(HWND h);
void zorder_to_top(HWND h);
std::vector<HWND>& siblings_of(HWND h);
// The window under a screen point: the deepest visible one, skipping disabled
// children.
HWND window_at(int x, int y);

// The non-client area: how thick the frame and caption are, how to draw them
// and what a point on them means. The classic look belongs here.
struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
    int caption = 0;  // height of the caption bar inside the top edge
};
Frame frame_of(DWORD style, DWORD exstyle);
void compute_client(Window& w);
void nc_paint(HWND h);
int nc_hittest(HWND h, int x, int y);

// ---- Painting and exposure ----------------------------------------------------------
void invalidate(HWND h, const Rect* client_rect, bool erase, bool children);
HWND next_window_to_paint(HWND filter);
void paint_frames();
// A window got something to paint (mark_paint) or a frame to draw (mark_frame).
void mark_paint();
void mark_frame();

// ---- Activation, focus -----------------------------------------------------------------
bool activate(HWND h, bool by_mouse);
void window_gone_from_activation(HWND h);
void pointer_layout_changed();
HWND enabled_popup_for(HWND h);  // the enabled window a disabled owner stands behind

// ---- Queue ---------------------------------------------------------------------------------
bool take_input(MSG* out, HWND filter, UINT lo, UINT hi, bool remove);
void queue_pointer_move();
void end_program_now();
void drop_window_messages(HWND h);
void kill_window_timers(HWND h);

struct Cursor : Object {
    static constexpr Kind kKind = Kind::Cursor;
    int shape = 0;
};

HCURSOR stock_cursor(int shape);
HICON stock_icon(int id);
HICON decode_icon(const ModuleResource& group, HINSTANCE hinst);
// A device-independent bitmap's pixels (0x00RRGGBB, top row first).
bool decode_dib(const BYTE* data, size_t size, int* width, int* height, std::vector<uint32_t>* px);

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    uint32_t interval = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

struct InputEvent {
    enum Type { KeyDown, KeyUp, Char, Mouse } type = Mouse;
    WORD vk = 0;
    BYTE ch = 0;
    UINT mouse_msg = WM_MOUSEMOVE;  // for Mouse: the button message, or WM_MOUSEMOVE
    int x = 0, y = 0;
    WORD mk = 0;
    DWORD key_lparam = 0;
    bool sys = false;
    uint64_t time = 0;
};

struct Hook : Object {
    static constexpr Kind kKind = Kind::Hook;
    int id = 0;
    HOOKPROC proc = nullptr;
};

// The frame rate's box in the screen's corner (platform_show_frame_rate).
struct FrameRate {
    Rect box;  // empty: not shown
    std::string lines[2];
    uint64_t since_ms = 0, cpu_since_ns = 0;
    int frames = 0;
    bool batch = false;  // the changes taken since the last frame reach beyond the box
};
void frame_rate_paint();
void frame_rate_look();  // at every look at the queue: new figures once a second

struct UserState {
    // windows
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM next_atom = 0xC000;
    std::vector<HWND> toplevel;  // top of the z-order first
    HWND desktop = 0;
    HWND active = 0;
    HWND last_active = 0;
    HWND focus = 0;
    HWND capture = 0;
    bool app_active = true;
    int live_windows = 0;
    uint64_t layout_gen = 1;  // changes whenever what covers what may have changed
    // Whether a window may need WM_PAINT, or its frame drawn: set wherever
    // one gets an update region, an erase or a frame to draw, cleared by a
    // walk of all the windows that found none. While clear, and while the
    // layout is as it was at that walk (a window shown may hold an update
    // from before), the queue looks at no window for them.
    struct {
        bool maybe = true;
        uint64_t clean_gen = 0;
    } paints, frames;
    bool pointer_check = false;  // see whether the window under the pointer changed

    // queue
    std::deque<MSG> posted;
    bool quit = false;
    int quit_code = 0;
    bool end_requested = false;  // platform_end_program: done at the next look at the queue
    bool ending = false;         // from then on no modal loop starts
    std::deque<InputEvent> input;
    std::vector<Timer> timers;
    UINT next_system_timer_id = 0x7F00;
    DWORD last_msg_pos = 0;
    LONG last_msg_time = 0;
    // double clicks
    UINT last_click_msg = 0;
    HWND last_click_hwnd = 0;
    uint64_t last_click_time = 0;
    int last_click_x = 0, last_click_y = 0;
    HWND last_pointer_window = 0;

    // keyboard
    std::array<BYTE, 256> async_keys{};  // 0x80 down, 0x01 toggled
    std::array<BYTE, 256> async_pressed{};
    std::array<BYTE, 256> sync_keys{};

    // cursor
    HCURSOR cursor = 0;
    int show_count = 0;
    int pointer_x = 0, pointer_y = 0;
    // The pointer is off the screen or not known yet (platform_lose_pointer):
    // no window is under it, and the host's next movement only places it.
    bool pointer_lost = false;
    bool warp = false;
    bool caption_drag = false;  // a press on a caption the host has not taken yet
    int beeps = 0;              // MessageBeep calls the host has not rung yet

    // hooks and registered messages
    std::map<int, std::vector<HHOOK>> hooks;  // first in the chain first
    std::vector<HHOOK> hook_calls;            // the hooks running now, innermost last
    std::vector<std::string> registered_messages;

    std::map<int, HCURSOR> stock_cursors;
    std::map<int, HICON> stock_icons;
    std::map<int, COLORREF> sys_colors;  // those changed by SetSysColors
    FrameRate frame_rate;
};

extern UserState* user;

}  // namespace plat
