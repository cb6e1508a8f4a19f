// The non-client area (frames and captions), the system colours and the
// system metrics.
#include "platform/internal.h"

namespace plat {

namespace {

constexpr int kBorder = 1;
constexpr int kFrame = 4;
constexpr int kCaption = 20;  // SM_CYCAPTION: the caption bar and the line below it

}  // namespace

// The widest frame that the styles ask for wins. WS_CAPTION is WS_BORDER and WS_DLGFRAME together,
// so the comparisons tell a dialog frame alone from a full caption. A plain caption gives borders
// of 1 and a top of 20; with WS_THICKFRAME they are 4 and 23.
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
        f.caption = kCaption - 1;
        f.top += f.caption;
    }
    return f;
}

void compute_client(Window& w)
{
    Frame f = frame_of(w.style, w.exstyle);
    Rect c{w.rect.l + f.left, w.rect.t + f.top, w.rect.r - f.right, w.rect.b - f.bottom};
    // A window smaller than its frame gets an empty client area, not one turned inside out.
    if (c.r < c.l) c.r = c.l;
    if (c.b < c.t) c.b = c.t;
    w.client = c;
}

// Plain frames for now: the outline, the frame band and the caption bar in
// the system colours.
void nc_paint(HWND h)
{
    Window* w = win(h);
    // Equal rectangles mean there is no frame to paint.
    if (!w || w->rect == w->client || !really_visible(h)) return;
    HDC hdc = GetWindowDC(h);
    if (!hdc) return;
    DC* dc = get<DC>(hdc);
    Frame f = frame_of(w->style, w->exstyle);
    Rect r = w->rect;
    Rect inner = w->client;
    // A child's frame takes its colours from the state of the top-level window it belongs to.
    bool active = toplevel_of(h) == g->active;
    uint32_t outline = to_pixel(GetSysColor(COLOR_WINDOWFRAME));
    uint32_t band = to_pixel(GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    uint32_t bar = to_pixel(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The client area is cut out, so painting the frame leaves its pixels alone.
    Region frame(r);
    frame.subtract(inner);
    for (const Rect& piece : frame.rects()) fill_solid(*dc, piece, band);
    if (f.caption) {
        int b = f.left;
        // With a frame of 4 the bar fills rows 4 to 21, the line is row 22 and the client area
        // begins at 23.
        fill_solid(*dc, {r.l + b, r.t + b, r.r - b, r.t + b + f.caption - 1}, bar);
        fill_solid(*dc, {r.l + b, r.t + b + f.caption - 1, r.r - b, r.t + b + f.caption}, outline);
    }
    // Drawn last, over the outermost pixels of the band; a border of 1 is all outline.
    fill_solid(*dc, {r.l, r.t, r.r, r.t + 1}, outline);
    fill_solid(*dc, {r.l, r.b - 1, r.r, r.b}, outline);
    fill_solid(*dc, {r.l, r.t, r.l + 1, r.b}, outline);
    fill_solid(*dc, {r.r - 1, r.t, r.r, r.b}, outline);
    ReleaseDC(h, hdc);
}

int nc_hittest(HWND h, int x, int y)
{
    Window* w = win(h);
    if (!w || !w->rect.contains(x, y)) return HTNOWHERE;
    if (w->client.contains(x, y)) return HTCLIENT;
    Frame f = frame_of(w->style, w->exstyle);
    // The left end of the caption, as wide as the caption is high, is the system menu's.
    if (f.caption && y >= w->rect.t + f.top - f.caption && y < w->client.t && x >= w->client.l && x < w->client.r)
        return (w->style & WS_SYSMENU) && x < w->client.l + f.caption ? HTSYSMENU : HTCAPTION;
    if (w->style & WS_THICKFRAME) {
        // top is measured with the side's thickness, since f.top includes the caption. Corners are
        // tried before edges, because a point in a corner meets both edge tests.
        bool left = x < w->client.l, right = x >= w->client.r, top = y < w->rect.t + f.left,
             bottom = y >= w->client.b;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // What is left belongs to a frame that cannot be sized.
    return HTBORDER;
}

}  // namespace plat

using namespace plat;

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return g->width;
    case SM_CYSCREEN: return g->height;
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
    case SM_CXFULLSCREEN: return g->width;
    case SM_CYFULLSCREEN: return g->height - kCaption;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return kCaption + 2 * kFrame;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return kCaption + 2 * kFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 64;
    case SM_PENWINDOWS: return g->pen_module;
    }
    // Also the answer for an index the switch does not know.
    return 0;
}
