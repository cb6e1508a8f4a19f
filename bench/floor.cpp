// The floor: the bare loop that any saver of this gas must at least run on
// X11, to measure Molvane against (bench/cpu_share.sh). It wakes on absolute
// 10 ms deadlines and, at 50 frames a second, erases and draws 100 discs of
// 11 pixels in a screen-sized shared-memory image and puts each erased and
// each drawn square with XShmPutImage (about 200 a frame), the last asking
// for a completion that the next frame waits for. No physics beyond a
// straight flight between the walls, no toolkit, no platform.
//
//   floor [SECONDS]      (default: until SIGTERM)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/shm_window.h"

namespace {

constexpr int kBalls = 100, kSize = 11;
constexpr long kTickNs = 10'000'000;
volatile sig_atomic_t stop = 0;

struct Ball {
    int x, y, dx, dy;
};

// The disc of 11 pixels: a pixel is in it when its middle is within 5.5 of
// the square's.
bool in_disc(int x, int y)
{
    const double cx = x - 5, cy = y - 5;
    return cx * cx + cy * cy <= 5.5 * 5.5;
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGTERM, [](int) { stop = 1; });
    signal(SIGINT, [](int) { stop = 1; });
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    Display* d = XOpenDisplay(nullptr);
    if (!d || !XShmQueryExtension(d)) {
        std::fprintf(stderr, "floor: no display with MIT-SHM\n");
        return 2;
    }
    const int s = DefaultScreen(d);
    const int w = DisplayWidth(d, s), h = DisplayHeight(d, s);
    ShmWindow sw = open_shm_window(d, s, w, h);
    const Window win = sw.win;
    const GC gc = sw.gc;
    XShmSegmentInfo& shm = sw.shm;
    XImage* const img = sw.img;
    std::memset(img->data, 0, size_t(img->bytes_per_line) * size_t(h));
    const int completion = XShmGetEventBase(d) + ShmCompletion;

    Ball balls[kBalls];
    srand(1);
    for (Ball& b : balls) b = {rand() % (w - kSize), rand() % (h - kSize), rand() % 7 - 3, rand() % 7 - 3};
    auto square = [&](const Ball& b, uint32_t colour, bool disc) {
        for (int y = 0; y < kSize; y++) {
            uint32_t* row = reinterpret_cast<uint32_t*>(img->data + size_t(b.y + y) * size_t(img->bytes_per_line));
            for (int x = 0; x < kSize; x++)
                if (!disc || in_disc(x, y)) row[b.x + x] = colour;
        }
    };

    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const time_t end = seconds > 0 ? next.tv_sec + time_t(seconds) : 0;
    bool pending = false;
    for (unsigned long tick = 0; !stop; tick++) {
        next.tv_nsec += kTickNs;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            next.tv_sec++;
        }
        if (end && next.tv_sec >= end) break;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        if (tick % 2) continue;
        // The server must have read the last frame before the image changes.
        wait_for_completion(d, completion, &pending, stop);
        for (int i = 0; i < kBalls; i++) {
            Ball& b = balls[i];
            square(b, 0, false);
            XShmPutImage(d, win, gc, img, b.x, b.y, b.x, b.y, kSize, kSize, False);
            if (b.x + b.dx < 0 || b.x + b.dx > w - kSize) b.dx = -b.dx;
            if (b.y + b.dy < 0 || b.y + b.dy > h - kSize) b.dy = -b.dy;
            b.x += b.dx;
            b.y += b.dy;
            square(b, 0x00FFFF, true);
            XShmPutImage(d, win, gc, img, b.x, b.y, b.x, b.y, kSize, kSize, i + 1 == kBalls ? True : False);
        }
        pending = true;
        XFlush(d);
    }
    XShmDetach(d, &shm);
    XCloseDisplay(d);
    shmdt(shm.shmaddr);
    return 0;
}
