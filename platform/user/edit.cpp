// USER: the "EDIT" control, a single line of text that keeps no copy of what
// it held, masked for passwords.
#include <cstring>

#include "platform/user/controls.h"

namespace plat {

// ---- Text that leaves nothing behind -------------------------------------------------
void SecretText::reserve(int cap)
{
    // A smaller request changes nothing. cap counts characters; the buffer has one more byte for
    // the terminator.
    if (cap <= cap_) return;
    auto fresh = std::make_unique<char[]>((size_t)cap + 1);
    std::memset(fresh.get(), 0, (size_t)cap + 1);
    if (buf_) std::memcpy(fresh.get(), buf_.get(), (size_t)len_);
    // The old buffer is cleared before the move below frees it, so the outgrown copy of the text
    // does not linger on the heap.
    wipe_all();
    buf_ = std::move(fresh);
    cap_ = cap;
}

// Clears the whole capacity rather than len_ characters, and the loop runs to cap_ inclusive to
// reach the terminator's byte. The volatile pointer keeps the writes from being optimised away.
// The buffer and cap_ stay as they are.
void SecretText::wipe_all()
{
    if (!buf_) return;
    volatile char* p = buf_.get();
    for (int i = 0; i <= cap_; ++i) p[i] = 0;
    len_ = 0;
}

// The old characters are zeroed before the new ones come in, so a shorter text leaves no tail of a
// longer one. s must not point into this buffer, since it is cleared first. With n of 0, insert
// returns at once and the text stays empty.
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
        // The added 16 lets growth start from nothing: 100 characters put into an empty text take
        // cap through 16 and 48 to 112.
        int cap = cap_;
        while (cap < len_ + n) cap = cap * 2 + 16;
        // reserve copies the characters, but its wipe_all sets len_ to 0, so the length is saved
        // here and put back.
        int keep = len_;
        reserve(cap);
        len_ = keep;
    }
    at = std::clamp(at, 0, len_);
    std::memmove(buf_.get() + at + n, buf_.get() + at, (size_t)(len_ - at));
    std::memcpy(buf_.get() + at, s, (size_t)n);
    len_ += n;
    // The move above shifts only the characters, so the terminator is written anew.
    buf_[len_] = 0;
}

// Positions outside the text are cut to it. Closing the gap leaves the last characters in place
// twice, so the n freed places are zeroed: taking 2 at 1 from "abcdef" gives "adefef", then
// "adef". The first of those zeros is also the new terminator.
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

namespace {

constexpr int kMargin = 1;

int edit_pixels(ControlData& c) { return font_pixels(c.font); }

// What the field shows: the text, or one mask character for each.
std::string displayed_text(ControlData& c)
{
    if (c.mask) return std::string((size_t)c.text.size(), c.mask);
    return std::string(c.text.data(), (size_t)c.text.size());
}

// Measures the first upto characters as they are shown. A masked field measures the mask, so
// painting and mouse positions agree with the screen.
int displayed_width(ControlData& c, int upto)
{
    int px = edit_pixels(c);
    if (c.mask) return upto * char_advance(px, (BYTE)c.mask);
    return text_width(px, c.text.data(), upto);
}

// The width the text has between the margins, in pixels.
int text_room(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(0, rc.right - 2 * kMargin);
}

// scroll is the number of pixels hidden on the left, and it moves just enough to show the caret.
// With 100 pixels of room, a caret at 150 sets it to 50; a caret then moved to 20 sets it to 20.
void keep_caret_visible(HWND h, ControlData& c)
{
    if (!(win(h)->style & ES_AUTOHSCROLL)) {
        c.scroll = 0;
        return;
    }
    int x = displayed_width(c, c.caret), avail = text_room(h);
    if (x - c.scroll > avail) c.scroll = x - avail;
    if (x - c.scroll < 0) c.scroll = x;
}

void after_text_change(HWND h, ControlData& c)
{
    c.modified = true;
    keep_caret_visible(h, c);
    InvalidateRect(h, nullptr, TRUE);
    notify_parent(h, EN_UPDATE);
    // The parent may destroy the field while it handles EN_UPDATE, so the handle is checked again.
    // For the same reason a caller must not use c after this method without fetching it anew.
    if (win(h)) notify_parent(h, EN_CHANGE);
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
    // The selection's characters count as free room. With a limit of 10, a length of 9 and 2
    // selected, 3 characters fit; of 5 offered, 3 go in and the beep below sounds.
    int fits = std::clamp(c.limit - (len - (hi - lo)), 0, n);
    std::string add(s, (size_t)fits);
    if (w->style & ES_UPPERCASE) AnsiUpperBuff(add.data(), (UINT)add.size());
    if (w->style & ES_LOWERCASE) AnsiLowerBuff(add.data(), (UINT)add.size());
    if (!(w->style & ES_AUTOHSCROLL)) {
        // Without scrolling the field takes only what it can show.
        int px = edit_pixels(c);
        // The width of what stays once the selection is gone; the new characters are added to it
        // one by one until the next would pass the margin.
        int rest = displayed_width(c, len) - (displayed_width(c, hi) - displayed_width(c, lo));
        int avail = text_room(h);
        int k = 0, width = rest;
        while (k < (int)add.size()) {
            int cw = char_advance(px, (BYTE)(c.mask ? c.mask : add[k]));
            if (width + cw > avail) break;
            width += cw;
            ++k;
        }
        // Shrinking a string does not clear what it cuts off, so the rejected characters are
        // zeroed first.
        volatile char* tail = add.data();
        for (size_t i = (size_t)k; i < add.size(); ++i) tail[i] = 0;
        add.resize((size_t)k);
    }
    bool all = (int)add.size() == n;
    // Only an insertion with no selection can come to nothing here. With a selection, the old text
    // is removed and the result is true even if no new character fits.
    if (hi == lo && add.empty()) return false;
    c.text.erase(lo, hi - lo);
    c.text.insert(lo, add.data(), (int)add.size());
    volatile char* wipe = add.data();
    for (size_t i = 0; i < add.size(); ++i) wipe[i] = 0;
    c.caret = c.anchor = lo + (int)add.size();
    // This comes last among the uses of c, because the notices it sends may destroy the control.
    after_text_change(h, c);
    if (!all) MessageBeep(0);
    return true;
}

int index_at(HWND h, ControlData& c, int x)
{
    int len = c.text.size();
    // Undoes the offset used in painting, giving a position within the whole text.
    int want = x - kMargin + c.scroll;
    for (int i = 0; i < len; ++i) {
        int a = displayed_width(c, i), b = displayed_width(c, i + 1);
        // A click goes to the nearer side of a character. For one spanning 10 to 17 the middle is
        // 14, so 13 lands before it and 14 goes on to the next.
        if (want < (a + b + 1) / 2) return i;
    }
    (void)h;
    return len;
}

// The layers go from back to front: background, whole text, selected part again in highlight
// colours, caret. Selection and caret show only with the focus.
void paint_edit(HWND h, HDC hdc)
{
    ControlData& c = *control_of(h);
    RECT rc;
    GetClientRect(h, &rc);
    fill_sys_colour(hdc, 0, 0, rc.right, rc.bottom, COLOR_WINDOW);
    std::string s = displayed_text(c);
    int px = edit_pixels(c);
    FontMetrics fm = font_metrics(px);
    int y = std::max(0, (rc.bottom - fm.height) / 2);
    int x0 = kMargin - c.scroll;
    bool enabled = IsWindowEnabled(h), focused = user->focus == h;
    int lo = sel_lo(c), hi = sel_hi(c);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOut(hdc, x0, y, s.c_str(), (int)s.size());
    if (focused && hi > lo) {
        int sx = x0 + displayed_width(c, lo), ex = x0 + displayed_width(c, hi);
        fill_sys_colour(hdc, sx, y, ex, y + fm.height, COLOR_HIGHLIGHT);
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(hdc, sx, y, s.c_str() + lo, hi - lo);
    }
    if (focused) {
        // A caret at the very edge, or scrolled out, is held within the client area so that it
        // remains visible.
        int cx = std::clamp(x0 + displayed_width(c, c.caret), 0, std::max(0, rc.right - 1));
        fill_sys_colour(hdc, cx, y, cx + 1, y + fm.height, COLOR_WINDOWTEXT);
    }
    // s is a full copy of the shown text, so it is zeroed before its memory is released.
    volatile char* wipe = s.data();
    for (size_t i = 0; i < s.size(); ++i) wipe[i] = 0;
}

void move_caret(HWND h, ControlData& c, int to, bool extend)
{
    c.caret = std::clamp(to, 0, c.text.size());
    // When extending, the anchor stays put and the selection spans from it to the caret, in either
    // direction.
    if (!extend) c.anchor = c.caret;
    keep_caret_visible(h, c);
    InvalidateRect(h, nullptr, TRUE);
}

void clear_selection(HWND h, ControlData& c)
{
    if (sel_lo(c) != sel_hi(c)) replace_selection(h, c, "", 0);
}

}  // namespace

LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // This message creates the control's data, so it is handled before anything that looks the
    // data up.
    if (msg == WM_NCCREATE) {
        ControlData* c = &attach_control(h, CtlType::Edit);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        if (cs && (cs->style & ES_PASSWORD)) c->mask = '*';
        c->text.reserve(64);
        // lpszName may carry a resource number instead of a pointer, which must not be read as a
        // string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) c->text.assign(cs->lpszName, lstrlen(cs->lpszName));
        c->caret = c->anchor = c->text.size();
        // The text stays here, never in the window's own title.
        return TRUE;
    }
    LRESULT r;
    if (answer_shared_message(h, msg, wp, lp, &r)) return r;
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
        after_text_change(h, *c);
        // after_text_change marks the text as modified, but text set by the program does not count
        // as an edit. The control is looked up again because the notices may have destroyed it.
        if (ControlData* again = control_of(h)) again->modified = false;
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0) return 0;
        // wp counts the terminator: with 10 characters and wp of 5, 4 are copied and 4 is
        // returned.
        int n = std::min<int>(c->text.size(), (int)wp - 1);
        std::memcpy(buf, c->text.data(), (size_t)n);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return c->text.size();
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        notify_parent(h, EN_SETFOCUS);
        if (HWND d = dialog_of_control(h)) dialog_focus_changed(d);
        return 0;
    case WM_KILLFOCUS:
        c->mouse_select = false;
        if (user->capture == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        notify_parent(h, EN_KILLFOCUS);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            SetCursor(LoadCursor(0, IDC_IBEAM));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        if (user->focus != h) SetFocus(h);
        // SetFocus sends messages whose handlers may destroy this control, so c is fetched again.
        if (!(c = control_of(h))) return 0;
        move_caret(h, *c, index_at(h, *c, (int16_t)LOWORD(lp)), (wp & MK_SHIFT) != 0);
        c->mouse_select = true;
        SetCapture(h);
        return 0;
    case WM_MOUSEMOVE:
        // With the capture held, the mouse may be left of the window; the signed cast keeps such a
        // position negative, which gives index 0 in an unscrolled field.
        if (c->mouse_select) move_caret(h, *c, index_at(h, *c, (int16_t)LOWORD(lp)), true);
        return 0;
    case WM_LBUTTONUP:
        if (c->mouse_select) {
            c->mouse_select = false;
            if (user->capture == h) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        c->anchor = 0;
        move_caret(h, *c, c->text.size(), true);
        return 0;
    case WM_KEYDOWN:
        switch (wp) {
        case VK_LEFT:
            // Without Shift, an arrow key first collapses a selection to the end it points at
            // instead of moving by one.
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
                // Selecting the next character lets the ordinary removal path do the erasing,
                // redrawing and notices. Backspace does the same with the character before.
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
        // Ctrl+X, Ctrl+C and Ctrl+V arrive as these control characters; the other control
        // characters are dropped below.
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
        // A negative start drops the selection and leaves the caret where it is.
        if (s < 0) {
            c->anchor = c->caret;
        } else {
            // A negative or too large end means the end of the text, so 0 and -1 select
            // everything.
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

}  // namespace plat
