// The frame rate's box in the screen's corner: above every window and out of
// their drawing, passed through by input, counting the batches of changes a
// host takes out, and gone again without a trace.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless.h"
#include "platform/host.h"
#include "platform/probe.h"
#include "platform/win16.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr COLORREF kWhite = RGB(255, 255, 255);

int clicks = 0;
int paints = 0;

// A window that paints itself red and counts its clicks.
LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_LBUTTONDOWN: ++clicks; return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, red);
        DeleteObject(red);
        EndPaint(h, &ps);
        ++paints;
        return 0;
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

class FrameRate : public ::testing::Test {
protected:
    FrameRate() : host_({.width = kWidth, .height = kHeight}) {}
    void SetUp() override
    {
        clicks = paints = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "Red";
        ASSERT_NE(RegisterClass(&wc), 0);
        window_ = CreateWindow("Red", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0, 0, nullptr);
        ASSERT_NE(window_, 0);
        host_.dispatch_pending();
    }

    // Where the box is: the bottom-left pixels that stay black or white.
    static bool boxed(uint32_t p) { return p == 0x000000 || p == 0xFFFFFF; }

    // A host that takes out the screen's changes every `every` ms, while
    // the window draws over the whole screen every 10 ms.
    void run(uint64_t ms, uint64_t every)
    {
        for (uint64_t t = host_.now() + every; t <= host_.now() + ms; t += every)
            host_.at(t, [] {
                RECT r[8];
                while (platform_take_dirty(r, 8) == 8) {}
            });
        for (uint64_t t = host_.now() + 10; t <= host_.now() + ms; t += 10)
            host_.at(t, [this] {
                HDC dc = GetDC(window_);
                HBRUSH white = CreateSolidBrush(kWhite);
                RECT rc{0, 0, kWidth, kHeight};
                FillRect(dc, &rc, white);
                DeleteObject(white);
                ReleaseDC(window_, dc);
            });
        host_.run_for(ms);
    }

    HeadlessHost host_;
    HWND window_ = 0;
};

TEST_F(FrameRate, TheBoxStandsAboveTheWindowsAndCountsTheFramesTaken)
{
    std::string fps, load;
    EXPECT_FALSE(platform_frame_rate_text(&fps, &load));
    platform_show_frame_rate(true);
    run(3000, 20);
    ASSERT_TRUE(platform_frame_rate_text(&fps, &load));
    EXPECT_EQ(fps, "FPS:  50.0");
    EXPECT_EQ(load.rfind("Load: ", 0), 0u) << load;
    EXPECT_EQ(load.back(), '%');

    // The window's drawing covers the screen but for the box in the corner,
    // black with white text in it.
    EXPECT_EQ(host_.pixel(kWidth - 1, 0), 0xFFFFFFu);
    EXPECT_EQ(host_.pixel(kWidth / 2, kHeight / 2), 0xFFFFFFu);
    EXPECT_EQ(host_.pixel(8, kHeight - 8), 0x000000u);
    int black = 0, white = 0;
    for (int y = kHeight - 50; y < kHeight - 6; ++y)
        for (int x = 6; x < 100; ++x) {
            const uint32_t p = host_.pixel(x, y);
            EXPECT_TRUE(boxed(p)) << x << "," << y;
            black += p == 0;
            white += p == 0xFFFFFF;
        }
    EXPECT_GT(white, 50) << "no text in the box";
    EXPECT_GT(black, white);

    // Another rate, and input through the box reaches the window under it.
    run(2000, 40);
    ASSERT_TRUE(platform_frame_rate_text(&fps, &load));
    EXPECT_EQ(fps, "FPS:  25.0");
    host_.click_at(host_.now() + 10, PLATFORM_BUTTON_LEFT);
    host_.move_at(host_.now() + 5, 10, kHeight - 10);
    host_.run_for(50);
    EXPECT_EQ(clicks, 1);

    // Gone, the window paints the corner again.
    paints = 0;
    platform_show_frame_rate(false);
    host_.run_for(50);
    EXPECT_GE(paints, 1);
    EXPECT_EQ(host_.pixel(8, kHeight - 8), 0xFF0000u);
    EXPECT_FALSE(platform_frame_rate_text(&fps, &load));
}

TEST_F(FrameRate, ChangesInsideTheBoxAloneAreNoFrame)
{
    platform_show_frame_rate(true);
    // Nothing draws but the box, once a second.
    for (uint64_t t = host_.now() + 20; t <= host_.now() + 3000; t += 20)
        host_.at(t, [] {
            RECT r[8];
            while (platform_take_dirty(r, 8) == 8) {}
        });
    host_.run_for(3000);
    std::string fps, load;
    ASSERT_TRUE(platform_frame_rate_text(&fps, &load));
    EXPECT_EQ(fps, "FPS:   0.0");
}

}  // namespace
