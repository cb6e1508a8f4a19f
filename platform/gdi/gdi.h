// GDI: what the other parts ask of the drawing part: the screen, filling
// and text on a context, the platform's fonts, bitmaps from pixels.
#pragma once

#include <vector>

#include "platform/internal.h"

namespace plat {

// The screen and every bitmap hold one byte a pixel, an index into the one
// palette (palette.cpp), whose entries are 0x00RRGGBB.
inline uint32_t rgb_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF colorref_of(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }
// A colour's index, given an entry when it is new; past a full palette, the
// nearest one's.
uint8_t to_pixel(COLORREF c);
COLORREF to_colorref(uint8_t px);

// ---- The screen (screen.cpp) -------------------------------------------------------
int screen_width();
int screen_height();
void fill_screen(const Rect& r, uint8_t px);

// ---- Contexts (gdi.cpp, draw.cpp) -------------------------------------------------------
// Fills a device rectangle of a context, within its clip.
void fill_on(HDC hdc, const Rect& device_rect, uint8_t px);
// BeginPaint's context: drawing on it keeps to update (screen coordinates).
void paint_only(HDC hdc, const Region& update);
// A colour bitmap of these colours (0x00RRGGBB, row by row); 0 when none
// can be made.
HBITMAP new_bitmap(int width, int height, const std::vector<uint32_t>& rgb);

// ---- Text (font.cpp) ------------------------------------------------------------
// One sans-serif face found through fontconfig, drawn in one colour without
// smoothing; sizes in pixels.
struct FontMetrics {
    int height = 13;  // ascent + descent
    int ascent = 10;
    int descent = 3;
    int ave_width = 6;  // the dialog's horizontal base unit
    int max_width = 12;
};

// The pixel size of the platform's 8-point text (captions, dialogs, message
// boxes); font.cpp makes it and says why it is what it is.
extern const int kStandardPixels;

int font_pixels(HGDIOBJ font);      // the size of a font handle (stock fonts: the standard size)
HFONT font_for_points(int points);  // a font of the platform's own, never freed
FontMetrics font_metrics(int pixels);
int char_advance(int pixels, BYTE ch);
int text_width(int pixels, const char* s, int n);
// Glyphs with their cell's top left at the device point, in the colour,
// within the context's clip and, when given, the device rectangle.
void draw_text_on(HDC hdc, int x, int y, const char* s, int n, uint8_t colour, int pixels, const Rect* clip);
// The same straight onto the screen, within clip (screen coordinates).
void draw_text_on_screen(const Rect& clip, int x, int y, const char* s, int n, uint8_t colour, int pixels);
void fonts_start();

}  // namespace plat
