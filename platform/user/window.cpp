// USER: window classes, windows, their places on the screen and their data.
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
    // Window keeps this data as a shared_ptr<void>. Made with make_shared, it still remembers how
    // to destroy a WinExt, so the control and dialog parts go when the last reference does,
    // although Window does not know the type.
    Window* w = win(h);
    if (!w->ext) w->ext = std::make_shared<WinExt>();
    return *static_cast<WinExt*>(w->ext.get());
}

// Null has three causes here: h is no window, it has no extra data, or its extra data has no
// control part. dialog_of works the same way.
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

bool is_child(const Window& w) { return (w.style & WS_CHILD) != 0; }

bool effective_topmost(const Window& w)
{
    // An owned window stands above its owner, so it shares the owner's band.
    const Window* p = &w;
    // The bound ends the walk if owners ever form a ring, since SetWindowWord can store any handle
    // as owner.
    for (int depth = 0; p && depth < 64; ++depth) {
        if (p->exstyle & WS_EX_TOPMOST) return true;
        p = win(p->owner);
    }
    return false;
}

// Climbs through parents while the window is a child. A child whose parent no longer exists is
// returned itself; 0 comes back only when h is no window.
HWND toplevel_of(HWND h)
{
    Window* w = win(h);
    while (w && is_child(*w)) {
        Window* p = win(w->parent);
        if (!p) break;
        h = w->parent;
        w = p;
    }
    return w ? h : 0;
}

// Only parent links count. The walk stops at the first window that is not a child, so a popup is
// not a descendant of its owner.
bool is_descendant(HWND ancestor, HWND h)
{
    while (h) {
        if (h == ancestor) return true;
        Window* w = win(h);
        if (!w || !is_child(*w)) return false;
        h = w->parent;
    }
    return false;
}

bool really_visible(HWND h)
{
    for (;;) {
        Window* w = win(h);
        if (!w || !(w->style & WS_VISIBLE) || w->destroying) return false;
        if (!is_child(*w)) return true;
        h = w->parent;
    }
}

// Calls the window procedure directly, without the queue. The procedure may destroy h or other
// windows, so callers must look the Window up again with win() before using a pointer they got
// earlier.
LRESULT send(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Window* w = win(h);
    if (!w || !w->proc) return 0;
    return w->proc(h, msg, wp, lp);
}

// Returns the live list, not a copy: anything that creates, destroys or raises a window may change
// it under a running loop. A child whose parent is gone falls back to the top-level list.
std::vector<HWND>& siblings_of(HWND h)
{
    Window* w = win(h);
    if (w && is_child(*w))
        if (Window* p = win(w->parent)) return p->children;
    return user->toplevel;
}

// Must run while h is still a window, because siblings_of reads its style and parent to choose the
// list.
void zorder_remove(HWND h)
{
    auto& list = siblings_of(h);
    std::erase(list, h);
}

// Topmost windows fill the front of the list, and any other window goes just behind them:
// inserting B into T1, T2, A gives T1, T2, B, A. The caller must have taken h out first, or it
// would be listed twice.
void zorder_insert_toplevel(HWND h)
{
    Window* w = win(h);
    auto& list = user->toplevel;
    size_t at = 0;
    if (!effective_topmost(*w))
        while (at < list.size() && win(list[at]) && effective_topmost(*win(list[at]))) ++at;
    list.insert(list.begin() + (std::ptrdiff_t)at, h);
    ++user->layout_gen;
}

void zorder_to_top(HWND h)
{
    Window* w = win(h);
    if (!w) return;
    if (is_child(*w)) {
        auto& list = siblings_of(h);
        std::erase(list, h);
        list.insert(list.begin(), h);
        ++user->layout_gen;
        return;
    }
    std::erase(user->toplevel, h);
    zorder_insert_toplevel(h);
    // Owned windows follow their owner, keeping their order among themselves.
    std::vector<HWND> owned;
    // Collected before any is raised, because each raise reorders the list this loop walks.
    for (HWND o : user->toplevel)
        if (o != h && win(o) && win(o)->owner == h) owned.push_back(o);
    // Each raise puts a window in front, so the lowest must go first. With D1 above D2, raising D2
    // and then D1 leaves D1, D2, h.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) zorder_to_top(*it);
}

namespace {

// Children are listed top first, so the first one that qualifies wins and the search goes on
// inside it. When none does, the point belongs to h itself.
HWND deepest_at(HWND h, int x, int y)
{
    Window* w = win(h);
    for (HWND c : w->children) {
        Window* cw = win(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
        if (!cw->rect.contains(x, y)) continue;
        // A child may reach beyond its parent's client area; the part outside is clipped and takes
        // no pointer.
        if (!w->client.contains(x, y)) continue;
        // A group box or a label lets the pointer through to what lies below.
        if (lets_pointer_through(c)) continue;
        return deepest_at(c, x, y);
    }
    return h;
}

}  // namespace

HWND window_at(int x, int y)
{
    for (HWND h : user->toplevel) {
        Window* w = win(h);
        // Unlike a child, a disabled top-level window is still found, so the pointer does not fall
        // through it to the windows behind.
        if (w && (w->style & WS_VISIBLE) && !w->destroying && w->rect.contains(x, y)) return deepest_at(h, x, y);
    }
    return 0;
}

namespace {

bool same_name(const std::string& a, LPCSTR b) { return lstrcmpi(a.c_str(), b) == 0; }

// Looks in three passes: the instance's own classes, then CS_GLOBALCLASS ones of any instance,
// then the platform's own. A program's class therefore hides a system class of the same name.
WindowClass* find_class(LPCSTR name, HINSTANCE hinst)
{
    if (!name) return nullptr;
    auto match = [&](const WindowClass& c) {
        // A small integer in place of the pointer is a class atom: it is compared as a number and
        // must not be read as a string.
        return IS_INTRESOURCE(name) ? c.atom == (ATOM)(uintptr_t)name : same_name(c.name, name);
    };
    for (auto& c : user->classes)
        if (!c->system && c->wc.hInstance == hinst && match(*c)) return c.get();
    for (auto& c : user->classes)
        if (!c->system && (c->wc.style & CS_GLOBALCLASS) && match(*c)) return c.get();
    for (auto& c : user->classes)
        if (c->system && match(*c)) return c.get();
    return nullptr;
}

// Rectangles are kept in screen coordinates at every level, so moving a window means shifting
// everything inside it by the same distance.
void move_tree(Window& w, int dx, int dy)
{
    w.rect = w.rect.offset(dx, dy);
    w.client = w.client.offset(dx, dy);
    for (HWND c : w.children)
        if (Window* cw = win(c)) move_tree(*cw, dx, dy);
}

bool activates(int cmd)
{
    return cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE ||
           cmd == SW_SHOWMINIMIZED;
}

// Takes a window off the screen as far as input is concerned: it is no longer
// visible, active, focused or capturing, nor is anything inside it.
void withdraw(HWND h)
{
    Window* w = win(h);
    w->style &= ~WS_VISIBLE;
    ++user->layout_gen;
    // Only top-level windows take part in activation; hiding a child leaves the active window
    // alone.
    if (!is_child(*w)) window_gone_from_activation(h);
    if (user->focus && is_descendant(h, user->focus)) {
        HWND f = user->focus;
        // Cleared before the message goes out, so a WM_KILLFOCUS handler already finds the focus
        // gone and may set a new one without it being overwritten here.
        user->focus = 0;
        send(f, WM_KILLFOCUS, 0, 0);
    }
    if (user->capture && is_descendant(h, user->capture)) user->capture = 0;
}

void hide(HWND h)
{
    // Visibility and place are read before withdraw clears WS_VISIBLE; afterwards really_visible
    // would say false and the uncovered area would never be exposed.
    bool was_seen = really_visible(h);
    Rect old = win(h)->rect;
    withdraw(h);
    if (was_seen) expose(old);
    pointer_layout_changed();
}

// Removes what the state still holds about h, then frees the handle last: zorder_remove needs the
// window to exist to find its list. Does nothing if a message handler has already finished the
// job.
void finish_destroy(HWND h)
{
    Window* w = win(h);
    if (!w) return;
    kill_window_timers(h);
    drop_window_messages(h);
    zorder_remove(h);
    if (user->active == h) user->active = 0;
    if (user->last_active == h) user->last_active = 0;
    if (user->focus == h) user->focus = 0;
    if (user->capture == h) user->capture = 0;
    if (user->last_pointer_window == h) user->last_pointer_window = 0;
    --user->live_windows;
    ++user->layout_gen;
    free_handle(h);
}

// WM_DESTROY goes to the parent before its children, WM_NCDESTROY after them. A parent can thus
// still reach its children in the first message and knows they are gone in the second.
void destroy_tree(HWND h)
{
    send(h, WM_DESTROY, 0, 0);
    Window* w = win(h);
    if (!w) return;
    // A copy, because finish_destroy takes each child out of the parent's own list during the
    // loop. Children that a handler destroyed meanwhile fail the win() test below.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        if (Window* cw = win(c)) {
            // Marks the child first, so a DestroyWindow call from one of its own handlers returns
            // FALSE instead of destroying it twice.
            cw->destroying = true;
            destroy_tree(c);
        }
    }
    send(h, WM_NCDESTROY, 0, 0);
    finish_destroy(h);
}

}  // namespace

bool window_area(HWND h, bool whole_window, Rect* out)
{
    Window* w = win(h);
    if (!w) return false;
    *out = whole_window ? w->rect : w->client;
    return true;
}

uint64_t layout_generation() { return user->layout_gen; }

}  // namespace plat

using namespace plat;

// Counts child and hidden windows too: CreateWindowEx raises the number and finish_destroy lowers
// it.
int platform_live_windows() { return user->live_windows; }

// ---- Classes ----------------------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
    if (fault(PlatformFault::RegisterClass)) return 0;
    // A name is refused only when the same instance already has it. System classes are passed
    // over, so a program may register its own class under one of their names.
    for (auto& c : user->classes)
        if (!c->system && c->wc.hInstance == wc->hInstance && lstrcmpi(c->name.c_str(), wc->lpszClassName) == 0)
            return 0;
    auto c = std::make_unique<WindowClass>();
    c->atom = user->next_atom++;
    c->name = wc->lpszClassName;
    c->wc = *wc;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menu_name = wc->lpszMenuName;
    c->wc.lpszClassName = nullptr;  // the copies above are the ones that last
    // A menu given as a number is kept as it is. One given by name is dropped here, as the
    // caller's string may not last, and GetClassInfo puts back the copy in menu_name.
    c->wc.lpszMenuName = IS_INTRESOURCE(wc->lpszMenuName) ? wc->lpszMenuName : nullptr;
    c->extra.assign((size_t)std::max(0, wc->cbClsExtra), 0);
    // Read now, because c is empty once it has been moved into the list.
    ATOM atom = c->atom;
    user->classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE hinst)
{
    if (!name) return FALSE;
    for (auto it = user->classes.begin(); it != user->classes.end(); ++it) {
        WindowClass& c = **it;
        if (c.system || c.wc.hInstance != hinst || lstrcmpi(c.name.c_str(), name) != 0) continue;
        // Windows hold a plain pointer to their class, so the class has to stay while any window
        // in the object table uses it.
        for (auto& slot : g->slots)
            if (slot.obj && slot.obj->kind == Kind::Window && static_cast<Window*>(slot.obj.get())->cls == &c)
                return FALSE;
        user->classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE hinst, LPCSTR name, WNDCLASS* out)
{
    WindowClass* c = find_class(name, hinst);
    if (!c || !out) return FALSE;
    *out = c->wc;
    // The names point into the class's own strings, so they last only until the class is
    // unregistered.
    out->lpszClassName = c->name.c_str();
    if (!c->menu_name.empty()) out->lpszMenuName = c->menu_name.c_str();
    return TRUE;
}

// Cuts the name to fit and always ends it with a zero: "Button" into a buffer of 4 gives "But" and
// returns 3.
int GetClassName(HWND h, LPSTR buf, int size)
{
    Window* w = win(h);
    if (!w || !w->cls || !buf || size <= 0) return 0;
    int n = std::min<int>((int)w->cls->name.size(), size - 1);
    std::memcpy(buf, w->cls->name.data(), n);
    buf[n] = 0;
    return n;
}

// ---- Creation and destruction ---------------------------------------------------------------
HWND CreateWindowEx(DWORD exstyle, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menu, HINSTANCE hinst, void FAR* params)
{
    if (fault(PlatformFault::CreateWindow)) return 0;
    WindowClass* cls = find_class(class_name, hinst);
    if (!cls) return 0;
    bool child = (style & WS_CHILD) != 0;
    Window* pw = win(parent);
    if (child && !pw) return 0;
    if (parent == user->desktop) parent = 0, pw = nullptr;

    HWND h = 0;
    Window* w = make<Window>(&h);
    if (!w) return 0;
    ++user->live_windows;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // WS_VISIBLE is held back until creation is over. The window stays unseen during its creation
    // messages, and ShowWindow at the end finds it hidden and does the full work of showing it.
    w->style = style & ~WS_VISIBLE;
    w->exstyle = exstyle;
    // Neither child nor popup means an overlapped window, which gets a caption whether asked for
    // or not.
    if (!child && !(style & WS_POPUP)) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    w->instance = hinst;
    w->extra.assign((size_t)std::max(0, cls->wc.cbWndExtra), 0);
    if (child) {
        w->parent = parent;
        // For a child the menu argument carries its control id.
        w->id = (WORD)menu;
    } else if (pw) {
        // Only a top-level window can own: given a control as parent, the owner becomes the window
        // that holds the control.
        w->owner = toplevel_of(parent);
    }

    // Only x and cx are tested for the default mark; y and cy are then replaced along with them,
    // whatever they held.
    const bool x_default = x == CW_USEDEFAULT || x == 0x8000;
    const bool cx_default = cx == CW_USEDEFAULT || cx == 0x8000;
    if (x_default) {
        // Default places step down the diagonal and start over: with 3 live windows, this one
        // included, the corner is at 64,64; with 7 at 128,128; with 8 back at 16,16.
        x = child ? 0 : 16 * (1 + user->live_windows % 8);
        y = child ? 0 : x;
    }
    if (cx_default) {
        cx = child ? 0 : screen_width() * 3 / 4;
        cy = child ? 0 : screen_height() * 3 / 4;
    }
    int ox = 0, oy = 0;
    // A child's position is given relative to its parent's client area but stored in screen
    // coordinates: 10,5 in a client area starting at 100,120 becomes 110,125.
    if (child) ox = pw->client.l, oy = pw->client.t;
    w->rect = {ox + x, oy + y, ox + x + std::max(0, cx), oy + y + std::max(0, cy)};
    compute_client(*w);

    if (child)
        pw->children.push_back(h);  // a new child starts at the bottom
    else
        zorder_insert_toplevel(h);

    // The handlers see the position as it was given, with defaults filled in and not turned into
    // screen coordinates, and the style as asked for, WS_VISIBLE included.
    CREATESTRUCT cs{};
    cs.lpCreateParams = params;
    cs.hInstance = hinst;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = (int16_t)cx;
    cs.cy = (int16_t)cy;
    cs.x = (int16_t)x;
    cs.y = (int16_t)y;
    cs.style = (LONG)style;
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = exstyle;

    // A refusal here comes before WM_CREATE, so the window gets WM_NCDESTROY alone and no
    // WM_DESTROY. A refusal of WM_CREATE below takes the whole DestroyWindow path.
    if (!send(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if (win(h)) {
            send(h, WM_NCDESTROY, 0, 0);
            finish_destroy(h);
        }
        return 0;
    }
    if (!win(h)) return 0;
    if (send(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return 0;
    }
    // Any message may have destroyed the window, so the pointer is fetched again after each one
    // and creation ends with 0 if it is gone.
    w = win(h);
    if (!w || w->destroying) return 0;
    send(h, WM_SIZE, SIZE_RESTORED, MAKELONG(w->client.width(), w->client.height()));
    if (!(w = win(h))) return 0;
    {
        Rect rel = w->client;
        if (child)
            if (Window* p = win(w->parent)) rel = rel.offset(-p->client.l, -p->client.t);
        send(h, WM_MOVE, 0, MAKELONG(rel.l, rel.t));
    }
    if (!(w = win(h))) return 0;
    if (child && !(exstyle & WS_EX_NOPARENTNOTIFY)) send(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELONG(h, w->id));
    if (!win(h)) return 0;
    // Tests the style argument, because the window's own style had the bit removed above.
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return IsWindow(h) ? h : 0;
}

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu,
                  HINSTANCE hinst, void FAR* params)
{
    return CreateWindowEx(0, class_name, title, style, x, y, cx, cy, parent, menu, hinst, params);
}

BOOL DestroyWindow(HWND h)
{
    Window* w = win(h);
    if (!w || w->destroying || h == user->desktop) return FALSE;
    // Has to come before the destroying mark, which makes really_visible return false.
    bool was_seen = really_visible(h);
    Rect old = w->rect;
    w->destroying = true;

    // Owned windows go before their owner. They are gathered first, since each DestroyWindow
    // shortens the top-level list.
    std::vector<HWND> owned;
    for (HWND o : user->toplevel)
        if (win(o) && win(o)->owner == h) owned.push_back(o);
    for (HWND o : owned) DestroyWindow(o);

    if (!(w = win(h))) return TRUE;
    if (is_child(*w) && !(w->exstyle & WS_EX_NOPARENTNOTIFY))
        send(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELONG(h, w->id));
    if (!(w = win(h))) return TRUE;
    // Activation, focus and capture are given up while the window still exists, so it or its child
    // can still receive WM_KILLFOCUS.
    withdraw(h);
    destroy_tree(h);
    if (was_seen) expose(old);
    pointer_layout_changed();
    return TRUE;
}

BOOL IsWindow(HWND h) { return win(h) != nullptr; }

BOOL IsWindowVisible(HWND h) { return really_visible(h); }

BOOL IsWindowEnabled(HWND h)
{
    Window* w = win(h);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsChild(HWND parent, HWND h) { return h != parent && win(parent) && is_descendant(parent, h); }

// Returns whether the window was disabled before, not whether the call worked. WM_ENABLE is sent
// only on a real change.
BOOL EnableWindow(HWND h, BOOL enable)
{
    Window* w = win(h);
    if (!w) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) != 0;
    if ((enable == 0) == (was_disabled != 0)) return was_disabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window must not keep the keyboard or the mouse, nor may anything inside it.
        if (user->focus && is_descendant(h, user->focus)) SetFocus(0);
        if (user->capture && is_descendant(h, user->capture)) user->capture = 0;
    }
    send(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

// Returns whether the window's own WS_VISIBLE bit was set before the call; hidden parents do not
// matter to that answer.
BOOL ShowWindow(HWND h, int cmd)
{
    Window* w = win(h);
    if (!w || w->destroying) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) != 0;
    if (cmd == SW_HIDE) {
        if (!was) return FALSE;
        send(h, WM_SHOWWINDOW, FALSE, 0);
        if (win(h)) hide(h);
        return was;
    }
    if (!was) {
        send(h, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = win(h))) return was;
        w->style |= WS_VISIBLE;
        ++user->layout_gen;
        w->nc_dirty = frame_of(w->style, w->exstyle).top > 0 || w->rect != w->client;
        mark_frame();
        invalidate(h, nullptr, true, true);
        pointer_layout_changed();
    }
    if (!(w = win(h))) return was;
    // Children keep their place in the z-order. A top-level window is activated if the command
    // asks for it and it is enabled; otherwise it is raised only when it was hidden until now.
    if (!is_child(*w)) {
        if (activates(cmd) && !(w->style & WS_DISABLED))
            activate(h, false);
        else if (!was)
            zorder_to_top(h);
    }
    return was;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint)
{
    Window* w = win(h);
    if (!w || h == user->desktop) return FALSE;
    int ox = 0, oy = 0;
    if (is_child(*w))
        if (Window* p = win(w->parent)) ox = p->client.l, oy = p->client.t;
    Rect old = w->rect;
    Rect now{ox + x, oy + y, ox + x + std::max(0, cx), oy + y + std::max(0, cy)};
    bool seen = really_visible(h);
    bool sized = now.width() != old.width() || now.height() != old.height();
    // First everything shifts with the top left corner: from left 50 to 70, all children move 20
    // to the right. Then this window alone takes its new size, and its client area is worked out
    // again.
    move_tree(*w, now.l - old.l, now.t - old.t);
    w->rect = now;
    compute_client(*w);
    ++user->layout_gen;
    if (seen) {
        expose(old);
        w->nc_dirty = w->rect != w->client;
        mark_frame();
        invalidate(h, nullptr, true, true);
        (void)repaint;
        pointer_layout_changed();
    }
    // WM_SIZE is sent only when width or height changed, WM_MOVE in any case, provided the window
    // survived the first.
    if (sized) send(h, WM_SIZE, SIZE_RESTORED, MAKELONG(w->client.width(), w->client.height()));
    if ((w = win(h))) send(h, WM_MOVE, 0, MAKELONG(w->client.l - ox, w->client.t - oy));
    return TRUE;
}

BOOL BringWindowToTop(HWND h)
{
    if (!win(h)) return FALSE;
    zorder_to_top(h);
    if (really_visible(h)) invalidate(h, nullptr, false, true);
    return TRUE;
}

// ---- Text -------------------------------------------------------------------------------------
void SetWindowText(HWND h, LPCSTR text) { send(h, WM_SETTEXT, 0, (LPARAM)text); }

int GetWindowText(HWND h, LPSTR buf, int size)
{
    if (!buf || size <= 0) return 0;
    // Leaves an empty string when h is no window, since send then returns 0 without touching the
    // buffer.
    buf[0] = 0;
    return (int)send(h, WM_GETTEXT, (WPARAM)size, (LPARAM)buf);
}

int GetWindowTextLength(HWND h) { return (int)send(h, WM_GETTEXTLENGTH, 0, 0); }

// ---- Window data ---------------------------------------------------------------------------------
WORD GetWindowWord(HWND h, int off)
{
    Window* w = win(h);
    if (!w) return 0;
    switch (off) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return is_child(*w) ? w->parent : w->owner;
    case GWW_ID: return w->id;
    }
    // Other offsets address the window's extra bytes, low byte first: 34 12 reads as 0x1234. Both
    // bytes must lie inside, so with 4 extra bytes the last valid offset is 2.
    if (off < 0 || (size_t)off + 2 > w->extra.size()) return 0;
    return (WORD)(w->extra[off] | (w->extra[off + 1] << 8));
}

WORD SetWindowWord(HWND h, int off, WORD val)
{
    Window* w = win(h);
    if (!w) return 0;
    WORD old = GetWindowWord(h, off);
    switch (off) {
    case GWW_HINSTANCE: w->instance = val; return old;
    case GWW_ID: w->id = val; return old;
    case GWW_HWNDPARENT:
        // Only an owner can be replaced this way; for a child the call changes nothing and still
        // returns its parent.
        if (!is_child(*w)) w->owner = val;
        return old;
    }
    if (off < 0 || (size_t)off + 2 > w->extra.size()) return 0;
    w->extra[off] = (BYTE)val;
    w->extra[off + 1] = (BYTE)(val >> 8);
    return old;
}

LONG GetWindowLong(HWND h, int off)
{
    Window* w = win(h);
    if (!w) return 0;
    switch (off) {
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exstyle;
    case GWL_WNDPROC: return 0;
    }
    if (off < 0 || (size_t)off + 4 > w->extra.size()) return 0;
    uint32_t v = 0;
    // Starts from the highest byte, so 78 56 34 12 in memory becomes 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | w->extra[off + i];
    return (LONG)v;
}

LONG SetWindowLong(HWND h, int off, LONG val)
{
    Window* w = win(h);
    if (!w) return 0;
    LONG old = GetWindowLong(h, off);
    switch (off) {
    case GWL_STYLE:
        w->style = (DWORD)val;
        // The new style may show or hide the window, which changes what covers what.
        ++user->layout_gen;
        return old;
    case GWL_EXSTYLE: w->exstyle = (DWORD)val; return old;
    case GWL_WNDPROC: return 0;
    }
    if (off < 0 || (size_t)off + 4 > w->extra.size()) return 0;
    for (int i = 0; i < 4; ++i) w->extra[off + i] = (BYTE)((uint32_t)val >> (8 * i));
    return old;
}

WNDPROC GetWindowProc(HWND h)
{
    Window* w = win(h);
    return w ? w->proc : nullptr;
}

// Returns the previous procedure so that the new one can pass messages on to it. The next send
// already uses the new one.
WNDPROC SetWindowProc(HWND h, WNDPROC proc)
{
    Window* w = win(h);
    if (!w || !proc) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

WORD GetClassWord(HWND h, int off)
{
    Window* w = win(h);
    if (!w || !w->cls) return 0;
    const WNDCLASS& wc = w->cls->wc;
    switch (off) {
    case GCW_HBRBACKGROUND: return wc.hbrBackground;
    case GCW_HCURSOR: return wc.hCursor;
    case GCW_HICON: return wc.hIcon;
    case GCW_HMODULE: return wc.hInstance;
    case GCW_CBWNDEXTRA: return (WORD)wc.cbWndExtra;
    case GCW_CBCLSEXTRA: return (WORD)wc.cbClsExtra;
    case GCW_STYLE: return wc.style;
    }
    auto& ex = w->cls->extra;
    if (off < 0 || (size_t)off + 2 > ex.size()) return 0;
    return (WORD)(ex[off] | (ex[off + 1] << 8));
}

WORD SetClassWord(HWND h, int off, WORD val)
{
    Window* w = win(h);
    if (!w || !w->cls) return 0;
    WORD old = GetClassWord(h, off);
    // A reference to the shared class record: a change reaches every window of the class, not just
    // h.
    WNDCLASS& wc = w->cls->wc;
    switch (off) {
    case GCW_HBRBACKGROUND: wc.hbrBackground = val; return old;
    case GCW_HCURSOR: wc.hCursor = val; return old;
    case GCW_HICON: wc.hIcon = val; return old;
    case GCW_STYLE: wc.style = val; return old;
    case GCW_HMODULE:
    case GCW_CBWNDEXTRA:
    case GCW_CBCLSEXTRA: return 0;
    }
    auto& ex = w->cls->extra;
    if (off < 0 || (size_t)off + 2 > ex.size()) return 0;
    ex[off] = (BYTE)val;
    ex[off + 1] = (BYTE)(val >> 8);
    return old;
}

LONG GetClassLong(HWND h, int off)
{
    Window* w = win(h);
    if (!w || !w->cls) return 0;
    // Negative offsets name the class's fixed fields, which are words here and are widened to a
    // LONG.
    if (off < 0) return GetClassWord(h, off);
    auto& ex = w->cls->extra;
    if ((size_t)off + 4 > ex.size()) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | ex[off + i];
    return (LONG)v;
}

// ---- Relations and geometry ----------------------------------------------------------------------
HWND GetParent(HWND h)
{
    Window* w = win(h);
    if (!w) return 0;
    return is_child(*w) ? w->parent : w->owner;
}

HWND GetDesktopWindow(void) { return user->desktop; }

HWND WindowFromPoint(POINT pt)
{
    HWND h = window_at(pt.x, pt.y);
    return h ? h : user->desktop;
}

// Looks only at direct children and, unlike window_at, also returns hidden or disabled ones. A
// point outside the parent gives 0; one inside it but on no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    Window* p = win(parent);
    if (!p) return 0;
    int x = p->client.l + pt.x, y = p->client.t + pt.y;
    if (!p->rect.contains(x, y)) return 0;
    for (HWND c : p->children)
        if (Window* cw = win(c); cw && cw->rect.contains(x, y)) return c;
    return parent;
}

HWND GetWindow(HWND h, UINT rel)
{
    Window* w = win(h);
    if (!w) return 0;
    if (rel == GW_OWNER) return is_child(*w) ? 0 : w->owner;
    if (rel == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    auto& list = siblings_of(h);
    if (list.empty()) return 0;
    auto it = std::find(list.begin(), list.end(), h);
    switch (rel) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    // Lists run from top to bottom, so the next window is the one below and the previous one lies
    // above.
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? 0 : *(it - 1);
    }
    return 0;
}

HWND GetTopWindow(HWND h)
{
    if (!h || h == user->desktop) return user->toplevel.empty() ? 0 : user->toplevel.front();
    Window* w = win(h);
    return w && !w->children.empty() ? w->children.front() : 0;
}

void GetClientRect(HWND h, LPRECT rc)
{
    if (!rc) return;
    Window* w = win(h);
    Rect r = w ? w->client : Rect{};
    // Client rectangles are reported from their own origin: an area from 100,120 to 300,220 on the
    // screen gives 0,0,200,100.
    SetRect(rc, 0, 0, r.width(), r.height());
}

void GetWindowRect(HWND h, LPRECT rc)
{
    if (!rc) return;
    Window* w = win(h);
    Rect r = w ? w->rect : Rect{};
    SetRect(rc, r.l, r.t, r.r, r.b);
}

void ClientToScreen(HWND h, LPPOINT pt)
{
    Window* w = win(h);
    if (!w || !pt) return;
    // Coordinates in a POINT are cut to 16 signed bits.
    pt->x = (int16_t)(pt->x + w->client.l);
    pt->y = (int16_t)(pt->y + w->client.t);
}

void ScreenToClient(HWND h, LPPOINT pt)
{
    Window* w = win(h);
    if (!w || !pt) return;
    pt->x = (int16_t)(pt->x - w->client.l);
    pt->y = (int16_t)(pt->y - w->client.t);
}

// The box around all visible top-level windows, clipped to the screen. When nothing shows it
// returns false and leaves out untouched.
bool platform_windows_bounds(RECT* out)
{
    Rect u;
    for (HWND h : user->toplevel)
        if (h != user->desktop && really_visible(h)) u = unite(u, win(h)->rect);
    u = intersect(u, {0, 0, screen_width(), screen_height()});
    if (u.empty()) return false;
    SetRect(out, u.l, u.t, u.r, u.b);
    return true;
}

// Writes at most max rectangles, topmost window first, and returns how many it wrote. Windows
// wholly off the screen use up no place.
size_t platform_windows_rects(RECT* out, size_t max)
{
    size_t n = 0;
    for (HWND h : user->toplevel) {
        if (n >= max) break;
        if (h == user->desktop || !really_visible(h)) continue;
        const Rect r = intersect(win(h)->rect, {0, 0, screen_width(), screen_height()});
        if (!r.empty()) SetRect(&out[n++], r.l, r.t, r.r, r.b);
    }
    return n;
}
