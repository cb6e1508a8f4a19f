// The screen's pixels in a buffer of the host's: drawing lands there, the
// picture moves with the pixels, and a lost buffer is painted again.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/fixture.h"
#include "platform/host.h"
#include "platform/gdi/screen_memory.h"
#include "tests/rows.h"
#ifdef _WIN32
#include "tests/platform/win32_system.h"
#endif

namespace {

class ScreenBuffer : public PlatformTest {
protected:
    static constexpr int kPitch = kWidth + 5;  // rows padded, as a window surface may be
    static constexpr uint8_t kPad = 0xAB;

    ScreenBuffer() : buffer_((size_t)kPitch * kHeight, kPad) {}

    void fill(HWND h, int l, int t, int r, int b, COLORREF c)
    {
        HDC hdc = GetDC(h);
        HBRUSH br = CreateSolidBrush(c);
        RECT rc = {(int16_t)l, (int16_t)t, (int16_t)r, (int16_t)b};
        FillRect(hdc, &rc, br);
        DeleteObject(br);
        ReleaseDC(h, hdc);
    }

    // The colour of the host's buffer at (x, y).
    uint32_t at(int x, int y) const { return platform_screen().palette[buffer_[(size_t)y * kPitch + x]]; }

    std::vector<uint8_t> buffer_;
};

TEST_F(ScreenBuffer, DrawingGoesStraightIntoTheHostsBufferAndComesBack)
{
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    host_.dispatch_pending();
    fill(h, 2, 3, 6, 7, RGB(255, 0, 0));
    const std::vector<uint32_t> before = host_.screenshot();

    platform_set_screen_pixels(buffer_.data(), kPitch, true);
    PlatformScreen s = platform_screen();
    EXPECT_EQ(s.pixels, buffer_.data());
    EXPECT_EQ(s.pitch, kPitch);
    EXPECT_EQ(host_.screenshot(), before);  // the picture came along
    EXPECT_EQ(at(2, 3), 0xFF0000u);

    fill(h, 10, 10, 20, 12, RGB(0, 0, 255));
    EXPECT_EQ(at(10, 10), 0x0000FFu);
    EXPECT_EQ(at(19, 11), 0x0000FFu);
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth; x < kPitch; ++x) ASSERT_EQ(buffer_[(size_t)y * kPitch + x], kPad) << x << "," << y;

    const std::vector<uint32_t> drawn = host_.screenshot();
    platform_set_screen_pixels(nullptr, 0, true);
    EXPECT_NE(platform_screen().pixels, buffer_.data());
    EXPECT_EQ(platform_screen().pitch, kWidth);
    EXPECT_EQ(host_.screenshot(), drawn);
    fill(h, 0, 0, 1, 1, RGB(0, 255, 0));
    EXPECT_EQ(at(0, 0), before[0]);  // the host's buffer is left alone
}

TEST_F(ScreenBuffer, APictureThatWasLostIsPaintedAgain)
{
    HWND h = make(WS_POPUP | WS_VISIBLE, 8, 8, 20, 10);
    host_.dispatch_pending();
    const std::vector<uint32_t> before = host_.screenshot();
    RECT out[64];
    while (platform_take_dirty(out, 64)) {}
    log_.clear();

    platform_set_screen_pixels(buffer_.data(), kPitch, false);
    EXPECT_TRUE(platform_has_dirty());
    host_.dispatch_pending();
    ASSERT_FALSE(of(WM_PAINT).empty());
    EXPECT_EQ(of(WM_PAINT)[0].hwnd, h);
    EXPECT_EQ(host_.screenshot(), before);

    // A buffer too narrow for the screen is refused.
    std::vector<uint8_t> narrow((size_t)kWidth * kHeight);
    platform_set_screen_pixels(narrow.data(), kWidth - 1, true);
    EXPECT_EQ(platform_screen().pixels, buffer_.data());
}

}  // namespace

// ---- the platform's own pixel memory ----

namespace {

// Bytes mapped into the process, from the kernel's list of mappings.
size_t mapped_bytes()
{
#ifdef _WIN32
    return committed_bytes();
#else
    std::ifstream maps("/proc/self/maps");
    size_t total = 0;
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &lo, &hi) == 2) total += hi - lo;
    }
    return total;
#endif
}

// Sizes below, at and around half a huge page and a whole one, and screens
// that are no multiple of one: the memory is zero, writable to its last
// pixel, starts on a huge page when it spans more than half of one, and maps
// exactly its pages, giving back the rest (and nothing of anyone else's)
// when it goes.
struct Screen {
    const char* name;
    size_t pixels;
};

constexpr size_t kHuge = size_t(2) << 20;  // a huge page
const Screen kScreens[] = {
    {"one pixel", 1},
    {"half a huge page", kHuge / 2},
    {"a pixel over half a huge page", kHuge / 2 + 1},
    {"a pixel short of a huge page", kHuge - 1},
    {"a huge page", kHuge},
    {"a pixel over a huge page", kHuge + 1},
    {"1920 by 1080", size_t(1920) * 1080},
    {"2000 by 1500", size_t(2000) * 1500},
    {"3840 by 2160", size_t(3840) * 2160},
};

using ScreenMemorySize = Rows<testing::Test, Screen>;

TEST_P(ScreenMemorySize, HoldsWhatWasAskedOnWholePagesAndGivesEverythingBack)
{
    const size_t huge = kHuge, pixels = GetParam().pixels;
    // A first mapping, and the first reading of the list of mappings, may
    // set up memory of the C library's that stays (under qemu, a heap grown
    // for the longer list): both are done once before counting.
    {
        plat::ScreenMemory warm_up;
        warm_up.assign(1);
        EXPECT_GT(mapped_bytes(), 0u);
    }
    const size_t before = mapped_bytes();
    {
        plat::ScreenMemory m;
        m.assign(pixels);
        uint8_t* px = m.data();
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(px[0], 0u);
        EXPECT_EQ(px[pixels - 1], 0u);
        px[0] = px[pixels - 1] = 0xFF;
        const size_t bytes = pixels;
#ifdef _WIN32
        const bool huge_pages = false;  // a user's process gets none on Windows
#else
        const bool huge_pages = bytes > huge / 2;
#endif
        if (huge_pages) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(px) % huge, 0u) << pixels;
            EXPECT_EQ(mapped_bytes() - before, (bytes + huge - 1) / huge * huge) << pixels;
        }
        m.assign(pixels / 2 + 1);  // again, smaller: the first is given back
        EXPECT_EQ(m.data()[0], 0u);
    }
    EXPECT_EQ(mapped_bytes(), before) << pixels;
}

INSTANTIATE_TEST_SUITE_P(, ScreenMemorySize, testing::ValuesIn(kScreens), row_name);

// The picture's colours folded into one number, so that it can be compared
// without allocating memory between the counts of what is mapped (a
// sanitizer's allocator keeps a large block it was given back mapped).
uint64_t screen_digest()
{
    const PlatformScreen s = platform_screen();
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) h = (h ^ s.rgb_at(x, y)) * 1099511628211ull;
    return h;
}

TEST(ScreenMemoryInAHostsBuffer, IsGivenBackUntilThePixelsComeHome)
{
    constexpr int kW = 1920, kH = 1080;
    HeadlessHost host({.width = kW, .height = kH});
    std::vector<uint8_t> buffer((size_t)kW * kH);
    const uint64_t picture = screen_digest();
    const size_t before = mapped_bytes();
    platform_set_screen_pixels(buffer.data(), kW, true);
    EXPECT_LE(mapped_bytes() + (size_t)kW * kH, before);
    EXPECT_EQ(screen_digest(), picture);
    platform_set_screen_pixels(nullptr, 0, true);
    EXPECT_EQ(mapped_bytes(), before);
    EXPECT_EQ(screen_digest(), picture);
}

}  // namespace
