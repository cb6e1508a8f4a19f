// USER: what needs repainting, WM_PAINT, BeginPaint and EndPaint.
#include "platform/user/user_state.h"

namespace plat {

namespace {

// Keeps track of what each window has to repaint and gives out the drawing contexts for it.
// invalidate and expose add to a window's update region, kept in client coordinates, and set its
// erase and nc_dirty marks. next_window_to_paint then finds a window with work waiting, and
// BeginPaint takes the region over, clears it and limits the drawing to it. Frames go their own
// way, through paint_frames. For both, a "maybe" flag and the layout generation save walking all
// the windows when nothing has changed.
bool needs_paint(const Window& w) { return !w.update.empty() || w.erase; }

// A window comes before its children, and one that is hidden or being destroyed hides its whole
// subtree. A window outside the filter is passed over, but its children are still searched.
HWND find_paint(HWND h, HWND filter)
{
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return 0;
    if (needs_paint(*w) && (!filter || is_descendant(filter, h))) return h;
    for (HWND c : w->children)
        if (HWND p = find_paint(c, filter)) return p;
    return 0;
}

// Marks what of a screen rectangle falls on this window, and on its
// children, as to be repainted.
void expose_window(HWND h, const Rect& screen)
{
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE) || !w->rect.overlaps(screen)) return;
    Rect c = intersect(screen, w->client);
    if (!c.empty()) {
        Rect local = c.offset(-w->client.l, -w->client.t);
        w->update.add(local);
        w->erase = true;
        mark_paint();
    }
    if (w->rect != w->client) {
        Region frame(intersect(screen, w->rect));
        frame.subtract(w->client);
        if (!frame.empty()) {
            w->nc_dirty = true;
            mark_frame();
        }
    }
    for (HWND ch : w->children) expose_window(ch, screen);
}

}  // namespace

void invalidate(HWND h, const Rect* client_rect, bool erase, bool children)
{
    Window* w = win(h);
    if (!w) return;
    Rect all{0, 0, w->client.width(), w->client.height()};
    // Clipping to the client area also lets the recursion pass a parent's rectangle on as it is: a
    // child 10 pixels in gets -10 to 40 and keeps 0 to 40.
    Rect r = client_rect ? intersect(*client_rect, all) : all;
    if (r.empty()) return;
    w->update.add(r);
    if (erase) w->erase = true;
    mark_paint();
    if (!children || (w->style & WS_CLIPCHILDREN)) return;
    Rect screen = r.offset(w->client.l, w->client.t);
    for (HWND c : w->children) {
        Window* cw = win(c);
        if (!cw || !cw->rect.overlaps(screen)) continue;
        Rect local = screen.offset(-cw->client.l, -cw->client.t);
        invalidate(c, &local, erase, true);
        if (cw->rect != cw->client) {
            cw->nc_dirty = true;
            mark_frame();
        }
    }
}

void expose(const Rect& screen_rect)
{
    Rect r = intersect(screen_rect, {0, 0, screen_width(), screen_height()});
    if (r.empty()) return;
    // Starts as the whole exposed area and loses each visible window's rectangle; what remains is
    // bare desktop, which has no window procedure to paint it and is filled here directly.
    Region desktop(r);
    for (HWND t : user->toplevel) {
        Window* w = win(t);
        if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
        expose_window(t, r);
        desktop.subtract(w->rect);
    }
    desktop.subtract(user->frame_rate.box);
    const uint8_t px = to_pixel(GetSysColor(COLOR_BACKGROUND));
    for (const Rect& piece : desktop.rects()) fill_screen(piece, px);
    if (r.overlaps(user->frame_rate.box)) frame_rate_paint();
}

void mark_paint() { user->paints.maybe = true; }
void mark_frame() { user->frames.maybe = true; }

static void collect_frames(HWND h, std::vector<HWND>& out)
{
    Window* w = win(h);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return;
    if (w->nc_dirty) out.push_back(h);
    for (HWND c : w->children) collect_frames(c, out);
}

// Frames are drawn as soon as the queue is looked at, whatever the program
// does with WM_PAINT.
void paint_frames()
{
    // A changed layout generation forces the walk even with no mark set, as a window shown or
    // moved may bring older marks into view.
    if (!user->frames.maybe && user->frames.clean_gen == user->layout_gen) return;
    // Frames marked while these are drawn mark it again.
    user->frames.maybe = false;
    user->frames.clean_gen = user->layout_gen;
    // The list is gathered before anything is sent, because a WM_NCPAINT handler may create or
    // destroy windows while the tree is being walked. Each handle is looked up again for the same
    // reason.
    std::vector<HWND> dirty;
    for (HWND t : user->toplevel) collect_frames(t, dirty);
    for (HWND h : dirty) {
        Window* w = win(h);
        if (!w || !w->nc_dirty) continue;
        // Cleared before the message, so a mark made by the handler is kept for the next round.
        w->nc_dirty = false;
        if (w->rect != w->client) send(h, WM_NCPAINT, 1, 0);
    }
}

HWND next_window_to_paint(HWND filter)
{
    if (!user->paints.maybe && user->paints.clean_gen == user->layout_gen) return 0;
    for (HWND t : user->toplevel)
        if (HWND p = find_paint(t, filter)) return p;
    // Nothing anywhere: only a walk of all the windows can tell.
    if (!filter) {
        // Only a search without a filter proves that nothing waits; a filtered one may have passed
        // over other windows.
        user->paints.maybe = false;
        user->paints.clean_gen = user->layout_gen;
    }
    return 0;
}

// The part of the screen that a context for this window may draw on: its
// client area (or whole window), inside every parent, less the windows above.
Region visible_region(HWND h, bool whole)
{
    Region reg;
    Window* w = win(h);
    if (!w || !really_visible(h)) return reg;
    reg.add(intersect(whole ? w->rect : w->client, {0, 0, screen_width(), screen_height()}));
    HWND cur = h;
    for (;;) {
        Window* c = win(cur);
        if (is_child(*c)) {
            Window* p = win(c->parent);
            if (!p) break;
            // Each step up cuts the region to the parent's client area, until a top-level window
            // ends the loop.
            reg.intersect(p->client);
            if (c->style & WS_CLIPSIBLINGS)
                for (HWND s : p->children) {
                    // Windows nearer the front come first in the list, so only those before this
                    // one can cover it.
                    if (s == cur) break;
                    Window* sw = win(s);
                    if (sw && (sw->style & WS_VISIBLE)) reg.subtract(sw->rect);
                }
            cur = c->parent;
            continue;
        }
        for (HWND s : user->toplevel) {
            if (s == cur) break;
            Window* sw = win(s);
            if (sw && (sw->style & WS_VISIBLE) && !sw->destroying) reg.subtract(sw->rect);
        }
        break;
    }
    if (w->style & WS_CLIPCHILDREN)
        for (HWND c : w->children) {
            Window* cw = win(c);
            if (cw && (cw->style & WS_VISIBLE)) reg.subtract(cw->rect);
        }
    reg.subtract(user->frame_rate.box);  // above every window
    return reg;
}

}  // namespace plat

using namespace plat;

void InvalidateRect(HWND h, LPCRECT lprc, BOOL erase)
{
    // No window, or the desktop, means the screen itself, with the rectangle in screen
    // coordinates.
    if (!h || h == user->desktop) {
        if (!lprc) {
            expose({0, 0, screen_width(), screen_height()});
        } else {
            expose({lprc->left, lprc->top, lprc->right, lprc->bottom});
        }
        return;
    }
    if (!win(h)) return;
    if (lprc) {
        Rect r{lprc->left, lprc->top, lprc->right, lprc->bottom};
        invalidate(h, &r, erase != 0, true);
    } else {
        invalidate(h, nullptr, erase != 0, true);
    }
}

void ValidateRect(HWND h, LPCRECT lprc)
{
    Window* w = win(h);
    if (!w) return;
    if (lprc)
        w->update.subtract({lprc->left, lprc->top, lprc->right, lprc->bottom});
    else
        w->update.clear();
    // With nothing left to paint the erase mark must go too, or needs_paint would still report the
    // window.
    if (w->update.empty()) w->erase = false;
}

BOOL GetUpdateRect(HWND h, LPRECT lprc, BOOL erase)
{
    Window* w = win(h);
    if (!w) return FALSE;
    Rect b = w->update.bounds();
    if (lprc) SetRect(lprc, b.l, b.t, b.r, b.b);
    if (b.empty()) return FALSE;
    if (erase && w->erase) {
        if (HDC hdc = GetDC(h)) {
            // Cleared first, so that BeginPaint does not erase a second time, while a new request
            // from the handler stays.
            w->erase = false;
            send(h, WM_ERASEBKGND, hdc, 0);
            ReleaseDC(h, hdc);
        }
    }
    return TRUE;
}

void UpdateWindow(HWND h)
{
    Window* w = win(h);
    if (!w || !really_visible(h)) return;
    if (needs_paint(*w)) send(h, WM_PAINT, 0, 0);
    // The WM_PAINT handler may have destroyed the window or changed its children, hence the new
    // lookup and the copied list.
    if (!(w = win(h))) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) UpdateWindow(c);
}

HDC BeginPaint(HWND h, LPPAINTSTRUCT ps)
{
    Window* w = win(h);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    if (w->nc_dirty) {
        w->nc_dirty = false;
        if (w->rect != w->client) send(h, WM_NCPAINT, 1, 0);
        if (!(w = win(h))) return 0;
    }
    Region update = w->update;
    bool erase = w->erase;
    // Emptied before WM_ERASEBKGND is sent, so whatever becomes invalid from here on counts for
    // the next WM_PAINT.
    w->update.clear();
    w->erase = false;
    HDC hdc = GetDC(h);
    if (!hdc) return 0;
    // To screen coordinates, which the children's rectangles use; rcPaint is turned back below.
    // With the client area at (100, 50), a region from (10, 10) becomes (110, 60) and returns as
    // (10, 10).
    update.offset(w->client.l, w->client.t);
    // Erasing this window paints over the frames of the children it does
    // not clip (an edit field's border): they are drawn again afterwards.
    if (!(w->style & WS_CLIPCHILDREN))
        for (HWND c : w->children) {
            Window* cw = win(c);
            if (!cw || cw->rect == cw->client || !(cw->style & WS_VISIBLE)) continue;
            for (const Rect& u : update.rects())
                if (u.overlaps(cw->rect)) {
                    cw->nc_dirty = true;
                    mark_frame();
                    break;
                }
        }
    paint_only(hdc, update);
    ps->hdc = hdc;
    Rect b = update.bounds().offset(-w->client.l, -w->client.t);
    SetRect(&ps->rcPaint, b.l, b.t, b.r, b.b);
    // fErase tells the program whether the background is still to be erased.
    if (erase) ps->fErase = send(h, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND h, const PAINTSTRUCT* ps)
{
    // Only the context is given back. The update region was emptied in BeginPaint, so a window
    // invalidated while painting stays due.
    if (ps) ReleaseDC(h, ps->hdc);
}
