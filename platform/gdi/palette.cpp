// GDI: the palette every surface's bytes index: a colour gains an entry the
// first time it is drawn, and past 256 colours a new one takes the nearest.
#include "platform/gdi/gdi_state.h"

namespace plat {

namespace {

// Serials come from one count for the whole process, so that a palette never
// has one that an earlier palette had: a host that kept a table from before
// a restart remakes it.
uint64_t serials = 0;

// Beyond this many keys the nearest colours found for a full palette are no
// longer noted: the table keeps empty slots, so every probe ends.
constexpr uint32_t kMaxKeys = Palette::kSlots * 3 / 4;

// The sixteen colours of the old 16-colour displays, in their order.
constexpr uint32_t kFirstColours[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
static_assert(kFirstColours[kBlackIndex] == 0x000000 && kFirstColours[kWhiteIndex] == 0xFFFFFF);

void note(uint32_t rgb, uint8_t px)
{
    Palette& p = gdi->palette;
    uint32_t s = Palette::slot_of(rgb);
    while (p.key[s]) s = (s + 1) & (Palette::kSlots - 1);
    p.key[s] = rgb | Palette::kHeld;
    p.index[s] = px;
    ++p.keys;
}

uint8_t nearest(uint32_t rgb)
{
    const Palette& p = gdi->palette;
    int best = 0;
    long long best_distance = -1;
    for (int i = 0; i < p.colours; ++i) {
        const uint32_t c = p.rgb[(size_t)i];
        const long long dr = (long long)((c >> 16) & 0xFF) - ((rgb >> 16) & 0xFF);
        const long long dg = (long long)((c >> 8) & 0xFF) - ((rgb >> 8) & 0xFF);
        const long long db = (long long)(c & 0xFF) - (rgb & 0xFF);
        const long long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
    }
    return (uint8_t)best;
}

}  // namespace

void palette_start()
{
    Palette& p = gdi->palette;
    p = Palette{};
    for (uint32_t c : kFirstColours) {
        p.rgb[(size_t)p.colours] = c;
        note(c, (uint8_t)p.colours++);
    }
    p.serial = ++serials;
}

uint8_t add_colour(uint32_t rgb)
{
    Palette& p = gdi->palette;
    rgb &= 0xFFFFFF;
    if (p.colours < Palette::kEntries) {
        const uint8_t px = (uint8_t)p.colours++;
        p.rgb[px] = rgb;
        p.serial = ++serials;
        note(rgb, px);
        return px;
    }
    const uint8_t px = nearest(rgb);
    if (p.keys < kMaxKeys) note(rgb, px);
    return px;
}

uint8_t to_pixel(COLORREF c) { return index_of(rgb_of(c)); }

COLORREF to_colorref(uint8_t px) { return colorref_of(rgb_at(px)); }

}  // namespace plat
