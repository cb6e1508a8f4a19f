// USER: the dialog manager. Dialogs from their templates, the modal loop,
// the dialog keyboard and the default processing of dialog windows.
#include <cstring>

#include "platform/user/ui.h"

namespace plat {

namespace {

// The name is shared by the registration and by run_dialog; both must use the same one, since
// dialog_proc attaches the data that run_dialog relies on.
constexpr char kDialogClass[] = "#32770";

// Asks for the control's general nature, with no key in view. IsDialogMessage sends the same
// message with the key and the MSG instead.
UINT dlg_code(HWND h) { return (UINT)send(h, WM_GETDLGCODE, 0, 0); }

// Looks at the window's own bits only; a hidden or disabled parent is not noticed.
bool can_focus(HWND h)
{
    Window* w = win(h);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying;
}

bool is_push_button(UINT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

// The child of the dialog that holds h, h itself for a direct child.
HWND direct_child(HWND dlg, HWND h)
{
    // The limit ends the climb even if the parent chain should never reach the dialog. The dialog
    // itself and windows outside it give 0.
    for (int depth = 0; h && depth < 64; ++depth) {
        Window* w = win(h);
        if (!w || !is_child(*w)) return 0;
        if (w->parent == dlg) return h;
        h = w->parent;
    }
    return 0;
}

// Returns a copy, so loops over it stay valid when a message sent from within them creates or
// destroys children. A handle in the copy may then be dead.
std::vector<HWND> children(HWND dlg)
{
    Window* w = win(dlg);
    return w ? w->children : std::vector<HWND>{};
}

// A dialog without a default button of its own falls back to IDOK, whether or not a control with
// that id exists.
WORD current_defid(HWND dlg)
{
    DialogData* d = dialog_of(dlg);
    return d && d->has_defid ? d->defid : (WORD)IDOK;
}

// Focus moved by the dialog manager: an edit field then shows all its text
// selected, ready to be typed over.
void focus_control(HWND ctl)
{
    if (!ctl) return;
    UINT code = dlg_code(ctl);
    SetFocus(ctl);
    // The focus is checked again, because the messages sent by SetFocus may have moved it
    // elsewhere. The selection runs from 0 in the low word to 0xFFFF, the end of the text, in the
    // high word.
    if ((code & DLGC_HASSETSEL) && user->focus == ctl) SendMessage(ctl, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

void save_focus(HWND dlg)
{
    DialogData* d = dialog_of(dlg);
    // When the focus is already outside the dialog, the control saved earlier is kept.
    if (d && user->focus && direct_child(dlg, user->focus)) d->focus_saved = user->focus;
}

void restore_focus(HWND dlg)
{
    DialogData* d = dialog_of(dlg);
    if (!d) return;
    HWND f = d->focus_saved;
    // The saved control may have been destroyed, hidden or disabled in the meantime; then the
    // first tab stop is taken instead.
    if (f && IsWindow(f) && is_descendant(dlg, f) && can_focus(f)) {
        // Plain SetFocus leaves an edit field's selection as it was. focus_control would select
        // all the text each time the dialog is activated again.
        SetFocus(f);
        return;
    }
    if (HWND first = GetNextDlgTabItem(dlg, 0, FALSE)) focus_control(first);
}

void command(HWND dlg, WORD id, HWND ctl) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(ctl, BN_CLICKED)); }

void press_default(HWND dlg)
{
    HWND f = user->focus;
    WORD id;
    HWND ctl;
    // A focused push button takes precedence over the default one, so Enter presses the button the
    // user is on.
    if (f && direct_child(dlg, f) == f && is_push_button(dlg_code(f))) {
        id = (WORD)GetDlgCtrlID(f);
        ctl = f;
    } else {
        id = current_defid(dlg);
        // There may be no control with this id. The command is then sent all the same, with a null
        // handle; only a control that exists and is disabled stops it.
        ctl = GetDlgItem(dlg, id);
    }
    if (ctl && !IsWindowEnabled(ctl)) {
        MessageBeep(0);
        return;
    }
    command(dlg, id, ctl);
}

void press_cancel(HWND dlg)
{
    // Esc and WM_CLOSE both end here. A dialog without a Cancel button still gets the IDCANCEL
    // command, while a disabled Cancel button refuses both with a beep.
    HWND ctl = GetDlgItem(dlg, IDCANCEL);
    if (ctl && !IsWindowEnabled(ctl)) {
        MessageBeep(0);
        return;
    }
    command(dlg, IDCANCEL, ctl);
}

// The control that a label's letter stands for: the next one after it that
// can take the focus.
HWND after_label(const std::vector<HWND>& kids, size_t i)
{
    for (size_t j = i + 1; j < kids.size(); ++j) {
        // Further labels are skipped, but the first control that is not static settles the matter:
        // if it is hidden or disabled, the label leads nowhere.
        if (dlg_code(kids[j]) & DLGC_STATIC) continue;
        return can_focus(kids[j]) ? kids[j] : 0;
    }
    return 0;
}

void activate_control(HWND dlg, HWND target, bool click)
{
    focus_control(target);
    UINT code = dlg_code(target);
    // Taking the focus can run program code that destroys the target, so it is checked before the
    // click.
    if (click && (code & DLGC_BUTTON) && IsWindow(target)) send(target, kBmClick, 0, 0);
    (void)dlg;
}

// A marked letter: the controls that carry it, from the one after the focus
// on. One of them is reached and, if it is a button, pressed; several share
// the letter, and each press only moves on to the next.
bool mnemonic(HWND dlg, HWND from, BYTE ch)
{
    char up[2] = {(char)ch, 0};
    AnsiUpper(up);
    BYTE want = (BYTE)up[0];
    // Blanks and control characters are no mnemonics. This also rejects the 0 that mnemonic_of
    // returns for text without a marked letter.
    if (want <= ' ') return false;
    std::vector<HWND> kids = children(dlg);
    const size_t n = kids.size();
    // The value n stands for no starting child; the search then runs from the first child to the
    // last.
    size_t start = n;
    if (HWND c = direct_child(dlg, from))
        for (size_t i = 0; i < n; ++i)
            if (kids[i] == c) start = i;
    std::vector<HWND> found;
    // Each child is visited once and the focused one last: with 5 children and the focus on 3 the
    // order is 4, 0, 1, 2, 3.
    for (size_t k = 1; k <= n; ++k) {
        size_t i = (start + k) % n;
        if (start == n) i = k - 1;
        HWND c = kids[i];
        Window* w = win(c);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
        UINT code = dlg_code(c);
        bool is_static = code & DLGC_STATIC;
        bool is_button = code & DLGC_BUTTON;
        if (!is_static && !is_button) continue;
        // An icon's text is no label, and with SS_NOPREFIX an ampersand is ordinary text.
        if (is_static && ((w->style & 0x0F) == SS_ICON || (w->style & SS_NOPREFIX))) continue;
        if (mnemonic_of(w->text.c_str()) != want) continue;
        HWND target = is_static ? after_label(kids, i) : c;
        // A label and the button after it may carry the same letter. Their common target counts
        // once, so the button is still pressed and not merely focused.
        if (!target || std::find(found.begin(), found.end(), target) != found.end()) continue;
        found.push_back(target);
    }
    if (found.empty()) return false;
    activate_control(dlg, found.front(), found.size() == 1);
    return true;
}

// ---- The dialog window ----------------------------------------------------------------
LRESULT CALLBACK dialog_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        // The data must exist before any later message arrives. Its procedure is set by run_dialog
        // only after the controls are made, so the program does not see the messages of creation.
        ensure_ext(h).dialog = std::make_unique<DialogData>();
        return DefWindowProc(h, msg, wp, lp);
    }
    DialogData* d = dialog_of(h);
    if (d && d->proc) {
        d->msg_result = 0;
        BOOL r = d->proc(h, msg, wp, lp);
        // The procedure may have destroyed the dialog, and its data with it, so the pointer is
        // fetched again before use.
        d = dialog_of(h);
        if (r) {
            // For these messages the procedure's return value is itself the answer; for the others
            // it only says whether the message was handled.
            switch (msg) {
            case WM_CTLCOLOR:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
            case WM_INITDIALOG: return r;
            }
            // Dealt with: no default processing; what the procedure left as
            // the answer (0, which refuses a WM_NCACTIVATE(FALSE)).
            return d ? d->msg_result : 0;
        }
        if (!d) return 0;
    }
    return DefDlgProc(h, msg, wp, lp);
}

bool keep_on_screen(Rect& r)
{
    int dx = 0, dy = 0;
    if (r.r > screen_width()) dx = screen_width() - r.r;
    // The left and top edges win when the dialog is too large. On a screen 640 wide, 600 to 700
    // moves to 540 to 640, but 0 to 700 stays at 0.
    if (r.l + dx < 0) dx = -r.l;
    if (r.b > screen_height()) dy = screen_height() - r.b;
    if (r.t + dy < 0) dy = -r.t;
    r = r.offset(dx, dy);
    return dx || dy;
}

const ModuleDialog* find_template(HINSTANCE hinst, LPCSTR name)
{
    Module* m = get<Module>(hinst);
    if (!m || !name) return nullptr;
    for (const ModuleDialog& t : m->dialogs) {
        // A numeric name must not be read as a string, so this test comes before the comparisons.
        // The number finds only templates that have no name.
        if (IS_INTRESOURCE(name)) {
            if (!t.name && t.id == (WORD)(uintptr_t)name) return &t;
        } else if (t.name && lstrcmpi(t.name, name) == 0) {
            // A string such as "#12" also finds the unnamed template with id 12.
            return &t;
        } else if (!t.name && name[0] == '#' && std::strtoul(name + 1, nullptr, 10) == t.id) {
            return &t;
        }
    }
    return nullptr;
}

BuiltDialog build(const ModuleDialog& t, HWND owner)
{
    BuiltDialog b;
    b.style = t.style;
    b.caption = t.caption ? t.caption : "";
    // Eight points serve when the template sets no font or gives its size as 0.
    b.font = font_for_points((t.style & DS_SETFONT) && t.points ? t.points : 8);
    FontMetrics m = font_metrics(font_pixels(b.font));
    // Template units are quarters of the average character width and eighths of the character
    // height, rounded down: at width 7, 10 units are 70 / 4 = 17 pixels.
    auto X = [&](int v) { return v * m.ave_width / 4; };
    auto Y = [&](int v) { return v * m.height / 8; };
    int ox = 0, oy = 0;
    if (Window* o = win(owner)) ox = o->client.l, oy = o->client.t;
    // The position is relative to the owner's client area. Place and size are converted apart, so
    // that equal sizes stay equal wherever they stand: at width 7, x 1 and cx 1 end at 1 + 1 = 2,
    // while X(2) would be 3.
    b.client = {ox + X(t.x), oy + Y(t.y), ox + X(t.x) + X(t.cx), oy + Y(t.y) + Y(t.cy)};
    for (const ModuleDialogItem& it : t.items) {
        BuiltItem bi;
        bi.cls = it.class_name ? it.class_name : "STATIC";
        bi.text = it.text ? it.text : "";
        bi.id = (WORD)it.id;
        // Items are always children, whatever the template says; their rectangles are relative to
        // the dialog's client area.
        bi.style = it.style | WS_CHILD;
        bi.rect = {X(it.x), Y(it.y), X(it.x) + X(it.cx), Y(it.y) + Y(it.cy)};
        b.items.push_back(bi);
    }
    return b;
}

}  // namespace

HWND dialog_of_control(HWND h)
{
    Window* w = win(h);
    if (!w || !is_child(*w)) return 0;
    // Only the immediate parent counts; a control nested in another control gives 0.
    return dialog_of(w->parent) ? w->parent : 0;
}

void dialog_focus_changed(HWND dlg)
{
    if (!dialog_of(dlg)) return;
    HWND f = user->focus;
    // Focus outside the dialog, or inside a compound control, leaves the buttons as they look.
    if (!f || direct_child(dlg, f) != f) return;
    // The focused push button looks like the default one; elsewhere the
    // default button does.
    HWND want = is_push_button(dlg_code(f)) ? f : GetDlgItem(dlg, current_defid(dlg));
    for (HWND c : children(dlg)) {
        UINT code = dlg_code(c);
        if (!is_push_button(code)) continue;
        bool is_def = code & DLGC_DEFPUSHBUTTON, should = c == want;
        // Only buttons whose look is wrong get the message, which spares the others a redraw.
        if (is_def != should) SendMessage(c, BM_SETSTYLE, should ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void register_dialog_class()
{
    register_system_class(kDialogClass, dialog_proc, (HBRUSH)(COLOR_BTNFACE + 1), CS_SAVEBITS);
}

int run_dialog(HINSTANCE hinst, const BuiltDialog& b, HWND owner, DLGPROC proc, LPARAM init)
{
    if (user->ending) return -1;  // the program is being ended: no new dialog
    DWORD exstyle = (b.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // The dialog is created hidden, so that its controls and WM_INITDIALOG can be finished before
    // it shows.
    DWORD style = b.style & ~(WS_VISIBLE | WS_CHILD);
    // The template measures the client area; the frame is added around it before the whole is
    // moved onto the screen.
    Frame f = frame_of(style, exstyle);
    Rect wr{b.client.l - f.left, b.client.t - f.top, b.client.r + f.right, b.client.b + f.bottom};
    keep_on_screen(wr);
    if (owner && !win(owner)) owner = 0;
    HWND h = CreateWindowEx(exstyle, kDialogClass, b.caption.c_str(), style, wr.l, wr.t, wr.width(), wr.height(), owner,
                            0, hinst, nullptr);
    if (!h) return -1;
    DialogData* d = dialog_of(h);
    if (!d) {
        DestroyWindow(h);
        return -1;
    }
    FontMetrics m = font_metrics(font_pixels(b.font));
    d->font = b.font;
    d->base_x = m.ave_width;
    d->base_y = m.height;
    d->modal = true;
    for (const BuiltItem& it : b.items) {
        HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, it.cls.c_str(), it.text.c_str(), it.style, it.rect.l, it.rect.t,
                                it.rect.width(), it.rect.height(), h, (HMENU)it.id, hinst, nullptr);
        if (!c) {
            // One control that cannot be created fails the whole dialog. The owner has not been
            // disabled yet, so there is nothing to undo there.
            DestroyWindow(h);
            return -1;
        }
        SendMessage(c, WM_SETFONT, b.font, FALSE);
    }
    // Creating controls runs their procedures, which may have destroyed the dialog; the same check
    // follows each later step that sends messages.
    if (!(d = dialog_of(h))) return -1;
    for (HWND c : children(h))
        if (dlg_code(c) & DLGC_DEFPUSHBUTTON) {
            // The first child that reports itself as the default button wins. The id has to be
            // known before the focus moves and the buttons are marked.
            d->defid = (WORD)GetDlgCtrlID(c);
            d->has_defid = true;
            break;
        }
    // From here on the program's procedure sees the dialog's messages, first those caused by
    // disabling the owner.
    d->proc = proc;
    d->owner = win(h)->owner;
    // An owner that was disabled already is left alone and not noted, so that closing this dialog
    // does not enable it against the wish of whoever disabled it.
    if (d->owner && IsWindowEnabled(d->owner)) {
        // The owner's focus is kept for its return.
        if (dialog_of(d->owner)) save_focus(d->owner);
        EnableWindow(d->owner, FALSE);
        if ((d = dialog_of(h))) d->owner_disabled = true;
    }
    if (!d) return -1;
    SendMessage(h, WM_SETFONT, b.font, 0);
    // wParam is the control that would get the focus by default.
    LRESULT r = IsWindow(h) ? SendMessage(h, WM_INITDIALOG, GetNextDlgTabItem(h, 0, FALSE), init) : 0;
    if ((d = dialog_of(h)) && !d->ended) {
        // A nonzero answer lets the manager set the focus; with 0 the procedure has placed it
        // itself. The tab stop is looked up again, since the procedure may have changed the
        // controls.
        if (r) focus_control(GetNextDlgTabItem(h, 0, FALSE));
        if ((d = dialog_of(h)) && !d->ended && !(win(h)->style & WS_VISIBLE)) ShowWindow(h, SW_SHOWNORMAL);
    }
    // If EndDialog was called during WM_INITDIALOG the loop is not entered, and the dialog is not
    // shown from here.
    while ((d = dialog_of(h)) && !d->ended) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The program is to end: the quit message is left for the loop
            // that owns it.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
        // A true result means the message has been used up or already dispatched; dispatching it
        // again would deliver it twice.
        if (!IsDialogMessage(h, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    int result = 0;
    // A dialog destroyed without EndDialog has lost its data, and the result stays 0.
    if ((d = dialog_of(h))) {
        result = d->result;
        // Still set only when the loop ended without EndDialog, as on quit. The owner is enabled
        // before the window goes, so that it can be activated.
        if (d->owner_disabled) {
            d->owner_disabled = false;
            EnableWindow(d->owner, TRUE);
        }
        DestroyWindow(h);
    }
    return result;
}

}  // namespace plat

using namespace plat;

int DialogBoxParam(HINSTANCE hinst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init)
{
    if (fault(PlatformFault::DialogBox)) return -1;
    const ModuleDialog* t = find_template(hinst, name);
    if (!t) return -1;
    return run_dialog(hinst, build(*t, owner), owner, proc, init);
}

int DialogBox(HINSTANCE hinst, LPCSTR name, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(hinst, name, owner, proc, 0);
}

void EndDialog(HWND h, int result)
{
    DialogData* d = dialog_of(h);
    if (!d) return;
    // Only the result and the mark are left here; run_dialog reads them once the current message
    // has returned, so code after EndDialog in the procedure still runs.
    d->result = result;
    d->ended = true;
    // The owner comes back at once, so that it can take the activation as
    // the dialog leaves the screen; the window itself goes when the loop ends.
    if (d->owner_disabled) {
        d->owner_disabled = false;
        EnableWindow(d->owner, TRUE);
    }
    if (IsWindowVisible(h)) ShowWindow(h, SW_HIDE);
}

LRESULT DefDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    DialogData* d = dialog_of(h);
    if (!d) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    // Zero leaves the focus alone, as run_dialog reads it.
    case WM_INITDIALOG: return 0;
    // Closing turns into the Cancel command, so the dialog stays until its procedure ends it;
    // DefWindowProc would destroy the window outright.
    case WM_CLOSE: press_cancel(h); return 0;
    case WM_ACTIVATE:
        if (wp == WA_INACTIVE)
            save_focus(h);
        else
            restore_focus(h);
        return 0;
    case WM_SETFOCUS: restore_focus(h); return 0;
    case WM_SHOWWINDOW:
        // The focus is noted on hiding, while it may still be inside the dialog.
        if (!wp) save_focus(h);
        return DefWindowProc(h, msg, wp, lp);
    // The font is only recorded; run_dialog sends it to each control separately.
    case WM_SETFONT: d->font = wp; return 0;
    case WM_GETFONT: return d->font;
    case DM_GETDEFID: return d->has_defid ? MAKELONG(d->defid, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        d->defid = wp;
        d->has_defid = true;
        // With the focus inside, the marking follows the usual rule and a focused push button
        // keeps the default look. Otherwise the new default button is marked directly, provided it
        // is a push button.
        if (user->focus && direct_child(h, user->focus))
            dialog_focus_changed(h);
        else if (HWND c = GetDlgItem(h, wp); c && is_push_button(dlg_code(c))) {
            for (HWND k : children(h)) {
                UINT code = dlg_code(k);
                if (is_push_button(code) && ((code & DLGC_DEFPUSHBUTTON) != 0) != (k == c))
                    SendMessage(k, BM_SETSTYLE, k == c ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
            }
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word of lParam makes wp the control's handle; with zero, wp is the
        // direction, nonzero meaning backwards.
        if (LOWORD(lp))
            target = (HWND)wp;
        else
            target = GetNextDlgTabItem(h, user->focus && direct_child(h, user->focus) ? user->focus : 0, wp != 0);
        if (target && is_descendant(h, target) && can_focus(target)) focus_control(target);
        return 0;
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous)
{
    std::vector<HWND> kids = children(dlg);
    const size_t n = kids.size();
    if (!n) return 0;
    size_t at = n;
    if (HWND c = direct_child(dlg, ctl))
        for (size_t i = 0; i < n; ++i)
            if (kids[i] == c) at = i;
    for (size_t k = 1; k <= n; ++k) {
        size_t i;
        // Without a starting control the search begins at the first child, or at the last when
        // going backwards.
        if (at == n)
            i = previous ? n - k : k - 1;
        else
            i = previous ? (at + n - k) % n : (at + k) % n;
        Window* w = win(kids[i]);
        if (w && (w->style & WS_TABSTOP) && can_focus(kids[i])) return kids[i];
    }
    return 0;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous)
{
    std::vector<HWND> kids = children(dlg);
    HWND c = direct_child(dlg, ctl);
    auto at = std::find(kids.begin(), kids.end(), c);
    // A control outside the dialog has no direct child to stand for it and gives 0.
    if (at == kids.end()) return 0;
    // A group runs from a child with WS_GROUP up to the one before the next such child. With the
    // style on 0 and 3 of six children, starting at 1 gives 0 to 2.
    auto first = at, last = at;
    while (first != kids.begin() && !(win(*first)->style & WS_GROUP)) --first;
    while (last + 1 != kids.end() && !(win(*(last + 1))->style & WS_GROUP)) ++last;
    std::vector<HWND> group(first, last + 1);
    const size_t n = group.size();
    size_t pos = (size_t)(at - first);
    for (size_t k = 1; k <= n; ++k) {
        size_t i = previous ? (pos + n - k) % n : (pos + k) % n;
        if (can_focus(group[i]) && !(dlg_code(group[i]) & DLGC_STATIC)) return group[i];
    }
    // When nothing in the group can take the focus, the answer is the starting child, which
    // IsDialogMessage reads as no move.
    return c;
}

BOOL IsDialogMessage(HWND dlg, LPMSG m)
{
    if (!m || !win(dlg)) return FALSE;
    // Messages for other windows are left to the caller's own dispatch.
    if (m->hwnd != dlg && !IsChild(dlg, m->hwnd)) return FALSE;
    HWND ctl = m->hwnd;
    switch (m->message) {
    case WM_KEYDOWN: {
        // The control gets the message itself, so its answer can depend on the key.
        UINT code = (UINT)send(ctl, WM_GETDLGCODE, m->wParam, (LPARAM)m);
        if (code & DLGC_WANTALLKEYS) break;
        switch (m->wParam) {
        case VK_TAB:
            // These breaks leave only the inner switch; the key then goes on to the ordinary
            // dispatch at the end.
            if (code & DLGC_WANTTAB) break;
            if (GetKeyState(VK_CONTROL) < 0) break;
            focus_control(GetNextDlgTabItem(dlg, ctl == dlg ? 0 : ctl, GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            if (ctl != dlg) {
                HWND next = GetNextDlgGroupItem(dlg, ctl, m->wParam == VK_LEFT || m->wParam == VK_UP);
                if (next && next != direct_child(dlg, ctl)) {
                    focus_control(next);
                    // Arrow keys select a radio button as well as reaching it.
                    if (dlg_code(next) & DLGC_RADIOBUTTON) send(next, kBmClick, 0, 0);
                }
            }
            // The arrow is used up even when nothing moved.
            return TRUE;
        // Returning without TranslateMessage means that no WM_CHAR follows for the key, which
        // would otherwise beep.
        case VK_RETURN: press_default(dlg); return TRUE;
        case VK_ESCAPE:
            if (GetKeyState(VK_CONTROL) < 0) break;  // the task list's key
            press_cancel(dlg);
            return TRUE;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = (UINT)send(ctl, WM_GETDLGCODE, m->wParam, (LPARAM)m);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        // Outside an edit field a letter alone picks its control.
        if (!mnemonic(dlg, ctl, (BYTE)m->wParam) && m->wParam != ' ') MessageBeep(0);
        return TRUE;
    }
    case WM_SYSCHAR:
        // The control is not asked first, so Alt with a letter works from an edit field too.
        if (mnemonic(dlg, ctl, (BYTE)m->wParam)) return TRUE;
        break;
    }
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
}

DWORD GetDialogBaseUnits(void)
{
    // These units come from the standard font; a dialog with its own font keeps its own in base_x
    // and base_y.
    FontMetrics m = font_metrics(kStandardPixels);
    return (DWORD)MAKELONG(m.ave_width, m.height);
}
