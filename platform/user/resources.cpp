// USER: resources: bitmaps and icons from a module's device-independent bitmaps,
// and the platform's own icons and cursors.
#include <cstring>

#include "platform/user/user_state.h"

namespace plat {

namespace {

// Turns the bytes of stored bitmaps into pixels of the form 0xRRGGBB, top row first, and makes
// bitmaps and icons from them. parse_dib checks the header and points a Dib at the pixel data, and
// read_rows expands that data; decode_dib uses the pair for a whole picture, decode_icon for a
// picture with a mask below it. LoadBitmap and LoadIcon find the resource and call these. Icons
// from a module are kept in that module, while the stock icons and cursors are made on first use
// and kept in the user state.
uint32_t u32(const BYTE* p) { return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24); }
// Multi-byte fields are put together byte by byte, low byte first, so the data needs no alignment.
uint16_t u16(const BYTE* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Borrows its pixels: bits points into the bytes given to parse_dib, which must outlive the Dib.
// The palette is a copy.
struct Dib {
    int width = 0, height = 0;  // height as stored: positive bottom-up, negative top-down
    int bpp = 0;
    std::vector<uint32_t> palette;
    const BYTE* bits = nullptr;
    size_t bits_size = 0;
};

// Accepts two header forms. The 12-byte one has 16-bit sizes and palette entries of 3 bytes; those
// of 40 bytes or more have 32-bit sizes and entries of 4 bytes. On failure dib may be partly
// filled and must not be used.
bool parse_dib(const BYTE* data, size_t size, Dib& dib)
{
    // Twelve bytes cover every field read from the short header; the longer form is checked again
    // before its later fields are read.
    if (size < 12) return false;
    uint32_t header = u32(data);
    size_t palette_entry = 4;
    uint32_t colours = 0;
    if (header == 12) {
        dib.width = u16(data + 4);
        dib.height = (int16_t)u16(data + 6);
        if (u16(data + 8) != 1) return false;
        dib.bpp = u16(data + 10);
        palette_entry = 3;
    } else {
        if (header < 40 || size < header) return false;
        dib.width = (int32_t)u32(data + 4);
        dib.height = (int32_t)u32(data + 8);
        if (u16(data + 12) != 1) return false;
        dib.bpp = u16(data + 14);
        if (u32(data + 16) != 0) return false;  // compressed bitmaps are not read
        colours = u32(data + 32);
    }
    if (dib.width <= 0 || dib.width > 8192 || dib.height == 0 || std::abs(dib.height) > 8192) return false;
    if (dib.bpp != 1 && dib.bpp != 4 && dib.bpp != 8 && dib.bpp != 24 && dib.bpp != 32) return false;
    // A count of zero, or one too large for the depth, means a full palette: 2, 16 or 256 entries.
    // The short header carries no count, so it ends up here as well.
    if (dib.bpp <= 8 && (colours == 0 || colours > (1u << dib.bpp))) colours = 1u << dib.bpp;
    if (dib.bpp > 8) colours = 0;
    size_t at = header;
    // The palette follows the header directly. For a 40-byte header and 16 colours it takes 16 * 4
    // = 64 bytes, so the pixels start at byte 104.
    if (at + colours * palette_entry > size) return false;
    for (uint32_t i = 0; i < colours; ++i, at += palette_entry) {
        const BYTE* e = data + at;
        // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
        dib.palette.push_back((uint32_t)(e[2] << 16 | e[1] << 8 | e[0]));
    }
    dib.bits = data + at;
    dib.bits_size = size - at;
    return true;
}

// Rows are padded to a multiple of 4 bytes. A row of 10 pixels at 24 bits is 240 bits: (240 + 31)
// / 32 * 4 = 32 bytes, of which 30 hold pixels.
size_t stride_of(int width, int bpp) { return ((size_t)width * bpp + 31) / 32 * 4; }

// Row y of the picture, top row 0, into out (width pixels).
bool read_rows(const Dib& dib, int rows, const BYTE* bits, size_t bits_size, std::vector<uint32_t>& out)
{
    size_t stride = stride_of(dib.width, dib.bpp);
    // This one check covers all the row reads below, and it comes before out is touched, so a
    // failed call leaves out as it was.
    if (stride * rows > bits_size) return false;
    out.assign((size_t)dib.width * rows, 0);
    bool bottom_up = dib.height > 0;
    for (int y = 0; y < rows; ++y) {
        // In a bottom-up picture the last stored row is the top one: with 32 rows, y = 0 reads
        // stored row 31.
        const BYTE* row = bits + stride * (size_t)(bottom_up ? rows - 1 - y : y);
        uint32_t* dst = &out[(size_t)y * dib.width];
        for (int x = 0; x < dib.width; ++x) {
            uint32_t v = 0;
            switch (dib.bpp) {
            case 1: {
                // The leftmost pixel is in the highest bit: x = 9 is bit 6 of byte 1.
                unsigned i = (row[x / 8] >> (7 - x % 8)) & 1;
                // The palette may hold fewer colours than the depth allows, so an index past its
                // end gives black.
                v = i < dib.palette.size() ? dib.palette[i] : 0;
                break;
            }
            case 4: {
                // Two pixels share a byte, the even x in the high half.
                unsigned i = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
                v = i < dib.palette.size() ? dib.palette[i] : 0;
                break;
            }
            case 8: v = row[x] < dib.palette.size() ? dib.palette[row[x]] : 0; break;
            case 24: v = (uint32_t)(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]); break;
            // The fourth byte is dropped here; opacity is added by the icon code.
            case 32: v = (uint32_t)(row[4 * x + 2] << 16 | row[4 * x + 1] << 8 | row[4 * x]); break;
            }
            dst[x] = v;
        }
    }
    return true;
}

HCURSOR new_cursor(int shape)
{
    HCURSOR h = 0;
    if (Cursor* c = make<Cursor>(&h)) c->shape = shape;
    return h;
}

// The platform's icons: a disc with a mark, in the colours the desktop uses
// for stop, question, warning and information.
HICON draw_stock_icon(int id)
{
    HICON h = 0;
    Icon* icon = make<Icon>(&h);
    if (!icon) return 0;
    icon->width = icon->height = 32;
    // Zero is fully transparent, so pixels never drawn let the background through.
    icon->argb.assign(32 * 32, 0);
    // Makes the pixel opaque. It checks no bounds, so the shapes below must stay within 0 to 31.
    auto put = [&](int x, int y, uint32_t rgb) { icon->argb[(size_t)y * 32 + x] = 0xFF000000u | rgb; };
    uint32_t disc = 0xFFFFFF, mark = 0;
    switch (id) {
    case 32513: disc = 0xFF0000, mark = 0xFFFFFF; break;  // hand
    case 32514: disc = 0x00FF00, mark = 0x000000; break;  // question
    case 32515: disc = 0xFFFF00, mark = 0x000000; break;  // exclamation
    case 32516: disc = 0x0000FF, mark = 0xFFFFFF; break;  // asterisk
    }
    // This one is no disc but a small window: a dark blue title bar over a white area with black
    // left, right and bottom edges.
    if (id == 32512) {
        for (int y = 2; y < 30; ++y)
            for (int x = 2; x < 30; ++x) put(x, y, (y < 8) ? 0x000080 : (x == 2 || x == 29 || y == 29 ? 0 : 0xFFFFFF));
        return h;
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Coordinates are doubled so that the centre, at 15.5, becomes a whole number. At x =
            // 1, y = 16 the offsets are -29 and 1, giving 842, which lies between 784 and 900 and
            // so is black rim; at x = 0 the 961 is outside.
            int dx = 2 * x - 31, dy = 2 * y - 31;
            int d2 = dx * dx + dy * dy;
            if (d2 <= 30 * 30) put(x, y, d2 >= 28 * 28 ? 0 : disc);
        }
    // The right and bottom edges are not drawn, so bar(14, 6, 18, 20) is 4 pixels wide and 14
    // high.
    auto bar = [&](int l, int t, int r, int b) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) put(x, y, mark);
    };
    switch (id) {
    case 32513:  // a cross
        // Each step draws one row of both strokes, 3 pixels wide and mirrored: i = 9 fills columns
        // 9 to 11 and 20 to 22.
        for (int i = 9; i < 23; ++i) bar(i, i, i + 3, i + 1), bar(31 - i - 2, i, 31 - i + 1, i + 1);
        break;
    case 32514:
        bar(11, 7, 21, 10), bar(18, 10, 21, 16), bar(14, 15, 19, 18), bar(14, 18, 17, 21), bar(14, 23, 17, 26);
        break;
    case 32515: bar(14, 6, 18, 20), bar(14, 23, 18, 27); break;
    case 32516: bar(14, 6, 18, 10), bar(14, 13, 18, 26); break;
    }
    return h;
}

}  // namespace

// The height handed back is positive, whichever way the rows were stored. On failure none of the
// three outputs is changed.
bool decode_dib(const BYTE* data, size_t size, int* width, int* height, std::vector<uint32_t>* px)
{
    Dib dib;
    if (!parse_dib(data, size, dib)) return false;
    int rows = std::abs(dib.height);
    if (!read_rows(dib, rows, dib.bits, dib.bits_size, *px)) return false;
    *width = dib.width;
    *height = rows;
    return true;
}

HICON decode_icon(const ModuleResource& group, HINSTANCE hinst)
{
    // The group names its images; the 32 by 32 one is taken, else the first.
    const BYTE* g_data = group.bytes.data();
    size_t g_size = group.bytes.size();
    if (g_size < 6 || u16(g_data + 2) != 1) return 0;
    int count = u16(g_data + 4);
    // The 6-byte head is followed by 14 bytes per image, all of which must be present before the
    // loop reads them.
    if (g_size < 6 + (size_t)count * 14 || count == 0) return 0;
    int pick = 0;
    for (int i = 0; i < count; ++i)
        if (g_data[6 + i * 14] == 32 && g_data[6 + i * 14 + 1] == 32) {
            pick = i;
            break;
        }
    // The image's resource id is the last two bytes of its entry: for pick = 1 that is offset 6 +
    // 14 + 12 = 32.
    WORD image_id = u16(g_data + 6 + pick * 14 + 12);
    const ModuleResource* image = find_resource(hinst, RT_ICON, MAKEINTRESOURCE(image_id));
    if (!image) return 0;
    Dib dib;
    if (!parse_dib(image->bytes.data(), image->bytes.size(), dib) || dib.height <= 0 || dib.height % 2) return 0;
    // The stored height counts the colour picture and the transparency mask.
    int rows = dib.height / 2;
    dib.height = rows;
    std::vector<uint32_t> colour;
    if (!read_rows(dib, rows, dib.bits, dib.bits_size, colour)) return 0;
    size_t colour_bytes = stride_of(dib.width, dib.bpp) * rows;
    size_t mask_stride = stride_of(dib.width, 1);
    // read_rows has checked the colour rows alone, so the mask needs its own check. At 32 by 32
    // with 4 bits, the colours take 16 * 32 = 512 bytes and the mask 4 * 32 = 128, so 640 are
    // needed.
    if (colour_bytes + mask_stride * rows > dib.bits_size) return 0;
    const BYTE* mask = dib.bits + colour_bytes;
    HICON h = 0;
    // The icon is made after the last check on the data, so bad data leaves no half-built object
    // behind.
    Icon* icon = make<Icon>(&h);
    if (!icon) return 0;
    icon->width = dib.width;
    icon->height = rows;
    icon->argb.resize(colour.size());
    for (int y = 0; y < rows; ++y) {
        // The mask is stored bottom-up too, with its own stride of one bit per pixel.
        const BYTE* mrow = mask + mask_stride * (size_t)(rows - 1 - y);
        for (int x = 0; x < dib.width; ++x) {
            bool clear = (mrow[x / 8] >> (7 - x % 8)) & 1;
            uint32_t c = colour[(size_t)y * dib.width + x];
            // A set mask bit makes the pixel transparent and its colour is dropped; otherwise the
            // colour becomes opaque.
            icon->argb[(size_t)y * dib.width + x] = clear ? 0 : (0xFF000000u | c);
        }
    }
    return h;
}

// Repeated calls for a shape give the same handle, so callers share one cursor. Shapes outside the
// list give 0.
HCURSOR stock_cursor(int shape)
{
    static const int known[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642, 32643, 32644, 32645};
    if (std::find(std::begin(known), std::end(known), shape) == std::end(known)) return 0;
    auto it = user->stock_cursors.find(shape);
    if (it != user->stock_cursors.end()) return it->second;
    return user->stock_cursors[shape] = new_cursor(shape);
}

HICON stock_icon(int id)
{
    if (id < 32512 || id > 32516) return 0;
    auto it = user->stock_icons.find(id);
    if (it != user->stock_icons.end()) return it->second;
    return user->stock_icons[id] = draw_stock_icon(id);
}

}  // namespace plat

using namespace plat;

HBITMAP LoadBitmap(HINSTANCE hinst, LPCSTR name)
{
    if (fault(PlatformFault::LoadBitmap)) return 0;
    const ModuleResource* r = find_resource(hinst, RT_BITMAP, name);
    if (!r) return 0;
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    if (!decode_dib(r->bytes.data(), r->bytes.size(), &width, &height, &px)) return 0;
    return new_bitmap(width, height, px);
}

HICON LoadIcon(HINSTANCE hinst, LPCSTR name)
{
    // Without a module only the numbered stock icons can be asked for; a text name gives 0.
    if (!hinst) return IS_INTRESOURCE(name) ? stock_icon((int)(uintptr_t)name) : 0;
    Module* m = get<Module>(hinst);
    if (!m || !name) return 0;
    // Built by appending: GCC 12 at -O3 takes "#" + std::to_string(...) for an
    // overlapping copy inside std::string (a false -Wrestrict).
    std::string key =
        IS_INTRESOURCE(name) ? std::string("#").append(std::to_string((uintptr_t)name)) : std::string(name);
    // Upper case makes names that differ only in case share one entry. A numeric id is kept as
    // text, so 7 becomes "#7".
    AnsiUpper(key.data());
    auto it = m->icons.find(key);
    if (it != m->icons.end()) return it->second;
    const ModuleResource* group = find_resource(hinst, RT_GROUP_ICON, name);
    HICON h = group ? decode_icon(*group, hinst) : 0;
    // A failed load is not remembered, so the next call tries again.
    if (h) m->icons[key] = h;
    return h;
}

// Takes the first group icon, in module and resource order, that decodes and fits. argb needs room
// for max_pixels values; if nothing is found, the outputs stay untouched.
bool platform_program_icon(uint32_t* argb, int max_pixels, int* width, int* height)
{
    for (HINSTANCE h : loaded_modules()) {
        Module* m = get<Module>(h);
        if (!m) continue;
        for (const ModuleResource& r : m->resources) {
            if (r.type != RT_GROUP_ICON) continue;
            Icon* icon = get<Icon>(LoadIcon(h, r.name ? r.name : MAKEINTRESOURCE(r.id)));
            // An icon that is too large is passed over, not cut down: a 32 by 32 icon needs
            // max_pixels of at least 1024.
            if (!icon || icon->width * icon->height > max_pixels) continue;
            std::copy(icon->argb.begin(), icon->argb.end(), argb);
            *width = icon->width;
            *height = icon->height;
            return true;
        }
    }
    return false;
}
