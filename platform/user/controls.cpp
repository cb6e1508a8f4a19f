// USER: the standard controls "BUTTON", "STATIC" and "EDIT", drawn in the
// classic grey look.
#include <cstring>

#include "platform/user/ui.h"

namespace plat {

// ---- Data kept with the dialog manager's windows -------------------------------------
WinExt* ext_of(HWND h)
{
    Window* w = win(h);
    return w && w->ext ? static_cast<WinExt*>(w->ext.get()) : nullptr;
}

WinExt& ensure_ext(HWND h)
{
    Window* w = win(h);
    if (!w->ext) w->ext = std::make_shared<WinExt>();
    return *static_cast<WinExt*>(w->ext.get());
}

ControlData* control_of(HWND h)
{
    WinExt* e = ext_of(h);
    return e ? e->control.get() : nullptr;
}

DialogData* dialog_of(HWND h)
{
    WinExt* e = ext_of(h);
    return e ? e->dialog.get() : nullptr;
}

// ---- Text that leaves nothing behind -------------------------------------------------
void SecretText::reserve(int cap)
{
    if (cap <= cap_) return;
    auto fresh = std::make_unique<char[]>((size_t)cap + 1);
    std::memset(fresh.get(), 0, (size_t)cap + 1);
    if (buf_) std::memcpy(fresh.get(), buf_.get(), (size_t)len_);
    wipe_all();
    buf_ = std::move(fresh);
    cap_ = cap;
}

void SecretText::wipe_all()
{
    if (!buf_) return;
    volatile char* p = buf_.get();
    for (int i = 0; i <= cap_; ++i) p[i] = 0;
    len_ = 0;
}

void SecretText::assign(const char* s, int n)
{
    int keep = len_;
    len_ = 0;
    volatile char* p = buf_.get();
    for (int i = 0; i < keep; ++i) p[i] = 0;
    insert(0, s, n);
}

void SecretText::insert(int at, const char* s, int n)
{
    if (n <= 0) return;
    if (len_ + n > cap_) {
        int cap = cap_;
        while (cap < len_ + n) cap = cap * 2 + 16;
        int keep = len_;
        reserve(cap);
        len_ = keep;
    }
    at = std::clamp(at, 0, len_);
    std::memmove(buf_.get() + at + n, buf_.get() + at, (size_t)(len_ - at));
    std::memcpy(buf_.get() + at, s, (size_t)n);
    len_ += n;
    buf_[len_] = 0;
}

void SecretText::erase(int at, int n)
{
    at = std::clamp(at, 0, len_);
    n = std::clamp(n, 0, len_ - at);
    if (!n) return;
    std::memmove(buf_.get() + at, buf_.get() + at + n, (size_t)(len_ - at - n));
    volatile char* p = buf_.get();
    for (int i = len_ - n; i < len_; ++i) p[i] = 0;
    len_ -= n;
}

bool lets_pointer_through(HWND h)
{
    ControlData* c = control_of(h);
    if (!c) return false;
    return c->type == CtlType::Static || (c->type == CtlType::Button && (win(h)->style & 0x0F) == BS_GROUPBOX);
}

// ---- Labels -----------------------------------------------------------------------------
BYTE mnemonic_of(const char* text)
{
    if (!text) return 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        if (!p[1]) return 0;
        char c[2] = {p[1], 0};
        AnsiUpper(c);
        return (BYTE)c[0];
    }
    return 0;
}

int draw_label(HDC hdc, const char* text, RECT* rc, UINT fmt) { return DrawText(hdc, text, -1, rc, fmt); }

namespace {

// ---- Drawing helpers ----------------------------------------------------------------------
void fill(HDC hdc, int l, int t, int r, int b, int colour)
{
    RECT rc;
    SetRect(&rc, l, t, r, b);
    FillRect(hdc, &rc, (HBRUSH)(colour + 1));
}

// A one-pixel outline: top and left in one colour, bottom and right in another.
void bevel(HDC hdc, int l, int t, int r, int b, int top_left, int bottom_right)
{
    fill(hdc, l, t, r - 1, t + 1, top_left);
    fill(hdc, l, t, l + 1, b - 1, top_left);
    fill(hdc, l, b - 1, r, b, bottom_right);
    fill(hdc, r - 1, t, r, b, bottom_right);
}

void dotted_rect(HDC hdc, int l, int t, int r, int b)
{
    COLORREF c = GetSysColor(COLOR_BTNTEXT);
    for (int x = l; x < r; x += 2) SetPixel(hdc, x, t, c), SetPixel(hdc, x, b - 1, c);
    for (int y = t; y < b; y += 2) SetPixel(hdc, l, y, c), SetPixel(hdc, r - 1, y, c);
}

void notify(HWND h, WORD code)
{
    Window* w = win(h);
    if (!w || !is_child(*w)) return;
    send(w->parent, WM_COMMAND, w->id, MAKELONG(h, code));
}

int type_of(HWND h)
{
    Window* w = win(h);
    return w ? (int)(w->style & 0x0F) : 0;
}

HDC begin(HWND h, PAINTSTRUCT& ps, HGDIOBJ* old_font)
{
    HDC hdc = BeginPaint(h, &ps);
    ControlData* c = control_of(h);
    *old_font = (hdc && c && c->font) ? SelectObject(hdc, c->font) : 0;
    if (hdc) SetBkMode(hdc, TRANSPARENT);
    return hdc;
}

void end(HWND h, PAINTSTRUCT& ps, HGDIOBJ old_font)
{
    if (old_font) SelectObject(ps.hdc, old_font);
    EndPaint(h, &ps);
}

// WM_PAINT of a control that draws itself whole with `paint`.
LRESULT paint_with(HWND h, void (*paint)(HWND, HDC))
{
    PAINTSTRUCT ps;
    HGDIOBJ old;
    if (HDC hdc = begin(h, ps, &old)) {
        paint(h, hdc);
        end(h, ps, old);
    }
    return 0;
}

// What every control answers alike, and everything that comes before its
// data exists. True when the message has been dealt with; *r is the answer.
bool common(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r)
{
    ControlData* c = control_of(h);
    *r = 0;
    if (!c) {
        *r = DefWindowProc(h, msg, wp, lp);
        return true;
    }
    switch (msg) {
    case WM_SETFONT:
        c->font = wp;
        if (lp) InvalidateRect(h, nullptr, TRUE);
        return true;
    case WM_GETFONT: *r = c->font; return true;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return true;
    }
    return false;
}

// ---- Buttons ----------------------------------------------------------------------------------
void paint_button(HWND h, HDC hdc)
{
    Window* w = win(h);
    ControlData* c = control_of(h);
    RECT rc;
    GetClientRect(h, &rc);
    const int type = type_of(h);
    const bool enabled = IsWindowEnabled(h);
    const bool focused = g->focus == h;
    const char* text = w->text.c_str();
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    FontMetrics fm = font_metrics(font_pixels(c->font));

    if (type == BS_GROUPBOX) {
        int mid = fm.height / 2;
        bevel(hdc, 0, mid, rc.right - 1, rc.bottom - 1, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        bevel(hdc, 1, mid + 1, rc.right, rc.bottom, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT);
        if (*text) {
            RECT tr;
            SetRect(&tr, 0, 0, rc.right, fm.height);
            DrawText(hdc, text, -1, &tr, DT_CALCRECT | DT_SINGLELINE);
            OffsetRect(&tr, 8, 0);
            fill(hdc, tr.left - 2, 0, tr.right + 2, tr.bottom, COLOR_BTNFACE);
            DrawText(hdc, text, -1, &tr, DT_SINGLELINE | DT_NOCLIP);
        }
        return;
    }

    fill(hdc, 0, 0, rc.right, rc.bottom, COLOR_BTNFACE);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type > BS_AUTORADIOBUTTON) {
        RECT r = rc;
        if (type == BS_DEFPUSHBUTTON) {
            bevel(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
            InflateRect(&r, -1, -1);
        }
        if (c->pushed) {
            bevel(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        } else {
            bevel(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNHIGHLIGHT, COLOR_WINDOWFRAME);
            bevel(hdc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, COLOR_BTNFACE, COLOR_BTNSHADOW);
        }
        RECT tr = r;
        if (c->pushed) OffsetRect(&tr, 1, 1);
        DrawText(hdc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused) dotted_rect(hdc, r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
        return;
    }

    // Check boxes and radio buttons: the box, then the text beside it.
    const int box = 13;
    int top = (rc.bottom - box) / 2;
    bool left_text = (w->style & BS_LEFTTEXT) != 0;
    int bl = left_text ? rc.right - box : 0;
    fill(hdc, bl + 2, top + 2, bl + box - 2, top + box - 2, c->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
    bevel(hdc, bl, top, bl + box, top + box, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    bevel(hdc, bl + 1, top + 1, bl + box - 1, top + box - 1, COLOR_WINDOWFRAME, COLOR_BTNFACE);
    int mark = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
    if (c->check == 1 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)) {
        fill(hdc, bl + 4, top + 4, bl + box - 4, top + box - 4, mark);
    } else if (c->check == 1) {
        // A tick: down from the left, then up to the right.
        for (int i = 0; i < 7; ++i) {
            int x = bl + 3 + i;
            int y = i < 3 ? top + 5 + i : top + 7 - (i - 2);
            fill(hdc, x, y, x + 1, y + 3, mark);
        }
    } else if (c->check == 2) {
        fill(hdc, bl + 3, top + 3, bl + box - 3, top + box - 3, COLOR_BTNSHADOW);
    }
    RECT tr;
    SetRect(&tr, left_text ? 0 : box + 4, 0, left_text ? rc.right - box - 4 : rc.right, rc.bottom);
    RECT calc = tr;
    DrawText(hdc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    DrawText(hdc, text, -1, &tr, DT_VCENTER | DT_SINGLELINE);
    if (focused && *text) {
        int th = calc.bottom - calc.top, ty = (rc.bottom - th) / 2;
        dotted_rect(hdc, tr.left - 1, std::max(0, ty - 1), std::min<int>(rc.right, calc.right + 2),
                    std::min<int>(rc.bottom, ty + th + 1));
    }
}

void click(HWND h)
{
    ControlData* c = control_of(h);
    Window* w = win(h);
    if (!c || !w) return;
    switch (type_of(h)) {
    case BS_GROUPBOX: return;
    case BS_AUTOCHECKBOX: c->check = c->check ? 0 : 1; break;
    case BS_AUTO3STATE: c->check = (c->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        if (Window* p = win(w->parent)) {
            // The other buttons of its group let go.
            auto& kids = p->children;
            auto at = std::find(kids.begin(), kids.end(), h);
            auto first = at, last = at;
            while (first != kids.begin() && !(win(*first)->style & WS_GROUP)) --first;
            while (last + 1 != kids.end() && !(win(*(last + 1))->style & WS_GROUP)) ++last;
            for (auto it = first; it <= last; ++it)
                if (*it != h && type_of(*it) == BS_AUTORADIOBUTTON)
                    if (ControlData* sc = control_of(*it); sc && sc->check) {
                        sc->check = 0;
                        InvalidateRect(*it, nullptr, TRUE);
                    }
        }
        c->check = 1;
        break;
    }
    InvalidateRect(h, nullptr, TRUE);
    notify(h, BN_CLICKED);
}

LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        ensure_ext(h).control = std::make_unique<ControlData>();
        control_of(h)->type = CtlType::Button;
        return DefWindowProc(h, msg, wp, lp);
    }
    LRESULT r;
    if (common(h, msg, wp, lp, &r)) return r;
    ControlData* c = control_of(h);
    const int type = type_of(h);
    switch (msg) {
    case WM_GETDLGCODE:
        switch (type) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        }
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_with(h, paint_button);
    case WM_SETTEXT: {
        LRESULT res = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return res;
    }
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        if (HWND d = dialog_of_control(h)) dialog_focus_changed(d);
        return 0;
    case WM_KILLFOCUS:
        if (c->pushed || c->space_down) {
            c->pushed = c->space_down = false;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return 0;
        if (g->focus != h) SetFocus(h);
        if (!win(h)) return 0;
        SetCapture(h);
        c->tracking = true;
        c->pushed = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (c->tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            POINT pt{(int16_t)LOWORD(lp), (int16_t)HIWORD(lp)};
            bool in = PtInRect(&rc, pt);
            if (in != c->pushed) {
                c->pushed = in;
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (c->tracking) {
            c->tracking = false;
            if (g->capture == h) ReleaseCapture();
            bool was = c->pushed;
            c->pushed = false;
            InvalidateRect(h, nullptr, TRUE);
            if (was) click(h);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && type != BS_GROUPBOX) {
            if (!c->space_down) {
                c->space_down = c->pushed = true;
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wp == VK_SPACE && c->space_down) {
            c->space_down = c->pushed = false;
            InvalidateRect(h, nullptr, TRUE);
            click(h);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wp == ' ') return 0;
        break;
    case BM_GETCHECK: return c->check;
    case BM_SETCHECK: {
        int v = (type == BS_3STATE || type == BS_AUTO3STATE) ? std::min<int>(wp, 2) : (wp ? 1 : 0);
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX) return 0;
        if (v != c->check) {
            c->check = v;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    case BM_GETSTATE: return c->check | (c->pushed ? 4 : 0) | (g->focus == h ? 8 : 0);
    case BM_SETSTATE:
        if ((wp != 0) != c->pushed) {
            c->pushed = wp != 0;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_SETSTYLE: {
        Window* w = win(h);
        w->style = (w->style & 0xFFFF0000u) | wp;
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case kBmClick:
        if (IsWindowEnabled(h)) click(h);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ---- Statics ------------------------------------------------------------------------------------
LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        ensure_ext(h).control = std::make_unique<ControlData>();
        ControlData* c = control_of(h);
        c->type = CtlType::Static;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        if (cs && (cs->style & 0x0F) == SS_ICON) {
            c->size_to_icon = cs->cx == 0 && cs->cy == 0;
            if (cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || *cs->lpszName))
                c->icon = LoadIcon(cs->hInstance, cs->lpszName);
            return TRUE;
        }
        return DefWindowProc(h, msg, wp, lp);
    }
    LRESULT r;
    if (common(h, msg, wp, lp, &r)) return r;
    ControlData* c = control_of(h);
    Window* w = win(h);
    const bool icon = (w->style & 0x0F) == SS_ICON;
    switch (msg) {
    case WM_CREATE:
        if (icon && c->icon && c->size_to_icon) SendMessage(h, STM_SETICON, c->icon, 0);
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HGDIOBJ old;
        HDC hdc = begin(h, ps, &old);
        if (!hdc) return 0;
        RECT rc;
        GetClientRect(h, &rc);
        if (icon) {
            // Only the icon's own square: the template may have made the
            // control larger than what it shows, over its neighbours.
            if (Icon* ic = get<Icon>(c->icon)) {
                fill(hdc, 0, 0, std::min<int>(ic->width, rc.right), std::min<int>(ic->height, rc.bottom),
                     COLOR_BTNFACE);
                DrawIcon(hdc, 0, 0, c->icon);
            }
        } else {
            fill(hdc, 0, 0, rc.right, rc.bottom, COLOR_BTNFACE);
            SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            UINT fmt = DT_EXPANDTABS;
            switch (w->style & 0x0F) {
            case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
            case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
            case SS_SIMPLE: fmt |= DT_SINGLELINE; break;
            case SS_LEFTNOWORDWRAP: break;
            default: fmt |= DT_WORDBREAK; break;
            }
            if (w->style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
            DrawText(hdc, w->text.c_str(), -1, &rc, fmt);
        }
        end(h, ps, old);
        return 0;
    }
    case WM_SETTEXT: {
        LRESULT res = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return res;
    }
    case STM_GETICON: return c->icon;
    case STM_SETICON: {
        HICON old = c->icon;
        c->icon = get<Icon>(wp) ? wp : 0;
        Icon* ic = get<Icon>(c->icon);
        if (ic && c->size_to_icon) {
            Window* p = win(w->parent);
            int x = w->rect.l - (p ? p->client.l : 0), y = w->rect.t - (p ? p->client.t : 0);
            MoveWindow(h, x, y, ic->width, ic->height, TRUE);
        }
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ---- Edit fields ------------------------------------------------------------------------------------
constexpr int kMargin = 1;

int edit_pixels(ControlData& c) { return font_pixels(c.font); }

// What the field shows: the text, or one mask character for each.
std::string shown(ControlData& c)
{
    if (c.mask) return std::string((size_t)c.text.size(), c.mask);
    return std::string(c.text.data(), (size_t)c.text.size());
}

int shown_width(ControlData& c, int upto)
{
    int px = edit_pixels(c);
    if (c.mask) return upto * char_advance(px, (BYTE)c.mask);
    return text_width(px, c.text.data(), upto);
}

int room(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(0, rc.right - 2 * kMargin);
}

void keep_caret_visible(HWND h, ControlData& c)
{
    if (!(win(h)->style & ES_AUTOHSCROLL)) {
        c.scroll = 0;
        return;
    }
    int x = shown_width(c, c.caret), avail = room(h);
    if (x - c.scroll > avail) c.scroll = x - avail;
    if (x - c.scroll < 0) c.scroll = x;
}

void changed(HWND h, ControlData& c)
{
    c.modified = true;
    keep_caret_visible(h, c);
    InvalidateRect(h, nullptr, TRUE);
    notify(h, EN_UPDATE);
    if (win(h)) notify(h, EN_CHANGE);
}

int sel_lo(const ControlData& c) { return std::min(c.anchor, c.caret); }
int sel_hi(const ControlData& c) { return std::max(c.anchor, c.caret); }

// Puts text in the place of the selection; false when nothing of it fits.
bool replace_selection(HWND h, ControlData& c, const char* s, int n)
{
    Window* w = win(h);
    if (w->style & ES_READONLY) return false;
    int lo = sel_lo(c), hi = sel_hi(c);
    int len = c.text.size();
    int fits = std::clamp(c.limit - (len - (hi - lo)), 0, n);
    std::string add(s, (size_t)fits);
    if (w->style & ES_UPPERCASE) AnsiUpperBuff(add.data(), (UINT)add.size());
    if (w->style & ES_LOWERCASE) AnsiLowerBuff(add.data(), (UINT)add.size());
    if (!(w->style & ES_AUTOHSCROLL)) {
        // Without scrolling the field takes only what it can show.
        int px = edit_pixels(c);
        int rest = shown_width(c, len) - (shown_width(c, hi) - shown_width(c, lo));
        int avail = room(h);
        int k = 0, width = rest;
        while (k < (int)add.size()) {
            int cw = char_advance(px, (BYTE)(c.mask ? c.mask : add[k]));
            if (width + cw > avail) break;
            width += cw;
            ++k;
        }
        volatile char* tail = add.data();
        for (size_t i = (size_t)k; i < add.size(); ++i) tail[i] = 0;
        add.resize((size_t)k);
    }
    bool all = (int)add.size() == n;
    if (hi == lo && add.empty()) return false;
    c.text.erase(lo, hi - lo);
    c.text.insert(lo, add.data(), (int)add.size());
    volatile char* wipe = add.data();
    for (size_t i = 0; i < add.size(); ++i) wipe[i] = 0;
    c.caret = c.anchor = lo + (int)add.size();
    changed(h, c);
    if (!all) MessageBeep(0);
    return true;
}

int index_at(HWND h, ControlData& c, int x)
{
    int len = c.text.size();
    int want = x - kMargin + c.scroll;
    for (int i = 0; i < len; ++i) {
        int a = shown_width(c, i), b = shown_width(c, i + 1);
        if (want < (a + b + 1) / 2) return i;
    }
    (void)h;
    return len;
}

void paint_edit(HWND h, HDC hdc)
{
    ControlData& c = *control_of(h);
    RECT rc;
    GetClientRect(h, &rc);
    fill(hdc, 0, 0, rc.right, rc.bottom, COLOR_WINDOW);
    std::string s = shown(c);
    int px = edit_pixels(c);
    FontMetrics fm = font_metrics(px);
    int y = std::max(0, (rc.bottom - fm.height) / 2);
    int x0 = kMargin - c.scroll;
    bool enabled = IsWindowEnabled(h), focused = g->focus == h;
    int lo = sel_lo(c), hi = sel_hi(c);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOut(hdc, x0, y, s.c_str(), (int)s.size());
    if (focused && hi > lo) {
        int sx = x0 + shown_width(c, lo), ex = x0 + shown_width(c, hi);
        fill(hdc, sx, y, ex, y + fm.height, COLOR_HIGHLIGHT);
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(hdc, sx, y, s.c_str() + lo, hi - lo);
    }
    if (focused) {
        int cx = std::clamp(x0 + shown_width(c, c.caret), 0, std::max(0, rc.right - 1));
        fill(hdc, cx, y, cx + 1, y + fm.height, COLOR_WINDOWTEXT);
    }
    volatile char* wipe = s.data();
    for (size_t i = 0; i < s.size(); ++i) wipe[i] = 0;
}

void move_caret(HWND h, ControlData& c, int to, bool extend)
{
    c.caret = std::clamp(to, 0, c.text.size());
    if (!extend) c.anchor = c.caret;
    keep_caret_visible(h, c);
    InvalidateRect(h, nullptr, TRUE);
}

void clear_selection(HWND h, ControlData& c)
{
    if (sel_lo(c) != sel_hi(c)) replace_selection(h, c, "", 0);
}

LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        ensure_ext(h).control = std::make_unique<ControlData>();
        ControlData* c = control_of(h);
        c->type = CtlType::Edit;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        if (cs && (cs->style & ES_PASSWORD)) c->mask = '*';
        c->text.reserve(64);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) c->text.assign(cs->lpszName, lstrlen(cs->lpszName));
        c->caret = c->anchor = c->text.size();
        // The text stays here, never in the window's own title.
        return TRUE;
    }
    LRESULT r;
    if (common(h, msg, wp, lp, &r)) return r;
    ControlData* c = control_of(h);
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_with(h, paint_edit);
    case WM_SETTEXT: {
        const char* s = lp ? reinterpret_cast<const char*>(lp) : "";
        c->text.assign(s, lstrlen(s));
        c->caret = c->anchor = c->text.size();
        c->scroll = 0;
        keep_caret_visible(h, *c);
        changed(h, *c);
        if (ControlData* again = control_of(h)) again->modified = false;
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0) return 0;
        int n = std::min<int>(c->text.size(), (int)wp - 1);
        std::memcpy(buf, c->text.data(), (size_t)n);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return c->text.size();
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        notify(h, EN_SETFOCUS);
        if (HWND d = dialog_of_control(h)) dialog_focus_changed(d);
        return 0;
    case WM_KILLFOCUS:
        c->mouse_select = false;
        if (g->capture == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        notify(h, EN_KILLFOCUS);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            SetCursor(LoadCursor(0, IDC_IBEAM));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        if (g->focus != h) SetFocus(h);
        if (!(c = control_of(h))) return 0;
        move_caret(h, *c, index_at(h, *c, (int16_t)LOWORD(lp)), (wp & MK_SHIFT) != 0);
        c->mouse_select = true;
        SetCapture(h);
        return 0;
    case WM_MOUSEMOVE:
        if (c->mouse_select) move_caret(h, *c, index_at(h, *c, (int16_t)LOWORD(lp)), true);
        return 0;
    case WM_LBUTTONUP:
        if (c->mouse_select) {
            c->mouse_select = false;
            if (g->capture == h) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        c->anchor = 0;
        move_caret(h, *c, c->text.size(), true);
        return 0;
    case WM_KEYDOWN:
        switch (wp) {
        case VK_LEFT:
            if (!shift && sel_lo(*c) != sel_hi(*c))
                move_caret(h, *c, sel_lo(*c), false);
            else
                move_caret(h, *c, c->caret - 1, shift);
            return 0;
        case VK_RIGHT:
            if (!shift && sel_lo(*c) != sel_hi(*c))
                move_caret(h, *c, sel_hi(*c), false);
            else
                move_caret(h, *c, c->caret + 1, shift);
            return 0;
        case VK_HOME: move_caret(h, *c, 0, shift); return 0;
        case VK_END: move_caret(h, *c, c->text.size(), shift); return 0;
        case VK_DELETE:
            if (shift) {
                SendMessage(h, WM_CUT, 0, 0);
            } else if (sel_lo(*c) != sel_hi(*c)) {
                clear_selection(h, *c);
            } else if (c->caret < c->text.size()) {
                c->anchor = c->caret + 1;
                clear_selection(h, *c);
            }
            return 0;
        case VK_INSERT:
            if (ctrl)
                SendMessage(h, WM_COPY, 0, 0);
            else if (shift)
                SendMessage(h, WM_PASTE, 0, 0);
            return 0;
        }
        break;
    case WM_CHAR: {
        BYTE ch = (BYTE)wp;
        if (ch == '\b') {
            if (sel_lo(*c) != sel_hi(*c)) {
                clear_selection(h, *c);
            } else if (c->caret > 0) {
                c->anchor = c->caret - 1;
                clear_selection(h, *c);
            }
            return 0;
        }
        if (ch == 0x18) return SendMessage(h, WM_CUT, 0, 0);
        if (ch == 0x03) return SendMessage(h, WM_COPY, 0, 0);
        if (ch == 0x16) return SendMessage(h, WM_PASTE, 0, 0);
        if (ch < 0x20 || ch == 0x7F) return 0;
        char s[1] = {(char)ch};
        if (!replace_selection(h, *c, s, 1)) MessageBeep(0);
        return 0;
    }
    case WM_CUT:
        // A password is never handed out; without a clipboard a cut of
        // anything else only takes the text away.
        if (!c->mask) clear_selection(h, *c);
        return 0;
    case WM_COPY:
    case WM_PASTE: return 0;
    case WM_CLEAR: clear_selection(h, *c); return 0;
    case EM_GETSEL: return MAKELONG(sel_lo(*c), sel_hi(*c));
    case EM_SETSEL: {
        int len = c->text.size();
        int s = (int16_t)LOWORD(lp), e = (int16_t)HIWORD(lp);
        if (s < 0) {
            c->anchor = c->caret;
        } else {
            if (e < 0 || e > len) e = len;
            c->anchor = std::clamp(s, 0, len);
            c->caret = e;
        }
        keep_caret_visible(h, *c);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL: {
        const char* s = lp ? reinterpret_cast<const char*>(lp) : "";
        replace_selection(h, *c, s, lstrlen(s));
        return 0;
    }
    case EM_LIMITTEXT:
        c->limit = wp ? (int)wp : 65535;
        c->text.reserve(std::min(c->limit, 4096));
        return 0;
    case EM_GETMODIFY: return c->modified;
    case EM_SETMODIFY: c->modified = wp != 0; return 0;
    case EM_SETPASSWORDCHAR:
        c->mask = (char)wp;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

void register_one(const char* name, WNDPROC proc, HCURSOR cursor, HBRUSH background, UINT style)
{
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    if (!RegisterClass(&wc)) return;
    for (auto& cls : g->classes)
        if (cls->name == name && cls->wc.hInstance == 0) cls->system = true;
}

}  // namespace

void register_control_classes()
{
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    register_one("BUTTON", button_proc, arrow, 0, CS_DBLCLKS);
    register_one("STATIC", static_proc, arrow, 0, 0);
    register_one("EDIT", edit_proc, LoadCursor(0, IDC_IBEAM), (HBRUSH)(COLOR_WINDOW + 1), CS_DBLCLKS);
}

void register_system_class(const char* name, WNDPROC proc, HBRUSH background, UINT style)
{
    register_one(name, proc, LoadCursor(0, IDC_ARROW), background, style);
}

}  // namespace plat
