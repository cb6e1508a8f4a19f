// USER: the non-client area (frames and captions) and the system metrics.
// The system colours it draws with are kept in syscolors.cpp.
#include "platform/user/ui.h"

namespace plat {

namespace {

// Works out how thick a window's frame is, draws it with the caption, and says which part a point
// falls on. frame_of is the one source of the sizes: compute_client takes the client area from it,
// and nc_paint and nc_hittest use the same numbers, so what is drawn and what answers the mouse
// agree. GetSystemMetrics reports the same constants to the program, so a change to one of them
// shows in all of these.
constexpr int kBorder = 1;
constexpr int kFrame = 4;
constexpr int kCaption = 20;  // SM_CYCAPTION: the caption bar and the line below it

}  // namespace

// The first matching style wins. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the third
// test matches only a dialog frame without the border bit; a captioned window with no thick or
// modal frame gets the thin border.
Frame frame_of(DWORD style, DWORD exstyle)
{
    int b = 0;
    if (exstyle & WS_EX_DLGMODALFRAME)
        b = kFrame;
    else if (style & WS_THICKFRAME)
        b = kFrame;
    else if ((style & WS_CAPTION) == WS_DLGFRAME)
        b = kFrame;
    else if (style & WS_BORDER)
        b = kBorder;
    Frame f{b, b, b, b, 0};
    if ((style & WS_CAPTION) == WS_CAPTION) {
        // 19 rows: 18 of bar and the line under them. With a thick frame the client area starts 4
        // + 19 = 23 rows down, with a thin one 20.
        f.caption = kCaption - 1;
        f.top += f.caption;
    }
    return f;
}

void compute_client(Window& w)
{
    Frame f = frame_of(w.style, w.exstyle);
    Rect c{w.rect.l + f.left, w.rect.t + f.top, w.rect.r - f.right, w.rect.b - f.bottom};
    // A window smaller than its frame gets an empty client area, never one with negative size.
    if (c.r < c.l) c.r = c.l;
    if (c.b < c.t) c.b = c.t;
    w.client = c;
}

// The classic look: a raised grey frame (a dark line for a thin border), the
// caption bar in the active or inactive colours with the window's text
// centred on it, and the system menu's box at its left.
void nc_paint(HWND h)
{
    Window* w = win(h);
    if (!w || w->rect == w->client || !really_visible(h)) return;
    HDC hdc = GetWindowDC(h);
    if (!hdc) return;
    Frame f = frame_of(w->style, w->exstyle);
    const Rect r = w->rect;
    WinExt* e = ext_of(h);
    // A window with a WinExt keeps its own active state; others follow the active top-level
    // window.
    const bool active = e ? e->frame_active : toplevel_of(h) == user->active;
    auto px = [](int c) { return to_pixel(GetSysColor(c)); };
    auto line = [&](int l, int t, int rr, int b, int c) { fill_on(hdc, {l, t, rr, b}, px(c)); };
    Region frame(r);
    // With the client area cut out, the fill cannot paint over what the program has drawn there.
    frame.subtract(w->client);
    const bool thick = f.left > kBorder;
    for (const Rect& piece : frame.rects()) fill_on(hdc, piece, px(thick ? COLOR_BTNFACE : COLOR_WINDOWFRAME));
    if (thick) {
        line(r.l, r.t, r.r, r.t + 1, COLOR_BTNFACE);
        line(r.l, r.t, r.l + 1, r.b, COLOR_BTNFACE);
        line(r.l + 1, r.t + 1, r.r - 1, r.t + 2, COLOR_BTNHIGHLIGHT);
        line(r.l + 1, r.t + 1, r.l + 2, r.b - 1, COLOR_BTNHIGHLIGHT);
        // The dark lines come after the light ones and take the corners they share, so the light
        // seems to fall from the top left.
        line(r.l, r.b - 1, r.r, r.b, COLOR_WINDOWFRAME);
        line(r.r - 1, r.t, r.r, r.b, COLOR_WINDOWFRAME);
        line(r.l + 1, r.b - 2, r.r - 1, r.b - 1, COLOR_BTNSHADOW);
        line(r.r - 2, r.t + 1, r.r - 1, r.b - 1, COLOR_BTNSHADOW);
    }
    if (f.caption) {
        const int b = f.left;
        // One row less than f.caption, as the last row is the dividing line drawn below.
        Rect bar{r.l + b, r.t + b, r.r - b, r.t + b + f.caption - 1};
        fill_on(hdc, bar, px(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        line(bar.l, bar.b, bar.r, bar.b + 1, thick ? COLOR_BTNFACE : COLOR_WINDOWFRAME);
        int text_l = bar.l;
        if (w->style & WS_SYSMENU) {
            // As wide as the bar is high, which makes it a square.
            Rect box{bar.l, bar.t, bar.l + bar.height(), bar.b};
            fill_on(hdc, box, px(COLOR_BTNFACE));
            line(box.l, box.t, box.r, box.t + 1, COLOR_BTNHIGHLIGHT);
            line(box.l, box.t, box.l + 1, box.b, COLOR_BTNHIGHLIGHT);
            line(box.l, box.b - 1, box.r, box.b, COLOR_BTNSHADOW);
            line(box.r - 1, box.t, box.r, box.b, COLOR_BTNSHADOW);
            int cy = box.t + box.height() / 2;
            line(box.l + 4, cy - 1, box.r - 4, cy + 1, COLOR_BTNHIGHLIGHT);
            line(box.l + 5, cy + 1, box.r - 3, cy + 2, COLOR_WINDOWFRAME);
            line(box.r - 4, cy, box.r - 3, cy + 2, COLOR_WINDOWFRAME);
            text_l = box.r;
        }
        if (!w->text.empty()) {
            FontMetrics m = font_metrics(kStandardPixels);
            const char* t = w->text.c_str();
            int n = (int)w->text.size();
            int tw = text_width(kStandardPixels, t, n);
            // Text too long to be centred starts 2 pixels from the left edge, and the clip cuts
            // off its end.
            int x = std::max(text_l + 2, text_l + (bar.r - text_l - tw) / 2);
            int y = bar.t + (bar.height() - m.height) / 2;
            Rect clip{text_l, bar.t, bar.r, bar.b};
            draw_text_on(hdc, x, y, t, n, px(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), kStandardPixels,
                         &clip);
        }
    }
    ReleaseDC(h, hdc);
}

int nc_hittest(HWND h, int x, int y)
{
    Window* w = win(h);
    if (!w || !w->rect.contains(x, y)) return HTNOWHERE;
    if (w->client.contains(x, y)) return HTCLIENT;
    Frame f = frame_of(w->style, w->exstyle);
    // Comes before the sizing edges but begins below the top frame: with a thick frame rows 0 to 3
    // size the window, and rows 4 to 22 are caption.
    if (f.caption && y >= w->rect.t + f.top - f.caption && y < w->client.t && x >= w->client.l && x < w->client.r)
        return (w->style & WS_SYSMENU) && x < w->client.l + f.caption ? HTSYSMENU : HTCAPTION;
    if (w->style & WS_THICKFRAME) {
        // The top edge is measured by f.left, since f.top has the caption in it and would make the
        // whole caption a sizing edge.
        bool left = x < w->client.l, right = x >= w->client.r, top = y < w->rect.t + f.left, bottom = y >= w->client.b;
        // Corners go first, because a point in a corner lies on two edges and the single tests
        // would take it.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // What is left cannot size the window: a thin border or a fixed dialog frame.
    return HTBORDER;
}

}  // namespace plat

using namespace plat;

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return screen_width();
    case SM_CYSCREEN: return screen_height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return screen_width();
    case SM_CYFULLSCREEN: return screen_height() - kCaption;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: return 100;
    // Caption and both frames with no client area: 20 + 2 * 4 = 28.
    case SM_CYMIN: return kCaption + 2 * kFrame;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return kCaption + 2 * kFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 64;
    case SM_PENWINDOWS: return pen_module();
    }
    return 0;
}
