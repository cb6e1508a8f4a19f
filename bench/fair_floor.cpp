// The fair floor: what a saver of this gas must at least run on X11 when it
// computes the gas itself, to measure Molvane against (bench/cpu_share.sh).
// It links the project's own gas and advances it once per absolute deadline
// of the timer's interval; on every tick it erases and draws every ball into
// a memory image of the screen (laid in huge pages where the system offers
// them, as the platform lays its screen), as the program's renderer does; at
// 50 frames a second it packs one changed box per ball (everything the ball
// touched since the last frame) one after the other into an image shared
// with the server and puts each with XShmPutImage, the last asking for a
// completion that the next frame waits for. No platform, no messages, no
// joining of rectangles.
//
//   fair_floor [--balls N] [--interval MS] [--scale K] [SECONDS]
//
// Defaults: 100 balls, 10 ms, scale 1, until SIGTERM. At scale K the gas
// runs on a screen K times smaller and each of its pixels shows as a block
// of K by K, as the saver shows its screen with --scale.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/shm_window.h"
#include "core/molvane.h"

namespace {

constexpr int kSize = 11;  // the ball bitmap's width and height
constexpr long kFrameNs = 20'000'000;
constexpr size_t kBoxAlign = 64;
volatile sig_atomic_t stop = 0;

// The ball as the program draws it: rows of palette indices, top row first.
constexpr const char* kBallRows[kSize] = {
    "00004E4C000", "00EEE4EC400", "0E4EEE4E4E0", "CEEEEEEEE40", "4EEEEE4E444", "E4EEE4E4E44",
    "4E4E4E4E444", "0EEEEEE444C", "0E444E44E40", "00E4E444400", "000C4440000",
};
constexpr uint32_t kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
uint32_t ball[kSize][kSize];

struct Box {
    int left, top, right, bottom;  // in the gas's pixels; empty when left >= right
};

// The screen the gas draws into.
int screen_w, screen_h;
uint32_t* screen;
int balls;
std::vector<Box> changed;  // one per ball, since the last frame
int erased_x, erased_y;
bool erased = false;
long drawn = 0;  // balls drawn so far: the next one drawn is ball drawn % balls

uint32_t* map_screen(size_t pixels)
{
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = (pixels * 4 + kHuge - 1) / kHuge * kHuge;
    void* p = mmap(nullptr, bytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return reinterpret_cast<uint32_t*>(aligned);
}

void grow(Box* b, int x, int y)
{
    const int r = std::min(x + kSize, screen_w), bt = std::min(y + kSize, screen_h);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= r || y >= bt) return;
    if (b->left >= b->right) {
        *b = {x, y, r, bt};
        return;
    }
    b->left = std::min(b->left, x);
    b->top = std::min(b->top, y);
    b->right = std::max(b->right, r);
    b->bottom = std::max(b->bottom, bt);
}

}  // namespace

// The three drawing functions the gas calls, drawing as the renderer does: a
// black square over the old place, the ball's bitmap at the new one.
void gasgraph_getscrdim(int16_t* w, int16_t* h)
{
    *w = int16_t(screen_w);
    *h = int16_t(screen_h);
}

void gasgraph_sletcirkel(int16_t x, int16_t y)
{
    const int x0 = std::max<int>(x, 0), x1 = std::min(x + kSize, screen_w);
    for (int row = std::max<int>(y, 0); row < std::min(y + kSize, screen_h); row++)
        for (int col = x0; col < x1; col++) screen[size_t(row) * size_t(screen_w) + size_t(col)] = 0;
    erased_x = x;
    erased_y = y;
    erased = true;
}

void gasgraph_cirkel(int16_t x, int16_t y)
{
    for (int row = 0; row < kSize; row++) {
        const int sy = y + row;
        if (sy < 0 || sy >= screen_h) continue;
        for (int col = 0; col < kSize; col++) {
            const int sx = x + col;
            if (sx >= 0 && sx < screen_w) screen[size_t(sy) * size_t(screen_w) + size_t(sx)] = ball[row][col];
        }
    }
    Box& b = changed[size_t(drawn++ % balls)];
    if (erased) grow(&b, erased_x, erased_y);
    grow(&b, x, y);
    erased = false;
}

int main(int argc, char** argv)
{
    signal(SIGTERM, [](int) { stop = 1; });
    signal(SIGINT, [](int) { stop = 1; });
    balls = 100;
    long interval_ms = 10;
    int scale = 1;
    double seconds = 0;
    for (int i = 1; i < argc; i++) {
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(argv[i], "--balls") && v) {
            balls = std::clamp(std::atoi(v), 1, kMaxBalls);
            i++;
        } else if (!std::strcmp(argv[i], "--interval") && v) {
            interval_ms = std::max(1, std::atoi(v));
            i++;
        } else if (!std::strcmp(argv[i], "--scale") && v) {
            scale = std::clamp(std::atoi(v), 1, 16);
            i++;
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            const char c = kBallRows[y][x];
            ball[y][x] = kPalette[c >= 'A' ? c - 'A' + 10 : c - '0'];
        }

    Display* d = XOpenDisplay(nullptr);
    if (!d || !XShmQueryExtension(d)) {
        std::fprintf(stderr, "fair_floor: no display with MIT-SHM\n");
        return 2;
    }
    const int s = DefaultScreen(d);
    const int w = DisplayWidth(d, s), h = DisplayHeight(d, s);
    if (DefaultDepth(d, s) != 24 && DefaultDepth(d, s) != 32) {
        std::fprintf(stderr, "fair_floor: needs a 24-bit screen\n");
        return 2;
    }
    screen_w = w / scale;
    screen_h = h / scale;
    screen = map_screen(size_t(screen_w) * size_t(screen_h));
    if (!screen) return 2;
    changed.assign(size_t(balls), Box{0, 0, 0, 0});

    // The shared image is the window's size, but only what a frame's boxes
    // take of it is ever touched.
    ShmWindow sw = open_shm_window(d, s, w, h);
    const Window win = sw.win;
    const GC gc = sw.gc;
    XShmSegmentInfo& shm = sw.shm;
    XImage* const img = sw.img;
    const size_t capacity = size_t(img->bytes_per_line) * size_t(h);
    char* const memory = shm.shmaddr;
    const int completion = XShmGetEventBase(d) + ShmCompletion;

    set_ftime_source(nullptr);
    gas_initialiser(uint16_t(balls), 201);
    bool whole = true;  // the first frame shows everything

    struct Packed {
        int x, y, w, h;
        size_t offset;
    };
    std::vector<Packed> packed;
    timespec next, last_frame{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const time_t end = seconds > 0 ? next.tv_sec + time_t(seconds) : 0;
    bool pending = false;
    while (!stop) {
        next.tv_nsec += interval_ms * 1'000'000;
        while (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            next.tv_sec++;
        }
        if (end && next.tv_sec >= end) break;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        gas_iterer();
        const long since = (next.tv_sec - last_frame.tv_sec) * 1'000'000'000L + (next.tv_nsec - last_frame.tv_nsec);
        if (since < kFrameNs - 1'000'000) continue;
        last_frame = next;
        // The server must have read the last frame before the image changes.
        wait_for_completion(d, completion, &pending, stop);
        packed.clear();
        size_t at = 0;
        for (Box& b : changed) {
            if (b.left >= b.right) continue;
            const Packed p{b.left * scale, b.top * scale, (b.right - b.left) * scale, (b.bottom - b.top) * scale, at};
            const size_t bytes = size_t(p.w) * size_t(p.h) * 4;
            if (bytes > capacity - at) {
                whole = true;
                break;
            }
            at = std::min(capacity, (at + bytes + kBoxAlign - 1) / kBoxAlign * kBoxAlign);
            uint32_t* to = reinterpret_cast<uint32_t*>(memory + p.offset);
            for (int y = b.top; y < b.bottom; y++) {
                const uint32_t* from = screen + size_t(y) * size_t(screen_w) + size_t(b.left);
                if (scale == 1) {
                    std::memcpy(to, from, size_t(p.w) * 4);
                    to += p.w;
                    continue;
                }
                for (int x = 0; x < b.right - b.left; x++)
                    for (int k = 0; k < scale; k++) to[x * scale + k] = from[x];
                for (int k = 1; k < scale; k++) std::memcpy(to + k * p.w, to, size_t(p.w) * 4);
                to += size_t(p.w) * size_t(scale);
            }
            packed.push_back(p);
            b = {0, 0, 0, 0};
        }
        if (whole) {
            // Straight from the screen's memory, without the shared image.
            for (Box& b : changed) b = {0, 0, 0, 0};
            whole = false;
            XImage* full = XCreateImage(d, DefaultVisual(d, s), unsigned(DefaultDepth(d, s)), ZPixmap, 0, nullptr,
                                        unsigned(w), 1, 32, 0);
            std::vector<uint32_t> row(static_cast<size_t>(w));
            full->data = reinterpret_cast<char*>(row.data());
            for (int y = 0; y < screen_h * scale; y++) {
                const uint32_t* from = screen + size_t(y / scale) * size_t(screen_w);
                for (int x = 0; x < w; x++) row[size_t(x)] = x / scale < screen_w ? from[x / scale] : 0;
                XPutImage(d, win, gc, full, 0, 0, 0, y, unsigned(w), 1);
            }
            full->data = nullptr;
            XDestroyImage(full);
            XFlush(d);
            continue;
        }
        for (size_t i = 0; i < packed.size(); i++) {
            const Packed& p = packed[i];
            img->width = p.w;
            img->height = p.h;
            img->bytes_per_line = p.w * 4;
            img->data = memory + p.offset;
            XShmPutImage(d, win, gc, img, 0, 0, p.x, p.y, unsigned(p.w), unsigned(p.h), i + 1 == packed.size());
        }
        pending = !packed.empty();
        XFlush(d);
    }
    img->data = nullptr;
    XShmDetach(d, &shm);
    XCloseDisplay(d);
    shmdt(shm.shmaddr);
    return 0;
}
