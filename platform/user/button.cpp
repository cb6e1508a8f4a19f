// USER: the "BUTTON" control: push buttons, check boxes, radio buttons and
// group boxes.
#include "platform/user/controls.h"

namespace plat {

namespace {

// A one-pixel outline: top and left in one colour, bottom and right in another.
void bevel(HDC hdc, int l, int t, int r, int b, int top_left, int bottom_right)
{
    // Right and bottom are exclusive. The first two lines stop a pixel short, so the top right and
    // bottom left corners take the bottom_right colour.
    fill_sys_colour(hdc, l, t, r - 1, t + 1, top_left);
    fill_sys_colour(hdc, l, t, l + 1, b - 1, top_left);
    fill_sys_colour(hdc, l, b - 1, r, b, bottom_right);
    fill_sys_colour(hdc, r - 1, t, r, b, bottom_right);
}

void dotted_rect(HDC hdc, int l, int t, int r, int b)
{
    COLORREF c = GetSysColor(COLOR_BTNTEXT);
    // Every second pixel is set, on all four sides; r and b are exclusive here too.
    for (int x = l; x < r; x += 2) SetPixel(hdc, x, t, c), SetPixel(hdc, x, b - 1, c);
    for (int y = t; y < b; y += 2) SetPixel(hdc, l, y, c), SetPixel(hdc, r - 1, y, c);
}

int button_type(HWND h)
{
    Window* w = win(h);
    // The kind of button is the low four bits of the style. A handle without a window gives 0, the
    // same as BS_PUSHBUTTON.
    return w ? (int)(w->style & 0x0F) : 0;
}

void paint_button(HWND h, HDC hdc)
{
    Window* w = win(h);
    ControlData* c = control_of(h);
    RECT rc;
    GetClientRect(h, &rc);
    const int type = button_type(h);
    const bool enabled = IsWindowEnabled(h);
    const bool focused = user->focus == h;
    const char* text = w->text.c_str();
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    FontMetrics fm = font_metrics(font_pixels(c->font));

    if (type == BS_GROUPBOX) {
        // The frame's top edge runs through the middle of the caption's line. Two outlines, one
        // pixel apart, make it look engraved.
        int mid = fm.height / 2;
        bevel(hdc, 0, mid, rc.right - 1, rc.bottom - 1, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        bevel(hdc, 1, mid + 1, rc.right, rc.bottom, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT);
        if (*text) {
            RECT tr;
            SetRect(&tr, 0, 0, rc.right, fm.height);
            // Measures the caption, so that only the stretch of frame behind it, with two pixels
            // either side, is wiped before the text is drawn.
            DrawText(hdc, text, -1, &tr, DT_CALCRECT | DT_SINGLELINE);
            OffsetRect(&tr, 8, 0);
            fill_sys_colour(hdc, tr.left - 2, 0, tr.right + 2, tr.bottom, COLOR_BTNFACE);
            DrawText(hdc, text, -1, &tr, DT_SINGLELINE | DT_NOCLIP);
        }
        return;
    }

    fill_sys_colour(hdc, 0, 0, rc.right, rc.bottom, COLOR_BTNFACE);
    // Style values above BS_AUTORADIOBUTTON have no look of their own and are drawn as push
    // buttons.
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type > BS_AUTORADIOBUTTON) {
        RECT r = rc;
        if (type == BS_DEFPUSHBUTTON) {
            bevel(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
            // The default button's extra frame takes one pixel on each side, so everything after
            // it is laid out in the smaller r.
            InflateRect(&r, -1, -1);
        }
        if (c->pushed) {
            bevel(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        } else {
            bevel(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNHIGHLIGHT, COLOR_WINDOWFRAME);
            bevel(hdc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, COLOR_BTNFACE, COLOR_BTNSHADOW);
        }
        RECT tr = r;
        // The text moves with the face, one pixel right and down, while the button is held.
        if (c->pushed) OffsetRect(&tr, 1, 1);
        DrawText(hdc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused) dotted_rect(hdc, r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
        return;
    }

    // Check boxes and radio buttons: the box, then the text beside it.
    const int box = 13;
    // Centres the box in the height: a control 21 pixels high puts it at 4.
    int top = (rc.bottom - box) / 2;
    bool left_text = (w->style & BS_LEFTTEXT) != 0;
    int bl = left_text ? rc.right - box : 0;
    fill_sys_colour(hdc, bl + 2, top + 2, bl + box - 2, top + box - 2,
                    c->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
    bevel(hdc, bl, top, bl + box, top + box, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    bevel(hdc, bl + 1, top + 1, bl + box - 1, top + box - 1, COLOR_WINDOWFRAME, COLOR_BTNFACE);
    int mark = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
    if (c->check == 1 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)) {
        // Radio buttons are marked with a filled square, 5 pixels wide in the box of 13.
        fill_sys_colour(hdc, bl + 4, top + 4, bl + box - 4, top + box - 4, mark);
    } else if (c->check == 1) {
        // A tick: down from the left, then up to the right.
        for (int i = 0; i < 7; ++i) {
            int x = bl + 3 + i;
            // y runs top + 5, 6, 7 for the first three columns and then 6, 5, 4, 3; each column is
            // three pixels high.
            int y = i < 3 ? top + 5 + i : top + 7 - (i - 2);
            fill_sys_colour(hdc, x, y, x + 1, y + 3, mark);
        }
    } else if (c->check == 2) {
        // The third state of a three-state box: a grey block in place of the tick.
        fill_sys_colour(hdc, bl + 3, top + 3, bl + box - 3, top + box - 3, COLOR_BTNSHADOW);
    }
    RECT tr;
    SetRect(&tr, left_text ? 0 : box + 4, 0, left_text ? rc.right - box - 4 : rc.right, rc.bottom);
    // DT_CALCRECT overwrites the rectangle with the text's size, so a copy is measured; tr must
    // keep the full height for DT_VCENTER.
    RECT calc = tr;
    DrawText(hdc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    DrawText(hdc, text, -1, &tr, DT_VCENTER | DT_SINGLELINE);
    if (focused && *text) {
        // The focus outline follows the measured text, centred as the text is: 16 high in a
        // control of 20 gives ty = 2 and an outline from 1 to 19. The limits keep it inside the
        // control when the text is larger.
        int th = calc.bottom - calc.top, ty = (rc.bottom - th) / 2;
        dotted_rect(hdc, tr.left - 1, std::max(0, ty - 1), std::min<int>(rc.right, calc.right + 2),
                    std::min<int>(rc.bottom, ty + th + 1));
    }
}

// Carries out a completed click, whether from mouse, space bar or kBmClick. Only the automatic
// kinds change their own check; for the others the parent is merely notified and has to send
// BM_SETCHECK itself.
void click(HWND h)
{
    ControlData* c = control_of(h);
    Window* w = win(h);
    if (!c || !w) return;
    switch (button_type(h)) {
    case BS_GROUPBOX: return;
    case BS_AUTOCHECKBOX: c->check = c->check ? 0 : 1; break;
    // Goes round 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: c->check = (c->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        if (Window* p = win(w->parent)) {
            // The other buttons of its group let go.
            auto& kids = p->children;
            // A group runs from a child with WS_GROUP up to the one before the next such child.
            // With A and D carrying it among A, B, C, D, a click on C spans A to C. Other kinds of
            // control inside the span are left alone.
            auto at = std::find(kids.begin(), kids.end(), h);
            auto first = at, last = at;
            while (first != kids.begin() && !(win(*first)->style & WS_GROUP)) --first;
            while (last + 1 != kids.end() && !(win(*(last + 1))->style & WS_GROUP)) ++last;
            for (auto it = first; it <= last; ++it)
                if (*it != h && button_type(*it) == BS_AUTORADIOBUTTON)
                    if (ControlData* sc = control_of(*it); sc && sc->check) {
                        sc->check = 0;
                        InvalidateRect(*it, nullptr, TRUE);
                    }
        }
        c->check = 1;
        break;
    }
    InvalidateRect(h, nullptr, TRUE);
    // Comes last, so that a parent asking for the check in its BN_CLICKED handler already gets the
    // new one.
    notify_parent(h, BN_CLICKED);
}

}  // namespace

LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The control's data is attached with this message, because the cases further down read it
    // through c.
    if (msg == WM_NCCREATE) {
        attach_control(h, CtlType::Button);
        return DefWindowProc(h, msg, wp, lp);
    }
    LRESULT r;
    if (answer_shared_message(h, msg, wp, lp, &r)) return r;
    ControlData* c = control_of(h);
    const int type = button_type(h);
    switch (msg) {
    case WM_GETDLGCODE:
        switch (type) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // A group box reports itself as static, not as a button.
        case BS_GROUPBOX: return DLGC_STATIC;
        }
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        // Lets the mouse through to the controls the group box surrounds.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        break;
    // Claims the erasing as done: paint_button fills the background itself, except for a group
    // box, whose inside is left as it is.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_with(h, paint_button);
    case WM_SETTEXT: {
        LRESULT res = DefWindowProc(h, msg, wp, lp);
        // Only after DefWindowProc has handled the new text is there something new to paint.
        InvalidateRect(h, nullptr, TRUE);
        return res;
    }
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        if (HWND d = dialog_of_control(h)) dialog_focus_changed(d);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus drops a press without a click; a space bar released later finds
        // space_down false and does nothing.
        if (c->pushed || c->space_down) {
            c->pushed = c->space_down = false;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return 0;
        if (user->focus != h) SetFocus(h);
        // SetFocus sends messages, and a handler may have destroyed this button; c must not be
        // touched then.
        if (!win(h)) return 0;
        // With the capture, moves and the release arrive here even when the pointer has left the
        // button.
        SetCapture(h);
        c->tracking = true;
        c->pushed = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (c->tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            // The coordinates are signed: left of or above the button they are negative, and
            // 0xFFFF has to be read as -1 for the test to fail.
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
            if (user->capture == h) ReleaseCapture();
            // Whether the pointer was still over the button is kept before the state is cleared.
            // Releasing outside therefore cancels. The capture is given up before click, since the
            // parent's handler may do anything, such as open a dialog, and c is not used after it.
            bool was = c->pushed;
            c->pushed = false;
            InvalidateRect(h, nullptr, TRUE);
            if (was) click(h);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && type != BS_GROUPBOX) {
            // Key repeat sends further WM_KEYDOWN messages while the bar is held; only the first
            // one counts.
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
        // The space was dealt with as a key already, so its character is swallowed.
        if (wp == ' ') return 0;
        break;
    case BM_GETCHECK: return c->check;
    case BM_SETCHECK: {
        // Three-state kinds take 0 to 2 and cut larger values to 2; the rest take any non-zero
        // value as 1.
        int v = (type == BS_3STATE || type == BS_AUTO3STATE) ? std::min<int>(wp, 2) : (wp ? 1 : 0);
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX) return 0;
        if (v != c->check) {
            c->check = v;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    // The check is in the low two bits, 4 stands for pushed and 8 for focus: ticked and focused
    // but not pressed gives 9.
    case BM_GETSTATE: return c->check | (c->pushed ? 4 : 0) | (user->focus == h ? 8 : 0);
    case BM_SETSTATE:
        // Changes only the pressed look; no click follows and the parent is not notified.
        if ((wp != 0) != c->pushed) {
            c->pushed = wp != 0;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_SETSTYLE: {
        Window* w = win(h);
        // The upper half, with window styles such as WS_GROUP and WS_VISIBLE, stays: 0x50010000
        // with wp = 1 becomes 0x50010001, a default push button.
        w->style = (w->style & 0xFFFF0000u) | wp;
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case kBmClick:
        // Clicks at once, without focus, capture or a pressed look in between; a disabled button
        // ignores it.
        if (IsWindowEnabled(h)) click(h);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace plat
