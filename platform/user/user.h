// USER: what the other parts ask of the windowing part: where a window is
// and what of it shows, the icons it keeps, the frame rate's box.
#pragma once

#include <vector>

#include "platform/internal.h"

namespace plat {

struct Icon : Object {
    static constexpr Kind kKind = Kind::Icon;
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // alpha 0 (transparent) or 0xFF
};

// Its window rectangle (whole_window) or its client rectangle, in screen
// coordinates; false when h is no window.
bool window_area(HWND h, bool whole_window, Rect* out);
// What of a window shows: what no window above it covers, within its
// parents, without the children it clips.
Region visible_region(HWND h, bool whole_window);
// Changes whenever what covers what may have changed.
uint64_t layout_generation();
// Something that covered this part of the screen went away.
void expose(const Rect& screen_rect);

// The frame rate's box in the screen's corner: empty when not shown.
Rect frame_rate_box();
// The host took these changed rectangles; drained: none is left.
void frame_rate_taken(const RECT* rects, size_t n, bool drained);

}  // namespace plat
