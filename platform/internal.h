// The platform's own state and the helpers its parts share. Nothing here is
// seen by the program.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/probe.h"
#include "platform/module.h"
#include "platform/gdi/screen_memory.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/region.h"
#include "platform/win16.h"

namespace plat {

// ---- Handles ------------------------------------------------------------------
enum class Kind : uint8_t { Free, Module, Window, DC, Bitmap, Brush, Pen, Font, Icon, Cursor, Hook };

struct Object {
    virtual ~Object() = default;
    Kind kind = Kind::Free;
    HANDLE handle = 0;
};

// Below this, numbers are left free so that a handle never looks like a
// COLOR_ index plus 1 or another small constant.
constexpr HANDLE kFirstHandle = 0x40;

HANDLE alloc_handle(std::unique_ptr<Object> obj);
// Every drawing call looks up its handles: these are inline, below.
inline Object* lookup(HANDLE h, Kind kind);
inline Object* lookup_any(HANDLE h);
void free_handle(HANDLE h);
// Frees the handle but hands its object back, for one to be used again.
std::unique_ptr<Object> take_handle(HANDLE h);

template <class T> T* get(HANDLE h) { return static_cast<T*>(lookup(h, T::kKind)); }

template <class T> T* make(HANDLE* out)
{
    auto obj = std::make_unique<T>();
    obj->kind = T::kKind;
    T* p = obj.get();
    *out = alloc_handle(std::move(obj));
    return *out ? p : nullptr;
}

// ---- KERNEL ---------------------------------------------------------------------
struct Module : Object {
    static constexpr Kind kKind = Kind::Module;
    std::string name;
    std::string description;
    std::vector<ModuleExport> exports;  // copied, so a pen module can live here too
    std::span<const ModuleString> strings;
    std::span<const ModuleResource> resources;
    std::span<const ModuleDialog> dialogs;
    std::map<std::string, HICON> icons;  // loaded icons, by resource name
};

const ModuleResource* find_resource(HINSTANCE hinst, WORD type, LPCSTR name);
bool fault(PlatformFault f);

// The ANSI character set (Windows-1252) and Unicode, both ways (kernel/text.cpp):
// 0 for a byte that holds no character; false for a character it lacks.
unsigned unicode_of(BYTE c);
bool ansi_of(char32_t u, BYTE* out);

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
// Something that covered this part of the screen went away.
void expose(const Rect& screen_rect);
HWND next_window_to_paint(HWND filter);
void paint_frames();
Region visible_region(HWND h, bool whole_window);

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
uint64_t now_ms();

// ---- GDI -------------------------------------------------------------------------------------
// What bitmaps, brushes, pens and fonts share: a stock object lives as long
// as the platform, and DeleteObject leaves it alone.
struct GdiObject : Object {
    bool stock = false;
};

struct Bitmap : GdiObject {
    static constexpr Kind kKind = Kind::Bitmap;
    int width = 0, height = 0;
    bool mono = false;
    std::vector<uint32_t> px;  // 0x00RRGGBB
    HDC selected_in = 0;
};

struct Brush : GdiObject {
    static constexpr Kind kKind = Kind::Brush;
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct Pen : GdiObject {
    static constexpr Kind kKind = Kind::Pen;
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// A font is a size of the platform's one sans-serif face, drawn by
// platform/gdi/font.cpp.
struct Font : GdiObject {
    static constexpr Kind kKind = Kind::Font;
    int stock_id = 0;
    int pixels = 0;  // glyph size; 0: the platform's standard size
};

struct Icon : Object {
    static constexpr Kind kKind = Kind::Icon;
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // alpha 0 (transparent) or 0xFF
};

struct Cursor : Object {
    static constexpr Kind kKind = Kind::Cursor;
    int shape = 0;
};

// Replaces a coordinate pair of a context and returns the old one packed as
// the platform's setters return it.
inline DWORD exchange_pair(int& x, int& y, int new_x, int new_y)
{
    DWORD old = (DWORD)MAKELONG(x, y);
    x = new_x;
    y = new_y;
    return old;
}

struct DC : Object {
    static constexpr Kind kKind = Kind::DC;
    bool memory = false;
    HWND hwnd = 0;  // window contexts; 0 with !memory is the whole screen
    bool whole_window = false;
    HBITMAP bitmap = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HGDIOBJ font = 0;
    COLORREF text_color = 0x000000;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int map_mode = MM_TEXT;
    int vp_org_x = 0, vp_org_y = 0, vp_ext_x = 1, vp_ext_y = 1;
    int win_org_x = 0, win_org_y = 0, win_ext_x = 1, win_ext_y = 1;
    int cur_x = 0, cur_y = 0;
    // Device: the surface point of logical (0, 0) under MM_TEXT, and the
    // part of the surface that may be drawn on.
    int org_x = 0, org_y = 0;
    Region clip;
    uint64_t clip_gen = 0;
    bool paint = false;
    Region paint_region;  // BeginPaint's part, surface coordinates
};

// Where a context's pixels live.
struct Surface {
    uint32_t* px = nullptr;
    int width = 0, height = 0, pitch = 0;
    bool screen = false;
    bool mono = false;  // a monochrome bitmap's: black and white only
};
inline Surface surface_of(DC& dc);
void recompute_clip(DC& dc);
inline void ensure_clip(DC& dc);
// v * num / den to the nearest, halves away from zero; most contexts do
// not scale at all.
int scale_ratio(int v, int num, int den);
inline int scale(int v, int num, int den) { return num == den ? v : scale_ratio(v, num, den); }

// Logical to device (surface) coordinates.
inline void to_device(const DC& dc, int& x, int& y)
{
    x = scale(x - dc.win_org_x, dc.vp_ext_x, dc.win_ext_x) + dc.vp_org_x + dc.org_x;
    y = scale(y - dc.win_org_y, dc.vp_ext_y, dc.win_ext_y) + dc.vp_org_y + dc.org_y;
}

inline Rect to_device(const DC& dc, int l, int t, int r, int b)
{
    to_device(dc, l, t);
    to_device(dc, r, b);
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}
// Notes a part of the screen as changed for the host.
[[gnu::always_inline]] inline void mark_dirty(const Rect& r);
void add_dirty(const Rect& r);
inline uint32_t to_pixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF to_colorref(uint32_t px) { return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16); }
// A brush's colour; *ok false for none (a null brush, or no brush at all).
inline COLORREF brush_color(HBRUSH hbr, bool* ok);
COLORREF system_brush_color(HBRUSH hbr, bool* ok);
void fill_solid(DC& dc, const Rect& device_rect, uint32_t px);
void fill_screen(const Rect& r, uint32_t px);
void init_stock_objects();
HCURSOR stock_cursor(int shape);
HICON stock_icon(int id);
HICON decode_icon(const ModuleResource& group, HINSTANCE hinst);
bool decode_dib(const BYTE* data, size_t size, Bitmap& out);

// ---- The one state -------------------------------------------------------------------------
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
void frame_rate_taken(const RECT* rects, size_t n, bool drained);

struct State {
    PlatformHostCallbacks host{};
    bool running = false;
    uint64_t start_ms = 0;

    // handles
    struct Slot {
        std::unique_ptr<Object> obj;
    };
    std::vector<Slot> slots;
    std::deque<HANDLE> free_handles;

    // screen
    int width = 0, height = 0;
    ScreenMemory fb;
    // Where the screen's pixels are: fb, or a buffer of the host's.
    uint32_t* px = nullptr;
    int pitch = 0;  // in pixels
    std::vector<Rect> dirty;
    bool dirty_merged = true;  // no two in dirty touch, and there are few enough
    // The grid that joins what touches in dirty (screen.cpp), kept between
    // takes so that taking the list allocates nothing.
    struct {
        int cols = 0, rows = 0;
        std::vector<int32_t> head;  // per cell: its latest entry, or -1
        struct Entry {
            int32_t slot, next, cell;  // an index into dirty; the cell's entry before
        };
        std::vector<Entry> entries;
        std::vector<Rect> pending;  // the list being joined
    } dirty_cells;
    FrameRate frame_rate;

    // kernel
    std::string windows_directory = ".";
    bool time_pinned = false;
    uint64_t pin_at_ms = 0;
    uint32_t pin_sec = 0;
    uint16_t pin_ms = 0;
    std::map<FARPROC, int> proc_instances;
    int live_proc_instances = 0;
    std::vector<HINSTANCE> modules;
    HMODULE pen_module = 0;
    HINSTANCE other_instance = 0;
    std::map<PlatformFault, int> faults;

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
    uint64_t layout_gen = 1;     // changes whenever what covers what may have changed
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
    int beeps = 0;  // MessageBeep calls the host has not rung yet

    // hooks and registered messages
    std::map<int, std::vector<HHOOK>> hooks;  // first in the chain first
    std::vector<HHOOK> hook_calls;            // the hooks running now, innermost last
    std::vector<std::string> registered_messages;

    // GDI
    std::array<HGDIOBJ, 17> stock{};
    HBITMAP default_bitmap = 0;
    std::map<int, HCURSOR> stock_cursors;
    std::map<int, HICON> stock_icons;
    int live_dcs = 0;
    int window_dcs = 0;
    // The last window context's visible region, for the next context of the
    // same window while nothing moved (a program that draws on a timer gets
    // one every tick).
    struct {
        HWND hwnd = 0;
        bool whole = false;
        uint64_t layout_gen = 0;
        Region region;
    } last_clip;
    // Contexts given back, kept with their regions' storage for the next.
    std::vector<std::unique_ptr<Object>> spare_dcs;
    int live_gdi = 0;
    std::map<int, COLORREF> sys_colors;  // those changed by SetSysColors
};

extern State* g;

inline Object* lookup_any(HANDLE h)
{
    if (h < kFirstHandle) return nullptr;
    size_t i = h - kFirstHandle;
    return i < g->slots.size() ? g->slots[i].obj.get() : nullptr;
}

inline Object* lookup(HANDLE h, Kind kind)
{
    Object* o = lookup_any(h);
    return o && o->kind == kind ? o : nullptr;
}

// A window context's clip follows the windows: recomputed when they changed.
inline void ensure_clip(DC& dc)
{
    if (!dc.memory && dc.clip_gen != g->layout_gen) recompute_clip(dc);
}

// These come with every drawing call: inline.
inline Surface surface_of(DC& dc)
{
    if (dc.memory) {
        Bitmap* b = get<Bitmap>(dc.bitmap);
        if (!b) return {};
        return {b->px.data(), b->width, b->height, b->width, false, b->mono};
    }
    if (dc.hwnd && !win(dc.hwnd)) return {};
    return {g->px, g->width, g->height, g->pitch, true, false};
}

inline COLORREF brush_color(HBRUSH hbr, bool* ok)
{
    if (hbr < kFirstHandle) return system_brush_color(hbr, ok);
    const Brush* b = get<Brush>(hbr);
    *ok = b && b->style != BS_NULL;
    return *ok ? b->color : 0;
}

[[gnu::always_inline]] inline void mark_dirty(const Rect& r)
{
    // An erase followed by a draw close by, or a run of pieces of one row:
    // the last rectangle takes in one that touches it, as taking the list
    // would join them anyway.
    auto& d = g->dirty;
    if (!d.empty() && !r.empty() && d.back().touches(r)) {
        Rect& last = d.back();
        const Rect u = unite(last, r);
        if (u != last) {
            last = u;
            g->dirty_merged = false;
        }
        return;
    }
    add_dirty(r);
}

}  // namespace plat
