// The platform's part of a saver tick alone, without the gas: balls erased
// (FillRect) and drawn a little further on (BitBlt from a memory context)
// through a window context on the screen, then the changed rectangles taken.
// "apart" moves each ball further than its size, so that its erase and its
// draw are two rectangles: 200 for 100 balls instead of about 100.

#include <benchmark/benchmark.h>

#include <vector>

#include "host/headless/headless.h"
#include "platform/host.h"
#include "platform/win16.h"

namespace {

constexpr int kBall = 11;

struct Ball {
    int x, y, vx, vy;
};

void BM_DrawTick(benchmark::State& state)
{
    const int balls = static_cast<int>(state.range(0));
    const bool apart = state.range(1) != 0;
    const int width = 1920, height = 1080;
    HeadlessHost host({.width = width, .height = height});
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 1;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "BenchDraw";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("BenchDraw", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 1, nullptr);
    host.dispatch_pending();
    RECT dirty[256];
    while (platform_take_dirty(dirty, 256)) {}

    HDC screen = GetDC(hwnd);
    HBITMAP image = CreateCompatibleBitmap(screen, kBall, kBall);
    ReleaseDC(hwnd, screen);

    // A fixed walk: each ball bounces between the edges at its own speed.
    std::vector<Ball> gas;
    uint32_t seed = 1;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const int step = apart ? kBall + 2 : 3;
    for (int i = 0; i < balls; i++)
        gas.push_back(
            {next(width - kBall), next(height - kBall), next(2 * step + 1) - step, next(2 * step + 1) - step});

    for (auto _ : state) {
        HDC hdc = GetDC(hwnd);
        HDC mem = CreateCompatibleDC(hdc);
        HBITMAP old = (HBITMAP)SelectObject(mem, image);
        for (Ball& b : gas) {
            RECT erase = {(int16_t)b.x, (int16_t)b.y, (int16_t)(b.x + kBall), (int16_t)(b.y + kBall)};
            FillRect(hdc, &erase, (HBRUSH)GetStockObject(BLACK_BRUSH));
            if (b.x + b.vx < 0 || b.x + b.vx > width - kBall) b.vx = -b.vx;
            if (b.y + b.vy < 0 || b.y + b.vy > height - kBall) b.vy = -b.vy;
            b.x += b.vx;
            b.y += b.vy;
            BitBlt(hdc, b.x, b.y, kBall, kBall, mem, 0, 0, SRCCOPY);
        }
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(hwnd, hdc);
        benchmark::DoNotOptimize(platform_take_dirty(dirty, 256));
    }
    DestroyWindow(hwnd);
    DeleteObject(image);
}

}  // namespace

BENCHMARK(BM_DrawTick)->ArgNames({"balls", "apart"})->ArgsProduct({{100, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);
