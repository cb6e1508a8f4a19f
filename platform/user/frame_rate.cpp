// USER: the frame rate in the screen's bottom-left corner, as xscreensaver's hacks
// show theirs: a black box above every window, which no window draws over
// and which input passes through, holding the frames shown and the share of
// one processor used, each over the last second. A frame is a batch of
// changes the host took out of the screen, until none were left.
#include <time.h>

#include <cstdio>

#include "platform/user/ui.h"

namespace plat {

namespace {

constexpr int kTextPixels = 18;
constexpr int kMargin = 6;   // between the box and the screen's edges
constexpr int kPadding = 4;  // between the text and the box's edges
constexpr uint64_t kEveryMs = 1000;

uint64_t cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// The box holds the widest lines its numbers make, so it never changes size.
Rect box_for_screen()
{
    const FontMetrics m = font_metrics(kTextPixels);
    const char* widest[] = {"FPS: 999.9", "Load: 100.0%"};
    int w = 0;
    for (const char* s : widest) w = std::max(w, text_width(kTextPixels, s, lstrlen(s)));
    const int bw = w + 2 * kPadding, bh = 2 * m.height + 2 * kPadding;
    return {kMargin, screen_height() - kMargin - bh, kMargin + bw, screen_height() - kMargin};
}

}  // namespace

void frame_rate_paint()
{
    FrameRate& f = user->frame_rate;
    if (f.box.empty()) return;
    fill_screen(f.box, to_pixel(RGB(0, 0, 0)));
    // Straight onto the screen: the windows' contexts leave the box out.
    const FontMetrics m = font_metrics(kTextPixels);
    for (int i = 0; i < 2; ++i)
        draw_text_on_screen(f.box, f.box.l + kPadding, f.box.t + kPadding + i * m.height, f.lines[i].c_str(),
                            (int)f.lines[i].size(), to_pixel(RGB(255, 255, 255)), kTextPixels);
}

void frame_rate_look()
{
    FrameRate& f = user->frame_rate;
    if (f.box.empty()) return;
    const uint64_t now = now_ms();
    if (now - f.since_ms < kEveryMs) return;
    const uint64_t cpu = cpu_ns();
    const double seconds = double(now - f.since_ms) / 1000.0;
    char fps[32], load[32];
    std::snprintf(fps, sizeof fps, "FPS: %5.1f", std::min(999.9, f.frames / seconds));
    std::snprintf(load, sizeof load, "Load: %.1f%%", std::min(100.0, double(cpu - f.cpu_since_ns) / 1e7 / seconds));
    f.lines[0] = fps;
    f.lines[1] = load;
    f.since_ms = now;
    f.cpu_since_ns = cpu;
    f.frames = 0;
    frame_rate_paint();
}

Rect frame_rate_box() { return user->frame_rate.box; }

void frame_rate_taken(const RECT* rects, size_t n, bool drained)
{
    FrameRate& f = user->frame_rate;
    if (f.box.empty()) return;
    for (size_t i = 0; i < n; ++i)
        if (!f.box.contains(Rect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom})) f.batch = true;
    if (drained && f.batch) {
        ++f.frames;
        f.batch = false;
    }
}

}  // namespace plat

using namespace plat;

void platform_show_frame_rate(bool on)
{
    FrameRate& f = user->frame_rate;
    const Rect old = f.box;
    if (on == !old.empty()) return;
    f = FrameRate{};
    if (on) {
        f.box = box_for_screen();
        f.lines[0] = "FPS:";
        f.lines[1] = "Load:";
        f.since_ms = now_ms();
        f.cpu_since_ns = cpu_ns();
    }
    ++user->layout_gen;  // the windows' contexts take the box out, or back
    if (on)
        frame_rate_paint();
    else
        expose(old);
}

bool platform_frame_rate_text(std::string* first, std::string* second)
{
    const FrameRate& f = user->frame_rate;
    if (f.box.empty()) return false;
    *first = f.lines[0];
    *second = f.lines[1];
    return true;
}
