// The X11 presenter against a real server: what the window shows after a
// frame is the platform's screen, pixel for pixel (each as its block at a
// scale, black around it), for the first, whole frame and for the packed
// rectangles of the next, and black outside the parts that alone show, on
// displays of every depth the front end draws on, in true and in direct
// colour, with shared memory and without.
#include "xserver.h"

#include <poll.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/common/scale.h"
#include "host/x11/x11_present.h"
#include "platform/host.h"
#include "tests/rows.h"

// After GoogleTest, whose names Xlib's macros (None, Bool) would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace e2e;

struct Case {
    const char* name;
    int depth;
    int scale;
    bool shared;  // the server offers MIT-SHM
    bool direct;  // the window's visual is DirectColor rather than the default TrueColor
};

class PresenterOnX : public SaverOnX, public testing::WithParamInterface<Case> {
protected:
    static constexpr int kWindowW = 300, kWindowH = 220, kScreenW = 140, kScreenH = 100;

    PresenterOnX()
    {
        server_args = {"-screen", "0", "400x300x" + std::to_string(GetParam().depth)};
        if (!GetParam().shared) server_args.insert(server_args.end(), {"-extension", "MIT-SHM"});
    }

    void TearDown() override
    {
        presenter.detach();
        if (dpy) XCloseDisplay(dpy);
        platform_stop();
        SaverOnX::TearDown();
    }

    void open()
    {
        dpy = XOpenDisplay(display.c_str());
        ASSERT_NE(dpy, nullptr);
        if (GetParam().direct) {
            XVisualInfo v;
            ASSERT_TRUE(XMatchVisualInfo(dpy, DefaultScreen(dpy), GetParam().depth, DirectColor, &v));
            XSetWindowAttributes a{};
            a.colormap = XCreateColormap(dpy, DefaultRootWindow(dpy), v.visual, AllocNone);
            win = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, kWindowW, kWindowH, 0, v.depth, InputOutput,
                                v.visual, CWColormap | CWBorderPixel | CWBackPixel, &a);
        } else {
            win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, kWindowW, kWindowH, 0, 0,
                                      WhitePixel(dpy, DefaultScreen(dpy)));
        }
        XSelectInput(dpy, win, StructureNotifyMask);
        XMapWindow(dpy, win);
        for (XEvent e;;) {
            XNextEvent(dpy, &e);
            if (e.type == MapNotify) break;
        }
        PlatformHostCallbacks cb;
        cb.now_ms = [](void*) -> uint64_t { return 0; };
        platform_start({.screen_width = kScreenW, .screen_height = kScreenH, .windows_directory = dir.c_str()}, cb);
        std::string why;
        ASSERT_TRUE(presenter.attach(dpy, win, &why)) << why;
        ASSERT_TRUE(presenter.resize(kWindowW, kWindowH));
        presenter.set_placement(place_screen(kWindowW, kWindowH, kScreenW, kScreenH, GetParam().scale));
        presenter.set_frame_ms(0);
        ASSERT_EQ(presenter.shared_memory(), GetParam().shared);
    }

    // Colours scattered over the screen, a different one each time, and in
    // one round a rectangle too large to be packed.
    void draw(int round)
    {
        HDC hdc = GetDC(0);
        if (round == 2) {
            HBRUSH b = CreateSolidBrush(RGB(200, 40, 90));
            const RECT large = {3, 2, 133, 97};
            FillRect(hdc, &large, b);
            DeleteObject(b);
        }
        for (int i = 0; i < 150; i++) {
            const int x = (i * 37 + round * 11) % (kScreenW - 3), y = (i * 53 + round * 7) % (kScreenH - 3);
            HBRUSH b = CreateSolidBrush(RGB(i * 41 + round, 255 - i * 13, i * 89 + round * 50));
            RECT r = {int16_t(x), int16_t(y), int16_t(x + 1 + i % 3), int16_t(y + 1 + (i + round) % 3)};
            FillRect(hdc, &r, b);
            DeleteObject(b);
        }
        ReleaseDC(0, hdc);
    }

    // Presents and waits for the server to have read the frame: its
    // completion for packed rectangles, a round trip for a whole frame.
    void present(uint64_t now)
    {
        ASSERT_TRUE(presenter.has_work());
        presenter.present(now);
        XSync(dpy, False);
        while (presenter.in_flight()) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (presenter.take_event(e)) return;
            }
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            ASSERT_GT(poll(&p, 1, 5000), 0) << "no completion";
        }
    }

    // The window's pixels against the screen's colours, channel by channel
    // at the display's depth, black where only parts of it show and none has
    // the pixel; the first difference, or "".
    std::string compare(const std::vector<RECT>& only = {})
    {
        XImage* img = XGetImage(dpy, win, 0, 0, kWindowW, kWindowH, AllPlanes, ZPixmap);
        if (!img) return "no image";
        const PlatformScreen screen = platform_screen();
        const ScreenPlacement place = place_screen(kWindowW, kWindowH, kScreenW, kScreenH, GetParam().scale);
        auto channel = [](unsigned long p, unsigned long mask) { return unsigned((p & mask) >> __builtin_ctzl(mask)); };
        auto bits = [](unsigned long mask) { return __builtin_popcountl(mask); };
        std::string diff;
        for (int y = 0; y < kWindowH && diff.empty(); y++)
            for (int x = 0; x < kWindowW && diff.empty(); x++) {
                const int sx = place.screen_x(x), sy = place.screen_y(y);
                // A block cut by the window's edge (a screen larger than
                // it) shows black.
                const int k = place.scale, bx = place.x + sx * k, by = place.y + sy * k;
                bool inside = sx >= 0 && sy >= 0 && sx < kScreenW && sy < kScreenH && bx >= 0 && by >= 0 &&
                              bx + k <= kWindowW && by + k <= kWindowH;
                if (inside && !only.empty())
                    inside = std::any_of(only.begin(), only.end(), [&](const RECT& r) {
                        return sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom;
                    });
                const uint32_t want = inside ? screen.rgb_at(sx, sy) : 0;
                const unsigned long got = XGetPixel(img, x, y);
                const unsigned long masks[3] = {img->red_mask, img->green_mask, img->blue_mask};
                for (int c = 0; c < 3; c++) {
                    const unsigned w8 = (want >> (16 - 8 * c)) & 0xFF;
                    if (channel(got, masks[c]) != w8 >> (8 - bits(masks[c])))
                        diff = "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " +
                               std::to_string(c) + ": " + std::to_string(channel(got, masks[c])) + " for " +
                               std::to_string(w8);
                }
            }
        XDestroyImage(img);
        return diff;
    }

    Display* dpy = nullptr;
    Window win = 0;
    X11Presenter presenter;
};

TEST_P(PresenterOnX, TheWindowShowsTheScreenAfterTheWholeFrameAndAfterThePackedOnes)
{
    open();
    if (HasFatalFailure()) return;
    draw(0);
    present(1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(compare(), "") << "after the first frame";
    for (int round = 1; round <= 3; round++) {
        draw(round);
        present(1 + round);
        if (HasFatalFailure()) return;
        EXPECT_EQ(compare(), "") << "after frame " << round + 1;
    }
    // Two parts of the screen alone show, as two dialogs would: what
    // changes elsewhere stays black.
    const std::vector<RECT> only = {{5, 5, 60, 40}, {50, 30, 130, 90}};
    presenter.show_only(only.data(), only.size());
    draw(4);
    present(5);
    if (HasFatalFailure()) return;
    EXPECT_EQ(compare(only), "") << "after the frame that shows two parts";
    draw(5);
    present(6);
    if (HasFatalFailure()) return;
    EXPECT_EQ(compare(only), "") << "after a frame of changes within and around them";
}

const Case kCases[] = {
    {"24 bits", 24, 1, true, false},
    {"24 bits at 2", 24, 2, true, false},
    {"24 bits at 3", 24, 3, true, false},
    {"16 bits", 16, 1, true, false},
    {"16 bits at 2", 16, 2, true, false},
    {"15 bits", 15, 1, true, false},
    {"15 bits at 2", 15, 2, true, false},
    {"24 bits direct colour", 24, 1, true, true},
    {"16 bits direct colour at 2", 16, 2, true, true},
    {"24 bits without shared memory", 24, 1, false, false},
    {"24 bits at 2 without shared memory", 24, 2, false, false},
    {"16 bits at 2 without shared memory", 16, 2, false, false},
};
INSTANTIATE_TEST_SUITE_P(, PresenterOnX, testing::ValuesIn(kCases), row_name);

}  // namespace
