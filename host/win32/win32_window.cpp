// The windows of the Windows front end, from plain Win32 calls: a top-most
// popup over the whole virtual screen for the saver, a frameless popup of
// the dialog's size for the settings, a child of the desktop's preview
// window. Every one shows the platform's screen from one 8-bit DIB section
// whose colour table is the platform's palette (nothing of ours converts a
// pixel: the system does as it copies them), and only the rectangles that
// changed are copied to the window; at a scale above one each platform pixel
// becomes a block (StretchBlt in COLORONCOLOR mode, which takes the nearest
// pixel and leaves the FPU's control word alone).
#include "host/win32/win32_window.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/common/scale.h"

namespace {

constexpr wchar_t kClass[] = L"MolvaneScreen";
// A copy out of a colour-table DIB may go through a buffer of the system's
// in the display's format as large as the copy (wine's does, and keeps the
// memory: 8 MiB for one whole 1920x1080 paint), so large rectangles are
// copied in bands of at most this many of the window's pixels.
constexpr int kBandPixels = 16384;

std::string utf8(const wchar_t* w, int n)
{
    if (n <= 0) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string out((size_t)size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, n, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

struct Win32Screen::State {
    Win32Setup setup;
    HWND hwnd = nullptr;
    HWND parent = nullptr;  // Preview
    HDC mem = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ old_bitmap = nullptr;
    uint8_t* bits = nullptr;
    int w = 0, h = 0, scale = 1;
    RECT area{};              // the window's place on the virtual screen (full screen: all of it)
    RECT work{};              // Dialog: the monitor's work area, where the platform's screen lies
    int ox = 0, oy = 0;       // the platform screen's origin in the window's client pixels
    RECT view{};              // Dialog: the part of the screen shown
    std::vector<RECT> shape;  // Dialog: the program's windows in it, on the screen
    bool cursor = true;
    bool destroying = false;
    bool fine_timer = false;  // asked the system for 1 ms timer ticks
    std::deque<Win32Event> events;

    void push(Win32Event e) { events.push_back(e); }

    // A client pixel of the window on the platform's screen.
    void to_screen(LPARAM lp, int* x, int* y) const
    {
        const int cx = (short)LOWORD(lp), cy = (short)HIWORD(lp);
        *x = ScreenPlacement::floor_div(cx - ox, scale) + (setup.mode == Win32Mode::Dialog ? view.left : 0);
        *y = ScreenPlacement::floor_div(cy - oy, scale) + (setup.mode == Win32Mode::Dialog ? view.top : 0);
    }

    // Copies one rectangle of the platform's screen to the window's DC, in
    // bands of kBandPixels.
    void blit(HDC dc, RECT r) const
    {
        const int vx = setup.mode == Win32Mode::Dialog ? view.left : 0;
        const int vy = setup.mode == Win32Mode::Dialog ? view.top : 0;
        r.left = std::max<LONG>(r.left, 0);
        r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, w);
        r.bottom = std::min<LONG>(r.bottom, h);
        if (r.left >= r.right || r.top >= r.bottom) return;
        const int rw = r.right - r.left;
        const int band = std::max(1, kBandPixels / (rw * scale * scale));
        for (int top = r.top; top < r.bottom; top += band) {
            const int rh = std::min<int>(band, r.bottom - top);
            const int dx = ox + (r.left - vx) * scale, dy = oy + (top - vy) * scale;
            if (scale == 1)
                BitBlt(dc, dx, dy, rw, rh, mem, r.left, top, SRCCOPY);
            else
                StretchBlt(dc, dx, dy, rw * scale, rh * scale, mem, r.left, top, rw, rh, SRCCOPY);
        }
    }

    void paint()
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Around the gas's monitor and between scaled blocks and the edges:
        // black, as on Linux.
        RECT client;
        GetClientRect(hwnd, &client);
        const int sw = setup.mode == Win32Mode::Dialog ? (view.right - view.left) : w;
        const int sh = setup.mode == Win32Mode::Dialog ? (view.bottom - view.top) : h;
        HRGN outside = CreateRectRgnIndirect(&client);
        HRGN inside = CreateRectRgn(ox, oy, ox + sw * scale, oy + sh * scale);
        CombineRgn(outside, outside, inside, RGN_DIFF);
        FillRgn(dc, outside, (HBRUSH)GetStockObject(BLACK_BRUSH));
        DeleteObject(inside);
        DeleteObject(outside);
        RECT all = setup.mode == Win32Mode::Dialog ? view : RECT{0, 0, w, h};
        blit(dc, all);
        EndPaint(hwnd, &ps);
        GdiFlush();  // as in present()
    }

    LRESULT message(UINT msg, WPARAM wp, LPARAM lp)
    {
        const bool input = setup.mode != Win32Mode::Preview;
        switch (msg) {
        case WM_PAINT: paint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEMOVE:
            if (input) {
                Win32Event e{Win32Event::Move};
                to_screen(lp, &e.x, &e.y);
                push(e);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            if (input) {
                Win32Event e{Win32Event::Button};
                to_screen(lp, &e.x, &e.y);
                e.button = (msg >= WM_MBUTTONDOWN) ? 2 : (msg >= WM_RBUTTONDOWN ? 1 : 0);
                e.down = msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP;
                // The platform counts double clicks itself.
                if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                    msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK) {
                    SetCapture(hwnd);
                } else {
                    ReleaseCapture();
                }
                push(e);
            }
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (input) {
                Win32Event e{Win32Event::KeyUp};
                e.vk = (unsigned)wp;
                push(e);
            }
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSCHAR:
        case WM_CHAR:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
            // Keys come through pump(), with their characters; Alt and F10
            // open no menu of the system's: the program has its own.
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                SetCursor(cursor && input ? LoadCursor(nullptr, IDC_ARROW) : nullptr);
                return TRUE;
            }
            break;
        case WM_ACTIVATEAPP:
            if (input) {
                Win32Event e{Win32Event::Activate};
                e.down = wp != 0;
                push(e);
            }
            return 0;
        case WM_SYSCOMMAND:
            // No second saver over this one, and no menu of the system's.
            if ((wp & 0xFFF0) == SC_SCREENSAVE || (wp & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_CLOSE: push(Win32Event{Win32Event::Close}); return 0;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (wp) push(Win32Event{Win32Event::Close});
            return 0;
        case WM_DESTROY:
            if (!destroying) push(Win32Event{Win32Event::Gone});
            hwnd = nullptr;
            return 0;
        default: break;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_NCCREATE) {
            auto* s = static_cast<State*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
            s->hwnd = hwnd;
        }
        auto* s = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
        return s->message(msg, wp, lp);
    }

    bool make_dib(std::string* why)
    {
        // A header and its colour table, all black until the palette comes.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } bi{};
        bi.header.biSize = sizeof bi.header;
        bi.header.biWidth = w;
        bi.header.biHeight = -h;  // top row first, as the platform's screen
        bi.header.biPlanes = 1;
        bi.header.biBitCount = 8;
        bi.header.biCompression = BI_RGB;
        bi.header.biClrUsed = 256;
        void* p = nullptr;
        mem = CreateCompatibleDC(nullptr);
        dib = mem ? CreateDIBSection(mem, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &p, nullptr, 0) : nullptr;
        if (!dib || !p) {
            *why = "cannot make a " + std::to_string(w) + " by " + std::to_string(h) + " DIB section";
            return false;
        }
        old_bitmap = SelectObject(mem, dib);
        bits = static_cast<uint8_t*>(p);
        return true;
    }

    // The window takes the shape of the program's windows in its view; the
    // system owns the region it is given.
    void set_shape()
    {
        if (shape.empty()) {
            SetWindowRgn(hwnd, nullptr, TRUE);
            return;
        }
        HRGN all = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : shape) {
            HRGN one = CreateRectRgn((r.left - view.left) * scale, (r.top - view.top) * scale,
                                     (r.right - view.left) * scale, (r.bottom - view.top) * scale);
            CombineRgn(all, all, one, RGN_OR);
            DeleteObject(one);
        }
        SetWindowRgn(hwnd, all, TRUE);
    }

    void place_dialog()
    {
        const int vw = view.right - view.left, vh = view.bottom - view.top;
        SetWindowPos(hwnd, nullptr, work.left + view.left * scale, work.top + view.top * scale, vw * scale, vh * scale,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

Win32Screen::Win32Screen() : s_(std::make_unique<State>()) {}

Win32Screen::~Win32Screen()
{
    if (s_->hwnd) {
        s_->destroying = true;
        DestroyWindow(s_->hwnd);
    }
    if (s_->mem) {
        SelectObject(s_->mem, s_->old_bitmap);
        DeleteDC(s_->mem);
    }
    if (s_->dib) DeleteObject(s_->dib);
    if (s_->fine_timer) timeEndPeriod(1);
}

bool Win32Screen::prepare(const Win32Setup& setup, std::string* why)
{
    State& s = *s_;
    s.setup = setup;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = State::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(100));
    wc.hCursor = nullptr;  // set as the program leaves it (WM_SETCURSOR)
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kClass;
    if (!GetClassInfoExW(wc.hInstance, kClass, &wc) && !RegisterClassExW(&wc)) {
        *why = "cannot register the window class";
        return false;
    }

    POINT at{};
    GetCursorPos(&at);
    HMONITOR monitor = MonitorFromPoint(at, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(monitor, &mi);
    switch (setup.mode) {
    case Win32Mode::FullScreen: {
        s.area = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
        s.area.right = s.area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        s.area.bottom = s.area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        // The gas on the pointer's monitor, the others black.
        const RECT m = mi.rcMonitor;
        const ScreenFit fit = fit_screen(m.right - m.left, m.bottom - m.top, setup.scale);
        s.w = fit.width;
        s.h = fit.height;
        s.scale = fit.scale;
        const ScreenPlacement place = place_screen(m.right - m.left, m.bottom - m.top, s.w, s.h, s.scale);
        s.ox = m.left - s.area.left + place.x;
        s.oy = m.top - s.area.top + place.y;
        break;
    }
    case Win32Mode::Dialog: {
        // The dialog lies on the platform's screen as it would on the work
        // area of the pointer's monitor.
        s.work = mi.rcWork;
        const int ww = s.work.right - s.work.left, wh = s.work.bottom - s.work.top;
        s.scale = setup.scale > 0 ? setup.scale : auto_scale(ww, wh);
        s.w = std::max(ww / s.scale, 1);
        s.h = std::max(wh / s.scale, 1);
        break;
    }
    case Win32Mode::Preview: {
        s.parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(setup.window));
        RECT r;
        if (!IsWindow(s.parent) || !GetClientRect(s.parent, &r)) {
            *why = "no window " + std::to_string(setup.window) + " to show the preview in";
            return false;
        }
        s.area = r;
        s.w = std::max<int>(r.right - r.left, 1);
        s.h = std::max<int>(r.bottom - r.top, 1);
        s.scale = 1;
        break;
    }
    }
    // The gas steps every 10 ms by default, but Windows ends a wait only on
    // its timer's tick, every 15.6 ms unless a program asks for finer ones:
    // the saver asks for 1 ms while it runs, so that its steps come on time.
    if (setup.mode != Win32Mode::Dialog && !s.fine_timer) s.fine_timer = timeBeginPeriod(1) == TIMERR_NOERROR;
    return s.make_dib(why);
}

int Win32Screen::width() const { return s_->w; }
int Win32Screen::height() const { return s_->h; }
int Win32Screen::scale() const { return s_->scale; }
uint8_t* Win32Screen::pixels() const { return s_->bits; }
// A DIB's rows are whole words.
int Win32Screen::pitch() const { return (s_->w + 3) & ~3; }

void Win32Screen::set_colours(const uint32_t* colours, int count)
{
    // 0x00RRGGBB in memory is an RGBQUAD: blue, green, red, 0.
    RGBQUAD table[256];
    count = std::clamp(count, 0, 256);
    std::memcpy(table, colours, sizeof(RGBQUAD) * (size_t)count);
    if (count) SetDIBColorTable(s_->mem, 0, (UINT)count, table);
}

bool Win32Screen::pointer(int* x, int* y) const
{
    const State& s = *s_;
    POINT at;
    if (s.setup.mode == Win32Mode::Preview || !GetCursorPos(&at)) return false;
    const int left = s.setup.mode == Win32Mode::Dialog ? s.work.left : s.area.left + s.ox;
    const int top = s.setup.mode == Win32Mode::Dialog ? s.work.top : s.area.top + s.oy;
    *x = ScreenPlacement::floor_div(at.x - left, s.scale);
    *y = ScreenPlacement::floor_div(at.y - top, s.scale);
    return *x >= 0 && *y >= 0 && *x < s.w && *y < s.h;
}

bool Win32Screen::shown() const { return s_->hwnd != nullptr; }

void Win32Screen::show(const Win32Rect* view, const Win32Rect* shapes, size_t count)
{
    State& s = *s_;
    if (s.setup.mode == Win32Mode::Dialog && view) {
        const RECT v{view->left, view->top, view->right, view->bottom};
        std::vector<RECT> shape;
        for (size_t i = 0; i < count; ++i)
            shape.push_back({shapes[i].left, shapes[i].top, shapes[i].right, shapes[i].bottom});
        const bool same_shape = shape.size() == s.shape.size() &&
                                std::equal(shape.begin(), shape.end(), s.shape.begin(),
                                           [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; });
        if (s.hwnd && EqualRect(&v, &s.view) && same_shape) return;
        s.view = v;
        s.shape = std::move(shape);
        if (s.hwnd) {
            s.place_dialog();
            s.set_shape();
            InvalidateRect(s.hwnd, nullptr, FALSE);
            return;
        }
    }
    if (s.hwnd) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    switch (s.setup.mode) {
    case Win32Mode::FullScreen:
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, L"Molvane", WS_POPUP, s.area.left, s.area.top,
                        s.area.right - s.area.left, s.area.bottom - s.area.top, nullptr, nullptr, instance, &s);
        break;
    case Win32Mode::Dialog: {
        if (!view) return;
        HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(s.setup.window));
        if (owner && !IsWindow(owner)) owner = nullptr;
        CreateWindowExW(WS_EX_APPWINDOW, kClass, L"Molvane", WS_POPUP, 0, 0, 1, 1, owner, nullptr, instance, &s);
        if (s.hwnd) {
            s.place_dialog();
            s.set_shape();
        }
        break;
    }
    case Win32Mode::Preview:
        CreateWindowExW(0, kClass, L"Molvane", WS_CHILD, 0, 0, s.w, s.h, s.parent, nullptr, instance, &s);
        break;
    }
    if (!s.hwnd) return;
    ShowWindow(s.hwnd, s.setup.mode == Win32Mode::Preview ? SW_SHOWNA : SW_SHOW);
    if (s.setup.mode != Win32Mode::Preview) {
        SetForegroundWindow(s.hwnd);
        SetFocus(s.hwnd);
    }
    UpdateWindow(s.hwnd);
}

void Win32Screen::present(const Win32Rect* rects, size_t count)
{
    State& s = *s_;
    if (!s.hwnd) return;
    HDC dc = GetDC(s.hwnd);
    SetStretchBltMode(dc, COLORONCOLOR);
    for (size_t i = 0; i < count; ++i) s.blit(dc, RECT{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    ReleaseDC(s.hwnd, dc);
    // The copies out of the DIB section are done before the platform draws
    // into it again (the system may hold drawing calls back in a batch).
    GdiFlush();
}

void Win32Screen::set_cursor(bool visible)
{
    State& s = *s_;
    if (s.cursor == visible) return;
    s.cursor = visible;
    POINT at;
    // The pointer over the window takes the new shape at once, not at its next movement.
    if (s.hwnd && GetCursorPos(&at) && WindowFromPoint(at) == s.hwnd)
        SetCursor(visible && s.setup.mode != Win32Mode::Preview ? LoadCursor(nullptr, IDC_ARROW) : nullptr);
}

void Win32Screen::beep() { MessageBeep(MB_OK); }

void Win32Screen::pump()
{
    State& s = *s_;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            s.push(Win32Event{Win32Event::Close});
            continue;
        }
        if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.hwnd == s.hwnd && s.hwnd &&
            s.setup.mode != Win32Mode::Preview) {
            // The key, with the character the user's layout makes of it.
            Win32Event e{Win32Event::KeyDown};
            e.vk = (unsigned)m.wParam;
            e.shift = GetKeyState(VK_SHIFT) < 0;
            e.caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
            TranslateMessage(&m);
            MSG c;
            wchar_t text[4];
            int n = 0;
            while (n < 2 && PeekMessageW(&c, s.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE)) text[n++] = (wchar_t)c.wParam;
            if (n == 2 && text[0] >= 0xD800 && text[0] < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
                e.typed = 0x10000 + ((char32_t)(text[0] - 0xD800) << 10) + (char32_t)(text[1] - 0xDC00);
            else if (n >= 1 && (text[0] < 0xD800 || text[0] >= 0xE000))
                e.typed = text[0];
            // Ctrl makes control characters of letters; the platform makes its own.
            if (e.typed < 0x20 || e.typed == 0x7F) e.typed = 0;
            s.push(e);
            continue;
        }
        DispatchMessageW(&m);
    }
    // The preview ends when the desktop's window goes, and follows its size.
    if (s.setup.mode == Win32Mode::Preview && s.hwnd) {
        RECT r;
        if (!IsWindow(s.parent)) {
            s.push(Win32Event{Win32Event::Gone});
        } else if (GetClientRect(s.parent, &r) && (r.right - r.left != s.w || r.bottom - r.top != s.h) &&
                   r.right > r.left && r.bottom > r.top) {
            s.push(Win32Event{Win32Event::Resize});
        }
    }
}

void Win32Screen::wait(uint32_t ms, bool forever)
{
    MsgWaitForMultipleObjectsEx(0, nullptr, forever ? INFINITE : ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

bool Win32Screen::next_event(Win32Event* out)
{
    if (s_->events.empty()) return false;
    *out = s_->events.front();
    s_->events.pop_front();
    return true;
}

uint64_t win32_now_ms()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (uint64_t)(now.QuadPart / frequency.QuadPart * 1000 +
                      now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart);
}

std::string win32_command_line()
{
    const wchar_t* p = GetCommandLineW();
    // The program's name: quoted, or up to the first blank, as the start-up
    // code splits it.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return utf8(p, (int)wcslen(p));
}

uint64_t win32_foreground_window() { return reinterpret_cast<uintptr_t>(GetForegroundWindow()); }

void win32_fatal(const std::string& text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring w((size_t)std::max(n, 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, w.data(), n);
    // A saver started by the desktop has no console to say it on.
    if (!GetConsoleWindow()) MessageBoxW(nullptr, w.c_str(), L"Molvane", MB_OK | MB_ICONERROR);
    std::fprintf(stderr, "molvane: %s\n", text.c_str());
}
