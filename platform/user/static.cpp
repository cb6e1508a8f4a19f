// USER: the "STATIC" control: labels, text and icons.
#include "platform/user/controls.h"

namespace plat {

namespace {

// Draws and runs the STATIC control, which shows either text or one icon depending on the low four
// bits of its style. static_proc attaches the ControlData at WM_NCCREATE, and later messages,
// painting included, rely on finding it. Painting fills its own background, so the erase message
// is answered without drawing. An icon control created with no size takes the size of its icon.
void paint_static(HWND h, HDC hdc)
{
    ControlData* c = control_of(h);
    Window* w = win(h);
    RECT rc;
    GetClientRect(h, &rc);
    if ((w->style & 0x0F) == SS_ICON) {
        // Only the icon's own square: the template may have made the
        // control larger than what it shows, over its neighbours.
        if (Icon* ic = get<Icon>(c->icon)) {
            fill_sys_colour(hdc, 0, 0, std::min<int>(ic->width, rc.right), std::min<int>(ic->height, rc.bottom),
                            COLOR_BTNFACE);
            DrawIcon(hdc, 0, 0, c->icon);
        }
        return;
    }
    fill_sys_colour(hdc, 0, 0, rc.right, rc.bottom, COLOR_BTNFACE);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    UINT fmt = DT_EXPANDTABS;
    // The low four bits hold one value, not separate flags. Values not listed here are drawn as
    // wrapped text.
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

}  // namespace

LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        ControlData* c = &attach_control(h, CtlType::Static);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        if (cs && (cs->style & 0x0F) == SS_ICON) {
            // Only a control created with both sizes 0 follows its icon. One with a size of its
            // own keeps it when the icon changes.
            c->size_to_icon = cs->cx == 0 && cs->cy == 0;
            if (cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || *cs->lpszName))
                c->icon = LoadIcon(cs->hInstance, cs->lpszName);
            return TRUE;
        }
        return DefWindowProc(h, msg, wp, lp);
    }
    LRESULT r;
    if (answer_shared_message(h, msg, wp, lp, &r)) return r;
    ControlData* c = control_of(h);
    Window* w = win(h);
    const bool icon = (w->style & 0x0F) == SS_ICON;
    switch (msg) {
    case WM_CREATE:
        // Sends the control its own STM_SETICON with the icon it already has, just to run the
        // resizing there.
        if (icon && c->icon && c->size_to_icon) SendMessage(h, STM_SETICON, c->icon, 0);
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Lets the mouse through to the window beneath, so a label never takes clicks.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_with(h, paint_static);
    case WM_SETTEXT: {
        LRESULT res = DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return res;
    }
    case STM_GETICON: return c->icon;
    case STM_SETICON: {
        HICON old = c->icon;
        // A handle that is not an icon clears the picture.
        c->icon = get<Icon>(wp) ? wp : 0;
        Icon* ic = get<Icon>(c->icon);
        if (ic && c->size_to_icon) {
            Window* p = win(w->parent);
            // MoveWindow wants parent client coordinates: a left edge at 110 in a parent whose
            // client area starts at 100 gives x = 10.
            int x = w->rect.l - (p ? p->client.l : 0), y = w->rect.t - (p ? p->client.t : 0);
            MoveWindow(h, x, y, ic->width, ic->height, TRUE);
        }
        InvalidateRect(h, nullptr, TRUE);
        // The previous icon goes back to the sender and is not freed here.
        return old;
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace plat
