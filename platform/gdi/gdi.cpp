// GDI: drawing contexts, the objects selected into them, and the mapping of
// logical to device coordinates.
#include <cstring>

#include "platform/gdi/gdi_state.h"

namespace plat {

namespace {

// The platform's cache of window contexts: five, shared by every window.
constexpr int kWindowDCs = 5;
// Limits each side in the Create calls. A pixel takes one byte, so the largest bitmap takes
// 67,108,864 bytes.
constexpr int kMaxBitmapSide = 8192;

// The stock flag makes DeleteObject() report success and leave the object alone. Stock objects are
// not added to live_gdi.
template <class T> T* new_stock(HGDIOBJ* out)
{
    T* o = make<T>(out);
    o->stock = true;
    return o;
}

void stock_brush(int id, COLORREF c, UINT style = BS_SOLID)
{
    Brush* b = new_stock<Brush>(&gdi->stock[id]);
    b->color = c;
    b->style = style;
}

void stock_pen(int id, COLORREF c, UINT style = PS_SOLID)
{
    Pen* p = new_stock<Pen>(&gdi->stock[id]);
    p->color = c;
    p->style = style;
}

// Brushes, pens and fonts do not record who uses them, so every slot is searched. A parked context
// has the kind Free and is passed over: what it last had selected does not keep an object from
// being deleted.
bool selected_anywhere(HGDIOBJ h)
{
    for (auto& slot : g->slots) {
        if (!slot.obj || slot.obj->kind != Kind::DC) continue;
        auto* dc = static_cast<DC*>(slot.obj.get());
        if (dc->brush == h || dc->pen == h || dc->font == h || dc->bitmap == h) return true;
    }
    return false;
}

// Leaves the bitmap alone, because only memory contexts have one and CreateCompatibleDC() sets it.
void set_defaults(DC& dc)
{
    dc.brush = gdi->stock[WHITE_BRUSH];
    dc.pen = gdi->stock[BLACK_PEN];
    dc.font = gdi->stock[SYSTEM_FONT];
}

// Contexts come and go with every tick of a program that draws on a timer.
// One given back stays where its handle names it, naming nothing meanwhile,
// as the old system's cache of window contexts kept its handles, and the
// next context of its kind is that one again: no handle is taken or freed,
// the regions keep their storage, and a window's context got again while
// nothing moved keeps the clip it had.
constexpr size_t kParkedDCs = 8;

// Goes straight to the slot, because a parked context's kind is Free and it cannot be looked up as
// a DC. hdc must come from parked_dcs.
DC& parked_dc(HDC hdc) { return *static_cast<DC*>(g->slots[hdc - kFirstHandle].obj.get()); }

// A context to hand out: a parked one, the same window's when there is one,
// else one of its kind; *clip_kept says whether its clip still holds.
DC* new_dc(HDC* out, bool memory, HWND hwnd, bool whole, bool* clip_kept)
{
    *clip_kept = false;
    auto& parked = gdi->parked_dcs;
    size_t pick = parked.size();
    // Searched from the latest one back. The first of the right kind is noted, but the search goes
    // on for the same window and area, whose clip may still be usable.
    for (size_t i = parked.size(); i-- > 0;) {
        const DC& d = parked_dc(parked[i]);
        if (d.memory != memory) continue;
        if (pick == parked.size()) pick = i;
        if (!memory && d.hwnd == hwnd && d.whole_window == whole) {
            pick = i;
            break;
        }
    }
    // None of the kind is parked: the latest of the other kind is turned into it, so that no new
    // handle is needed.
    if (pick == parked.size() && !parked.empty()) pick = parked.size() - 1;
    if (pick == parked.size()) {
        DC* dc = make<DC>(out);
        if (dc) {
            dc->memory = memory;
            dc->hwnd = hwnd;
            dc->whole_window = whole;
        }
        return dc;
    }
    const HDC h = parked[pick];
    parked.erase(parked.begin() + (std::ptrdiff_t)pick);
    DC* dc = &parked_dc(h);
    // The old clip holds only for the same window and area with no layout change since. A context
    // that was painting is ruled out, as its clip was cut down to the update region.
    const bool keep = !memory && !dc->memory && dc->hwnd == hwnd && dc->whole_window == whole && !dc->paint &&
                      dc->clip_gen == layout_generation();
    // Taken out before the context is reset below, which would otherwise drop the regions' storage
    // along with the clip that may be kept.
    Region clip = std::move(dc->clip), paint_region = std::move(dc->paint_region);
    const int org_x = dc->org_x, org_y = dc->org_y;
    const uint64_t clip_gen = dc->clip_gen;
    *dc = DC{};
    // The reset cleared the identity too. Setting the kind again is what brings the handle back to
    // life.
    dc->kind = Kind::DC;
    dc->handle = h;
    dc->memory = memory;
    dc->hwnd = hwnd;
    dc->whole_window = whole;
    paint_region.clear();
    if (keep) {
        dc->org_x = org_x;
        dc->org_y = org_y;
        dc->clip_gen = clip_gen;
    } else {
        // The caller has to call recompute_clip() in this case; until then nothing can be drawn.
        clip.clear();
    }
    dc->clip = std::move(clip);
    dc->paint_region = std::move(paint_region);
    *clip_kept = keep;
    *out = h;
    return dc;
}

// Parks the context, or frees it when eight are parked already. dc may be gone afterwards, so
// callers must not touch it again. The live counts are theirs to lower.
void give_back_dc(HDC hdc, DC& dc)
{
    if (gdi->parked_dcs.size() >= kParkedDCs) {
        free_handle(hdc);
        return;
    }
    dc.kind = Kind::Free;
    gdi->parked_dcs.push_back(hdc);
}

// Returns 0 once five window contexts are out, so a program that does not release them soon gets
// none. The counts rise only after success.
HDC new_window_dc(HWND h, bool whole)
{
    if (fault(PlatformFault::GetDC)) return 0;
    if (gdi->window_dcs >= kWindowDCs) return 0;
    HDC hdc = 0;
    bool clip_kept = false;
    // The desktop is stored as window 0, which recompute_clip() takes as the whole screen.
    DC* dc = new_dc(&hdc, false, h == GetDesktopWindow() ? 0 : h, whole, &clip_kept);
    if (!dc) return 0;
    set_defaults(*dc);
    if (!clip_kept) recompute_clip(*dc);
    ++gdi->window_dcs;
    ++gdi->live_dcs;
    return hdc;
}

// Sets the ratio between logical units and pixels: with per_inch = 254, 254 units make 96 pixels.
// A negative viewport height makes y grow upwards.
void fixed_scale(DC& dc, int per_inch, bool y_up)
{
    // 96 device pixels to the inch.
    dc.win_ext_x = dc.win_ext_y = per_inch;
    dc.vp_ext_x = 96;
    dc.vp_ext_y = y_up ? -96 : 96;
}

// Shrinks the viewport extent on the axis with the larger scale and leaves the window extents
// alone. Signs are kept, so a flipped axis stays flipped.
void keep_isotropic(DC& dc)
{
    if (dc.map_mode != MM_ISOTROPIC || !dc.win_ext_x || !dc.win_ext_y) return;
    // Same scale on both axes: the smaller one wins.
    long long sx = (long long)std::abs(dc.vp_ext_x) * std::abs(dc.win_ext_y);
    // The two scales are compared by cross-multiplying, which avoids rounding. A window of 100 by
    // 100 with a viewport of 200 by 100 gives 20000 against 10000, so the viewport's width becomes
    // 100.
    long long sy = (long long)std::abs(dc.vp_ext_y) * std::abs(dc.win_ext_x);
    if (sx > sy) {
        int v = (int)((long long)std::abs(dc.vp_ext_y) * std::abs(dc.win_ext_x) / std::abs(dc.win_ext_y));
        dc.vp_ext_x = dc.vp_ext_x < 0 ? -v : v;
    } else if (sy > sx) {
        int v = (int)((long long)std::abs(dc.vp_ext_x) * std::abs(dc.win_ext_y) / std::abs(dc.win_ext_x));
        dc.vp_ext_y = dc.vp_ext_y < 0 ? -v : v;
    }
}

}  // namespace

// v * num / den in 64 bits, or 0 when den is 0. 5 * 1 / 2 gives (10 + 2) / 4 = 3, and -5 gives -3.
int scale_ratio(int v, int num, int den)
{
    if (!den) return 0;
    long long p = (long long)v * num, d = den;
    // The sign moves to the product, so the rounding below works with a positive divisor.
    if (d < 0) p = -p, d = -d;
    // to the nearest, halves away from zero
    return (int)(p >= 0 ? (2 * p + d) / (2 * d) : -((-2 * p + d) / (2 * d)));
}

// Must run before the first context is made, since set_defaults() takes its handles from these
// slots.
void init_stock_objects()
{
    stock_brush(WHITE_BRUSH, RGB(255, 255, 255));
    stock_brush(LTGRAY_BRUSH, RGB(192, 192, 192));
    stock_brush(GRAY_BRUSH, RGB(128, 128, 128));
    stock_brush(DKGRAY_BRUSH, RGB(64, 64, 64));
    stock_brush(BLACK_BRUSH, RGB(0, 0, 0));
    stock_brush(NULL_BRUSH, 0, BS_NULL);
    stock_pen(WHITE_PEN, RGB(255, 255, 255));
    stock_pen(BLACK_PEN, RGB(0, 0, 0));
    stock_pen(NULL_PEN, 0, PS_NULL);
    for (int id : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT})
        new_stock<Font>(&gdi->stock[id])->stock_id = id;
    // The 1x1 monochrome bitmap that every new memory context starts with. Being stock, it is not
    // tied to one context and many can hold it at once.
    Bitmap* b = new_stock<Bitmap>(&gdi->default_bitmap);
    b->width = b->height = 1;
    b->mono = true;
    b->px.assign(1, kBlackIndex);
}

// Rebuilds origin and clip from what the context draws on: a bitmap, the screen, or a window. The
// generation is stamped first, so the early returns count as up to date too.
void recompute_clip(DC& dc)
{
    const uint64_t layout = layout_generation();
    dc.clip_gen = layout;
    dc.clip.clear();
    dc.org_x = dc.org_y = 0;
    if (dc.memory) {
        if (Bitmap* b = get<Bitmap>(dc.bitmap)) dc.clip.add({0, 0, b->width, b->height});
        return;
    }
    // The whole screen except the frame rate box, which drawing here must not touch.
    if (!dc.hwnd) {
        dc.clip.add({0, 0, gdi->width, gdi->height});
        dc.clip.subtract(frame_rate_box());
        return;
    }
    Rect base;
    // A window without an area leaves the clip empty, and drawing then has no effect.
    if (!window_area(dc.hwnd, dc.whole_window, &base)) return;
    dc.org_x = base.l;
    dc.org_y = base.t;
    // One remembered region, valid for one window, one area and one layout. Getting contexts for
    // the same window again and again then costs a copy, not a new walk over what covers it.
    auto& last = gdi->last_clip;
    if (last.hwnd != dc.hwnd || last.whole != dc.whole_window || last.layout_gen != layout) {
        last.region = visible_region(dc.hwnd, dc.whole_window);
        last.hwnd = dc.hwnd;
        last.whole = dc.whole_window;
        last.layout_gen = layout;
    }
    dc.clip = last.region;
    // Applied to the context's copy, so the remembered region stays whole for the next context.
    if (dc.paint) dc.clip.intersect(dc.paint_region);
}

// Cuts the clip now and keeps the region as well, so that recompute_clip() can apply it again. The
// paint flag also stops new_dc() from reusing this narrowed clip later.
void paint_only(HDC hdc, const Region& update)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return;
    dc->paint = true;
    dc->paint_region = update;
    dc->clip.intersect(update);
}

// Takes one 0x00RRGGBB value per pixel, row after row, and stores palette indexes. The pixel store
// gets the size of rgb, so width times height must equal its length.
HBITMAP new_bitmap(int width, int height, const std::vector<uint32_t>& rgb)
{
    HBITMAP h = 0;
    Bitmap* b = make<Bitmap>(&h);
    if (!b) return 0;
    b->width = width;
    b->height = height;
    b->px.resize(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) b->px[i] = index_of(rgb[i] & 0xFFFFFF);
    ++gdi->live_gdi;
    return h;
}

// The handle 1 stands for system colour 0, and so on up. For 0 or a higher handle, *ok is false
// and the returned 0 is not a colour.
COLORREF system_brush_color(HBRUSH hbr, bool* ok)
{
    // The system colours' numbers plus 1 stand for brushes of those colours.
    *ok = hbr && hbr <= COLOR_BTNHIGHLIGHT + 1;
    return *ok ? GetSysColor(hbr - 1) : 0;
}

}  // namespace plat

using namespace plat;

// Counts contexts handed out; parked ones are not included.
int platform_live_dcs() { return gdi->live_dcs; }
int platform_live_gdi_objects() { return gdi->live_gdi; }

HGDIOBJ GetStockObject(int id)
{
    if (id < 0 || id >= (int)gdi->stock.size()) return 0;
    return gdi->stock[id];
}

HDC GetDC(HWND h)
{
    if (h && !lookup(h, Kind::Window)) return 0;
    return new_window_dc(h, false);
}

HDC GetWindowDC(HWND h)
{
    if (h && !lookup(h, Kind::Window)) return 0;
    return new_window_dc(h, true);
}

// The window argument is not used. Memory contexts are refused, as they belong to DeleteDC() and
// do not count towards the five.
int ReleaseDC(HWND, HDC hdc)
{
    DC* dc = get<DC>(hdc);
    if (!dc || dc->memory) return 0;
    give_back_dc(hdc, *dc);
    --gdi->window_dcs;
    --gdi->live_dcs;
    return 1;
}

// hdc is only checked, and none of its settings carry over. 0 is accepted too.
HDC CreateCompatibleDC(HDC hdc)
{
    if (hdc && !get<DC>(hdc)) return 0;
    HDC h = 0;
    bool clip_kept = false;
    DC* dc = new_dc(&h, true, 0, false, &clip_kept);
    if (!dc) return 0;
    // Set before recompute_clip(), which takes the clip of a memory context from its bitmap.
    dc->bitmap = gdi->default_bitmap;
    set_defaults(*dc);
    recompute_clip(*dc);
    ++gdi->live_dcs;
    return h;
}

BOOL DeleteDC(HDC hdc)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !dc->memory) return FALSE;
    // The bitmap stays: it only leaves the context.
    if (Bitmap* b = get<Bitmap>(dc->bitmap); b && b->selected_in == hdc) b->selected_in = 0;
    give_back_dc(hdc, *dc);
    --gdi->live_dcs;
    return TRUE;
}

// Returns what was selected before, so that a caller can put it back, or 0 when nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DC* dc = get<DC>(hdc);
    Object* o = lookup_any(h);
    if (!dc || !o || fault(PlatformFault::SelectObject)) return 0;
    HGDIOBJ prev = 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        if (!dc->memory) return 0;
        // A bitmap can be in one memory context at a time; selecting it again into the same one is
        // allowed.
        if (b->selected_in && b->selected_in != hdc) return 0;
        prev = dc->bitmap;
        // The outgoing bitmap is released before the new one is marked. In this order, selecting
        // the same bitmap again leaves it marked.
        if (Bitmap* old = get<Bitmap>(prev); old && old->selected_in == hdc) old->selected_in = 0;
        if (!b->stock) b->selected_in = hdc;
        dc->bitmap = h;
        // The clip follows the new bitmap's size.
        recompute_clip(*dc);
        return prev;
    }
    case Kind::Brush: prev = dc->brush, dc->brush = h; return prev;
    case Kind::Pen: prev = dc->pen, dc->pen = h; return prev;
    case Kind::Font: prev = dc->font, dc->font = h; return prev;
    default: return 0;
    }
}

// An object still selected is refused and stays alive, so it has to be selected out first.
BOOL DeleteObject(HGDIOBJ h)
{
    Object* o = lookup_any(h);
    if (!o) return FALSE;
    switch (o->kind) {
    case Kind::Bitmap:
    case Kind::Brush:
    case Kind::Pen:
    case Kind::Font: break;
    default: return FALSE;
    }
    if (static_cast<GdiObject*>(o)->stock) return TRUE;
    // A bitmap records its context; for the other kinds the contexts are searched.
    const bool selected = o->kind == Kind::Bitmap ? static_cast<Bitmap*>(o)->selected_in != 0 : selected_anywhere(h);
    if (selected) return FALSE;
    free_handle(h);
    --gdi->live_gdi;
    return TRUE;
}

int GetObject(HGDIOBJ h, int size, void FAR* out)
{
    Object* o = lookup_any(h);
    if (!o) return 0;
    // Without a buffer the answer is the size needed. Otherwise at most size bytes are copied, so
    // a short buffer gets the start of the record, and a negative size copies nothing.
    auto fill = [&](const void* rec, int rec_size) {
        if (!out) return rec_size;
        int n = std::clamp(size, 0, rec_size);
        std::memcpy(out, rec, (size_t)n);
        return n;
    };
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = (int16_t)b->width;
        bm.bmHeight = (int16_t)b->height;
        // Monochrome rows are padded to 16 bits: a width of 17 gives 32 / 16 * 2 = 4 bytes. Colour
        // is reported as 32 bits a pixel, although the store holds an index for each.
        bm.bmWidthBytes = (int16_t)(b->mono ? (b->width + 15) / 16 * 2 : b->width * 4);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = b->mono ? 1 : 32;
        bm.bmBits = nullptr;
        return fill(&bm, (int)sizeof bm);
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->color, 0};
        return fill(&lb, (int)sizeof lb);
    }
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(o);
        LOGPEN lp{p->style, {(int16_t)p->width, 0}, p->color};
        return fill(&lp, (int)sizeof lp);
    }
    default: return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF c)
{
    HBRUSH h = 0;
    Brush* b = make<Brush>(&h);
    if (!b) return 0;
    b->color = c & 0xFFFFFF;
    ++gdi->live_gdi;
    return h;
}

// An unknown style is refused, while a width of 0 or less becomes 1.
HPEN CreatePen(int style, int width, COLORREF c)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    HPEN h = 0;
    Pen* p = make<Pen>(&h);
    if (!p) return 0;
    p->style = (UINT)style;
    p->width = std::max(1, width);
    p->color = c & 0xFFFFFF;
    ++gdi->live_gdi;
    return h;
}

namespace {

// Starts all black, one byte per pixel, for monochrome too.
HBITMAP new_bitmap(int w, int h, bool mono)
{
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return 0;
    HBITMAP hb = 0;
    Bitmap* b = make<Bitmap>(&hb);
    if (!b) return 0;
    b->width = w;
    b->height = h;
    b->mono = mono;
    b->px.assign((size_t)w * h, kBlackIndex);
    ++gdi->live_gdi;
    return hb;
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h)
{
    // The context has to exist. A window's context gives a colour bitmap, as does a memory context
    // holding one.
    DC* dc = get<DC>(hdc);
    if (!dc) return 0;
    // Compatible with a fresh memory context means monochrome, as its 1x1 bitmap is.
    bool mono = false;
    if (dc->memory)
        if (Bitmap* b = get<Bitmap>(dc->bitmap)) mono = b->mono;
    return new_bitmap(w, h, mono);
}

// Accepts one plane of 1, 24 or 32 bits. Without data the bitmap stays black; with it, data must
// hold every padded row, since its length cannot be checked here.
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bits, const void FAR* data)
{
    if (planes != 1 || (bits != 1 && bits != 24 && bits != 32)) return 0;
    HBITMAP hb = new_bitmap(w, h, bits == 1);
    Bitmap* b = get<Bitmap>(hb);
    if (!b || !data) return hb;
    auto* bytes = static_cast<const BYTE*>(data);
    if (bits == 1) {
        // Rows are padded to 16 bits, and the top bit of a byte is its leftmost pixel.
        int stride = (w + 15) / 16 * 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b->px[(size_t)y * w + x] = (bytes[y * stride + x / 8] & (0x80 >> (x % 8))) ? kWhiteIndex : kBlackIndex;
    } else {
        int bpp = bits / 8;
        // Rounded up to an even count: 3 pixels of 3 bytes are 9, so a row takes 10.
        int stride = (w * bpp + 1) & ~1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The bytes come as blue, green, red. The fourth one of a 32-bit pixel is ignored.
                const BYTE* p = bytes + y * stride + x * bpp;
                b->px[(size_t)y * w + x] = index_of((uint32_t)(p[2] << 16 | p[1] << 8 | p[0]));
            }
    }
    return hb;
}

COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->bk_color;
    // Only 24 bits are kept, so a stored colour cannot be mistaken for CLR_INVALID.
    dc->bk_color = c & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC hdc)
{
    DC* dc = get<DC>(hdc);
    return dc ? dc->bk_color : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->text_color;
    dc->text_color = c & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC hdc)
{
    DC* dc = get<DC>(hdc);
    return dc ? dc->text_color : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    DC* dc = get<DC>(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bk_mode;
    dc->bk_mode = mode;
    return old;
}

int GetBkMode(HDC hdc)
{
    DC* dc = get<DC>(hdc);
    return dc ? dc->bk_mode : 0;
}

// Sets the extents for the new mode and leaves both origins as they are. Returns the former mode,
// or 0 for an unknown one.
int SetMapMode(HDC hdc, int mode)
{
    DC* dc = get<DC>(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->map_mode;
    dc->map_mode = mode;
    switch (mode) {
    case MM_TEXT: dc->win_ext_x = dc->win_ext_y = dc->vp_ext_x = dc->vp_ext_y = 1; break;
    // The number is how many units make an inch: 254 tenths of a millimetre, 1440 twips. In all
    // five fixed modes y grows upwards.
    case MM_LOMETRIC: fixed_scale(*dc, 254, true); break;
    case MM_HIMETRIC: fixed_scale(*dc, 2540, true); break;
    case MM_LOENGLISH: fixed_scale(*dc, 100, true); break;
    case MM_HIENGLISH: fixed_scale(*dc, 1000, true); break;
    case MM_TWIPS: fixed_scale(*dc, 1440, true); break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // Coming from MM_TEXT the scale starts at one to one; from another mode the extents carry
        // over.
        if (old == MM_TEXT) dc->win_ext_x = dc->win_ext_y = dc->vp_ext_x = dc->vp_ext_y = 1;
        keep_isotropic(*dc);
        break;
    }
    return old;
}

int GetMapMode(HDC hdc)
{
    DC* dc = get<DC>(hdc);
    return dc ? dc->map_mode : 0;
}

DWORD SetViewportOrg(HDC hdc, int x, int y)
{
    DC* dc = get<DC>(hdc);
    return dc ? exchange_pair(dc->vp_org_x, dc->vp_org_y, x, y) : 0;
}

DWORD SetWindowOrg(HDC hdc, int x, int y)
{
    DC* dc = get<DC>(hdc);
    return dc ? exchange_pair(dc->win_org_x, dc->win_org_y, x, y) : 0;
}

// A refused call changes nothing and returns the extents in force. In MM_ISOTROPIC the viewport
// may be shrunk at once, so set the window extents first: window 200 by 100, then viewport 200 by
// 100, keeps both, while the other order, starting from extents of 1, ends with a viewport of 100
// by 50.
DWORD SetViewportExt(HDC hdc, int x, int y)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return 0;
    // Extents mean something only in the two scalable mapping modes.
    if (!((dc->map_mode == MM_ISOTROPIC || dc->map_mode == MM_ANISOTROPIC) && x && y))
        return (DWORD)MAKELONG(dc->vp_ext_x, dc->vp_ext_y);
    DWORD old = exchange_pair(dc->vp_ext_x, dc->vp_ext_y, x, y);
    keep_isotropic(*dc);
    return old;
}

DWORD SetWindowExt(HDC hdc, int x, int y)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return 0;
    // Extents mean something only in the two scalable mapping modes.
    if (!((dc->map_mode == MM_ISOTROPIC || dc->map_mode == MM_ANISOTROPIC) && x && y))
        return (DWORD)MAKELONG(dc->win_ext_x, dc->win_ext_y);
    DWORD old = exchange_pair(dc->win_ext_x, dc->win_ext_y, x, y);
    keep_isotropic(*dc);
    return old;
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int n)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < n; ++i) {
        int x = pts[i].x, y = pts[i].y;
        to_device(*dc, x, y);
        // to_device() includes the context's place on the screen; taking it off makes the result
        // relative to the window or bitmap.
        pts[i].x = (int16_t)(x - dc->org_x);
        pts[i].y = (int16_t)(y - dc->org_y);
    }
    return TRUE;
}

// Undoes the mapping in reverse: viewport origin off, extents swapped, window origin on. In
// MM_LOMETRIC with a viewport origin of 10, 10 and no window origin, the device point 106, 106
// becomes 254, -254.
BOOL DPtoLP(HDC hdc, LPPOINT pts, int n)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < n; ++i) {
        int x = pts[i].x - dc->vp_org_x, y = pts[i].y - dc->vp_org_y;
        pts[i].x = (int16_t)(scale(x, dc->win_ext_x, dc->vp_ext_x) + dc->win_org_x);
        pts[i].y = (int16_t)(scale(y, dc->win_ext_y, dc->vp_ext_y) + dc->win_org_y);
    }
    return TRUE;
}
