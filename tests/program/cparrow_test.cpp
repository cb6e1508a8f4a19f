// The arrow spin control in a parent window of the test's own, driven by
// scripted presses on the virtual clock: the notifications it sends and
// when, what it shows inverted, what it paints, and its value helper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/probe.h"
#include "program/molvane_module.h"
#include "program/cparrow.h"
#include "program/skeleton.h"
#include "tests/rows.h"

namespace {

// Passed to the control as its id; ParentProc expects it back with each notification.
constexpr WORD kId = 42;
// The control's top left on the screen: the parent's client area starts at
// (20, 20) and the control sits at (10, 10) in it.
constexpr int kLeft = 30;
constexpr int kTop = 30;

struct Note {
    int time;  // ms after the gesture began
    // The wParam of WM_VSCROLL, an SB_ code: 0 and 1 are line up and down, 2 and 3 page up and
    // down, 4 and 5 thumb position and track, 6 and 7 top and bottom, 8 the end of scrolling.
    WORD code;
    bool operator==(const Note&) const = default;
};

// Makes a failed comparison readable: code 8 after 320 ms prints as 8@320.
std::ostream& operator<<(std::ostream& os, const Note& n) { return os << n.code << "@" << n.time; }

// The parent window's procedure logs each notification with its time in `notes_`. Gestures are
// scheduled on the host's clock with press() and the host's own calls, then run, and what they
// left behind is read with notes_since(), inverted() and expect_idle().
class ArrowControl : public ::testing::Test {
protected:
    // ParentProc is static and finds the running test through this pointer, which is set before
    // the first window exists.
    ArrowControl() : host_(options()) { current_ = this; }
    ~ArrowControl() override { current_ = nullptr; }

    // Static, as it is called before the first member has been built.
    static HeadlessHost::Options options()
    {
        HeadlessHost::Options o;
        // inverted() counts on the same 120 as the length of a screenshot row.
        o.width = 120;
        o.height = 100;
        return o;
    }

    void SetUp() override
    {
        // The press state belongs to the process; every test starts idle.
        bRight = 0;
        rUp = rDown = RECT{};
        lpUpDown = NULL;
        lpArrowProc = NULL;
        hParent = 0;
        instance_ = platform_load_module(molvane_module);
        hMainInstance = instance_;
        ASSERT_NE(RegisterArrowClass(instance_), 0);

        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = instance_;
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "ArrowParent";
        ASSERT_NE(RegisterClass(&wc), 0);
        // No border, so the client area starts at the window's own corner.
        parent_ = CreateWindow("ArrowParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 80, 60, 0, 0, instance_, nullptr);
        ASSERT_NE(parent_, 0);
    }

    void make_arrow(int width = 15, int height = 15)
    {
        // A test may call this repeatedly for several sizes; the parent holds one control at a
        // time.
        if (arrow_) DestroyWindow(arrow_);
        width_ = width;
        height_ = height;
        // The position is relative to the parent's client area, so the 20 of the parent's own
        // place is taken off again.
        arrow_ = CreateWindow("cpArrow", "", WS_CHILD | WS_VISIBLE, kLeft - 20, kTop - 20, width, height, parent_,
                              (HMENU)kId, instance_, nullptr);
        ASSERT_NE(arrow_, 0);
        host_.run_for(10);
        // The picture inverted() compares with. It must be taken after the first paint and while
        // no half is pressed.
        painted_ = host_.screenshot();
    }

    // A press at t, the pointer brought there first.
    void press(uint64_t t, int x, int y, PlatformButton button, bool shift = false)
    {
        // All four events fall on the same time, so the order of the calls decides: Shift is down
        // when the button goes down and up again right after.
        if (shift) host_.key_down_at(t, VK_SHIFT);
        host_.move_at(t, x, y);
        host_.button_at(t, button, true);
        if (shift) host_.key_up_at(t, VK_SHIFT);
    }

    // The notifications since `since`, timed from then.
    std::vector<Note> notes_since(uint64_t since) const
    {
        std::vector<Note> out;
        // Notes from earlier gestures are left out: with `since` at 2000, one logged at 2200
        // becomes 200 and one from 1320 is dropped.
        for (const Note& n : notes_)
            if (n.time >= (int)since) out.push_back({n.time - (int)since, n.code});
        return out;
    }

    // Row by row of the control: 'i' inverted since it was painted, '.' as
    // painted, '?' anything else.
    std::string inverted() const
    {
        std::string rows;
        for (int y = 0; y < height_; y++) {
            // Both start true and last only while each pixel of the row agrees, so a row changed
            // in part is neither and becomes '?'.
            bool same = true, flipped = true;
            for (int x = 0; x < width_; x++) {
                const uint32_t now = host_.pixel(kLeft + x, kTop + y);
                // The screenshot is stored row after row: column 3 of the control's row 2 is at 32
                // * 120 + 33.
                const uint32_t was = painted_[(size_t)(kTop + y) * 120 + kLeft + x];
                same = same && now == was;
                // Inverting flips all 24 colour bits, so a face pixel of 0xC0C0C0 becomes
                // 0x3F3F3F.
                flipped = flipped && now == (was ^ 0xFFFFFFu);
            }
            rows += same ? '.' : flipped ? 'i' : '?';
        }
        return rows;
    }

    // Rows top..bottom - 1 of the control marked 'i', the others '.'.
    std::string rows(int top, int bottom) const
    {
        // For a height of 15, rows(0, 7) marks rows 0 to 6, and rows(0, 0) marks none.
        std::string r(height_, '.');
        for (int y = top; y < bottom; y++) r[y] = 'i';
        return r;
    }

    // What must hold after each release: no button on record, the capture given back, the repeat
    // timer and its procedure instance freed, and both halves as painted.
    void expect_idle() const
    {
        EXPECT_EQ(bRight, 0);
        EXPECT_EQ(GetCapture(), 0);
        EXPECT_EQ(platform_live_timers(), 0);
        EXPECT_EQ(platform_live_proc_instances(), 0);
        EXPECT_EQ(inverted(), rows(0, 0));
    }

    static LRESULT CALLBACK ParentProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        ArrowControl* t = current_;
        if (msg == WM_VSCROLL) {
            // lParam carries the control's id in its low word and its window in the high word.
            EXPECT_EQ(LOWORD(lParam), kId);
            EXPECT_EQ(HIWORD(lParam), t->arrow_);
            t->notes_.push_back({(int)GetTickCount(), wParam});
            return 0;
        }
        // The test object is not touched on this path, so other messages may arrive while
        // `current_` is null.
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }

    // Row 3 lies in the upper half of a control 15 high and row 11 in the lower.
    static constexpr int kUpX = kLeft + 7, kUpY = kTop + 3;
    static constexpr int kDownX = kLeft + 7, kDownY = kTop + 11;
    // Row 7, which is 15 / 2, divides the halves.
    static constexpr int kMidY = kTop + 7;
    // Past the control's 15 columns but still inside the parent.
    static constexpr int kOutX = kLeft + 40;

    HeadlessHost host_;
    HINSTANCE instance_ = 0;
    HWND parent_ = 0;
    HWND arrow_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> painted_;
    std::vector<Note> notes_;
    static inline ArrowControl* current_ = nullptr;
};

TEST_F(ArrowControl, EveryGestureSendsItsCodesAtItsTimes)
{
    using N = std::vector<Note>;
    // One code on the press, the next after 200 ms, then one every 50 ms. The release at 320 comes
    // before the repeat due at 350 and sends the closing 8.
    const N repeat0 = {{0, 0}, {200, 0}, {250, 0}, {300, 0}, {320, 8}};
    struct Case {
        const char* what;
        PlatformButton button;
        int y;
        // With Shift the press sends one code of its own and the closing 8 at once, and nothing
        // repeats.
        bool shift;
        N want;
    } cases[] = {
        {"left, upper", PLATFORM_BUTTON_LEFT, kUpY, false, repeat0},
        {"left, lower", PLATFORM_BUTTON_LEFT, kDownY, false, {{0, 1}, {200, 1}, {250, 1}, {300, 1}, {320, 8}}},
        {"right, upper", PLATFORM_BUTTON_RIGHT, kUpY, false, {{0, 2}, {200, 2}, {250, 2}, {300, 2}, {320, 8}}},
        {"right, lower", PLATFORM_BUTTON_RIGHT, kDownY, false, {{0, 3}, {200, 3}, {250, 3}, {300, 3}, {320, 8}}},
        {"shift left, upper", PLATFORM_BUTTON_LEFT, kUpY, true, {{0, 6}, {0, 8}}},
        {"shift left, lower", PLATFORM_BUTTON_LEFT, kDownY, true, {{0, 7}, {0, 8}}},
        {"shift right, upper", PLATFORM_BUTTON_RIGHT, kUpY, true, {{0, 4}, {0, 8}}},
        {"shift right, lower", PLATFORM_BUTTON_RIGHT, kDownY, true, {{0, 5}, {0, 8}}},
        {"left, dividing row", PLATFORM_BUTTON_LEFT, kMidY, false, {}},
        {"shift right, dividing row", PLATFORM_BUTTON_RIGHT, kMidY, true, {}},
    };
    make_arrow();
    // Gestures start a second apart, so that notes and timers of one cannot run into the next.
    uint64_t base = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool pressed = c.y != kMidY;
        const bool repeats = pressed && !c.shift;
        press(base, kUpX, c.y, c.button, c.shift);
        host_.button_at(base + 320, c.button, false);

        // The button is still held and the first repeat, due at 200, has not come yet.
        host_.run_until(base + 100);
        // A press with Shift holds the capture until the release too, though its codes have all
        // been sent.
        EXPECT_EQ(GetCapture(), pressed ? arrow_ : 0);
        EXPECT_EQ(platform_live_timers(), repeats ? 1 : 0);
        EXPECT_EQ(platform_live_proc_instances(), repeats ? 1 : 0);
        // The upper half is rows 0 to 6, the lower 8 to 14; row 7 is never inverted.
        EXPECT_EQ(inverted(), !pressed ? rows(0, 0) : c.y == kUpY ? rows(0, 7) : rows(8, 15));

        // Long enough after the release at 320 for a repeat that failed to stop to show up.
        host_.run_until(base + 600);
        EXPECT_EQ(notes_since(base), c.want);
        expect_idle();
        base += 1000;
    }
}

TEST_F(ArrowControl, TheHalfUnderThePointerIsInvertedAndRepeated)
{
    make_arrow();
    const struct {
        PlatformButton button;
        WORD up, down;
    } buttons[] = {{PLATFORM_BUTTON_LEFT, 0, 1}, {PLATFORM_BUTTON_RIGHT, 2, 3}};
    uint64_t base = 1000;
    for (const auto& b : buttons) {
        SCOPED_TRACE("button " + std::to_string(int(b.button)));
        press(base, kUpX, kUpY, b.button);
        // Each repeat sends the code of the half the pointer is over when it falls due. The move
        // at 210 shows in the repeat at 250, and the return at 360 in the one at 400.
        host_.move_at(base + 210, kDownX, kDownY);
        host_.move_at(base + 260, kOutX, kDownY);  // off the control, over the parent
        host_.move_at(base + 360, kUpX, kUpY);
        host_.button_at(base + 420, b.button, false);

        host_.run_until(base + 220);
        EXPECT_EQ(inverted(), rows(8, 15));
        host_.run_until(base + 270);
        EXPECT_EQ(inverted(), rows(0, 0));
        EXPECT_EQ(GetCapture(), arrow_);  // still pressed
        // The timer keeps running while the pointer is off the control; its ticks just send
        // nothing, so the 50 ms beat is kept on return.
        EXPECT_EQ(platform_live_timers(), 1);
        host_.run_until(base + 370);
        EXPECT_EQ(inverted(), rows(0, 7));

        host_.run_until(base + 600);
        // Nothing at 300 and 350, while the pointer was off the control.
        EXPECT_EQ(notes_since(base), (std::vector<Note>{{0, b.up}, {200, b.up}, {250, b.down}, {400, b.up}, {420, 8}}));
        expect_idle();
        base += 1000;
    }
}

TEST_F(ArrowControl, ASecondButtonDuringAPressIsIgnoredWithItsRelease)
{
    make_arrow();
    press(1000, kUpX, kUpY, PLATFORM_BUTTON_LEFT);
    // This press and its release at 1150 both fall inside the left button's press, with a move to
    // the lower half in between.
    host_.button_at(1100, PLATFORM_BUTTON_RIGHT, true);
    host_.move_at(1120, kDownX, kDownY);
    host_.button_at(1150, PLATFORM_BUTTON_RIGHT, false);
    host_.button_at(1260, PLATFORM_BUTTON_LEFT, false);

    host_.run_until(1160);
    // Holds the message of the button that began the press, still the left one after the right was
    // released.
    EXPECT_EQ(bRight, WM_LBUTTONDOWN);
    EXPECT_EQ(GetCapture(), arrow_);
    EXPECT_EQ(platform_live_timers(), 1);
    EXPECT_EQ(inverted(), rows(8, 15));
    host_.run_until(1500);
    // Codes 0 and 1 belong to the left button; the right one would have brought 2 or 3. The single
    // 8 comes with the left release at 260.
    EXPECT_EQ(notes_since(1000), (std::vector<Note>{{0, 0}, {200, 1}, {250, 1}, {260, 8}}));
    expect_idle();
}

TEST_F(ArrowControl, TheDividingRowBelongsToNeitherHalf)
{
    const struct {
        int height;
        // With an even height the halves differ: 16 / 2 is 8, so rows 0 to 7 are above the
        // dividing row and only 9 to 15 below.
        const char* codes;  // per row: the code a press there sends, '-' for none
    } cases[] = {
        {15, "0000000-1111111"},
        {16, "00000000-1111111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        make_arrow(15, c.height);
        const int mid = c.height / 2;
        std::string codes;
        for (int y = 0; y < c.height; y++) {
            // Taken from the clock, as each press here lasts only 20 ms, well short of the first
            // repeat.
            const uint64_t base = host_.now() + 10;
            press(base, kUpX, kTop + y, PLATFORM_BUTTON_LEFT);
            host_.button_at(base + 20, PLATFORM_BUTTON_LEFT, false);
            // Stops halfway through the press, while its half is still inverted.
            host_.run_until(base + 10);
            const std::string want = y < mid ? rows(0, mid) : y > mid ? rows(mid + 1, c.height) : rows(0, 0);
            EXPECT_EQ(inverted(), want) << "row " << y;
            host_.run_until(base + 30);
            const std::vector<Note> n = notes_since(base);
            // The first note is the code of the press; the closing 8 after it is not looked at. No
            // note at all means the dividing row.
            codes += n.empty() ? '-' : (char)('0' + n[0].code);
        }
        EXPECT_EQ(codes, c.codes);
        expect_idle();
    }
}

TEST_F(ArrowControl, AnInvertedHalfIsLeftOutOfAPendingRepaint)
{
    make_arrow();
    // Marks the whole control for painting but does not paint it yet.
    InvalidateRect(arrow_, nullptr, TRUE);
    press(host_.now(), kUpX, kUpY, PLATFORM_BUTTON_LEFT);
    // The press comes out of the queue before the repaint, which then
    // restores only the lower half.
    host_.run_for(10);
    // Had the repaint restored the upper half, the release would have inverted it once more and
    // left it so.
    EXPECT_EQ(inverted(), rows(0, 7));
    EXPECT_FALSE(GetUpdateRect(arrow_, nullptr, FALSE));
    host_.button_at(host_.now(), PLATFORM_BUTTON_LEFT, false);
    host_.run_for(10);
    expect_idle();
}

TEST_F(ArrowControl, PaintsTwoArrowsAndADividerOnTheButtonFace)
{
    // A button-text colour that cannot pass for the black of the divider.
    const int which[] = {COLOR_BTNTEXT};
    const COLORREF blue[] = {RGB(0, 0, 255)};
    // Comes before the control exists, so its very first paint uses the blue.
    SetSysColors(1, which, blue);
    make_arrow();
    // F is the button face, T the button text and K black.
    const std::vector<std::string> picture = {
        "FFFFFFFFFFFFFFF", "FFFFFFFTFFFFFFF", "FFFFFFTTTFFFFFF", "FFFFFTTTTTFFFFF", "FFFFTTTTTTTFFFF",
        "FFFTTTTTTTTTFFF", "FFFFFFFFFFFFFFF", "KKKKKKKKKKKKKKK", "FFFFFFFFFFFFFFF", "FFFTTTTTTTTTFFF",
        "FFFFTTTTTTTFFFF", "FFFFFTTTTTFFFFF", "FFFFFFTTTFFFFFF", "FFFFFFFTFFFFFFF", "FFFFFFFFFFFFFFF",
    };
    std::vector<std::string> seen;
    for (int y = 0; y < 15; y++) {
        std::string row;
        // Pixels read as 0xRRGGBB, the reverse of a COLORREF, so RGB(0, 0, 255) shows up as
        // 0x0000FF.
        for (int x = 0; x < 15; x++) switch (host_.pixel(kLeft + x, kTop + y)) {
            case 0xC0C0C0: row += 'F'; break;
            case 0x0000FF: row += 'T'; break;
            case 0x000000: row += 'K'; break;
            default: row += '?';
            }
        seen.push_back(row);
    }
    EXPECT_EQ(seen, picture);
    // Painting must delete what it created and release its device contexts.
    EXPECT_EQ(platform_live_gdi_objects(), 0);
    EXPECT_EQ(platform_live_dcs(), 0);
}

TEST_F(ArrowControl, ClicksNeverBecomeDoubleClicksButSentOnesJump)
{
    make_arrow();
    host_.move_at(999, kUpX, kUpY);
    host_.click_at(1000, PLATFORM_BUTTON_LEFT);
    host_.click_at(1100, PLATFORM_BUTTON_LEFT);
    host_.run_until(1200);
    // The second click comes only 100 ms after the first and still sends the plain code 0; a
    // double click would have sent 6.
    EXPECT_EQ(notes_since(1000), (std::vector<Note>{{0, 0}, {0, 8}, {100, 0}, {100, 8}}));

    // Against the halves of the last press, where that press ended.
    notes_.clear();
    // Sent directly, a double click acts like a press with Shift: the jump code, here 6 for the
    // left button and 4 for the right, then 8 at once.
    SendMessage(arrow_, WM_LBUTTONDBLCLK, 0, 0);
    SendMessage(arrow_, WM_RBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(notes_since(1200), (std::vector<Note>{{0, 6}, {0, 8}, {0, 4}, {0, 8}}));
    expect_idle();

    // The module gives out the same procedure by name and by its ordinal, 3.
    EXPECT_EQ(GetProcAddress(instance_, "ARROWCONTROLPROC"), (FARPROC)ArrowControlProc);
    EXPECT_EQ(GetProcAddress(instance_, MAKEINTRESOURCE(3)), (FARPROC)ArrowControlProc);
}

struct OddWidth {
    const char* name;
    int width;
    // 1 if the width was odd already, 0 if it was even and has been widened.
    int16_t result;
    int after;
};
const OddWidth kOddWidths[] = {{"even, widened", 16, 0, 17}, {"odd, kept", 17, 1, 17}};
using ArrowWidth = Rows<ArrowControl, OddWidth>;

TEST_P(ArrowWidth, OddArrowWindowWidensAnEvenControlByOnePixel)
{
    const OddWidth& c = GetParam();
    make_arrow(c.width, 15);
    EXPECT_EQ(OddArrowWindow(arrow_), c.result);
    RECT rc;
    GetWindowRect(arrow_, &rc);
    // Only the right edge may move: the corner and the height stay as they were.
    EXPECT_EQ(rc.left, kLeft);
    EXPECT_EQ(rc.top, kTop);
    EXPECT_EQ(rc.right - rc.left, c.after);
    EXPECT_EQ(rc.bottom - rc.top, 15);
}
INSTANTIATE_TEST_SUITE_P(, ArrowWidth, testing::ValuesIn(kOddWidths), row_name);

TEST(ArrowVScroll, CodesValuesAndLimits)
{
    // In order: the steps for line up, line down, page up and page down, the upper and the lower
    // limit, the thumb position, the thumb track, and the status the call writes.
    ArrowStepTable steps = {1, -1, 5, -5, 10, 0, 3, 7, 0xFF};
    const struct {
        WORD code;
        int16_t value;
        int16_t result;
        // 2 if the upper limit cut the value, 4 if the lower one did, 0 if neither.
        BYTE status;
    } cases[] = {
        {SB_LINEUP, 10, 10, 2},      {SB_LINEUP, 4, 5, 0},      {SB_LINEDOWN, 0, 0, 4}, {SB_LINEDOWN, 4, 3, 0},
        {SB_PAGEUP, 4, 9, 0},        {SB_PAGEUP, 6, 10, 2},     {SB_PAGEDOWN, 3, 0, 4}, {SB_PAGEDOWN, 8, 3, 0},
        {SB_THUMBPOSITION, 0, 3, 0}, {SB_THUMBTRACK, 0, 7, 0},  {SB_TOP, 4, 10, 0},     {SB_BOTTOM, 10, 0, 0},
        {SB_ENDSCROLL, 4, 4, 0},     {SB_ENDSCROLL, 12, 10, 2}, {9, 4, 4, 0},           {0xFFFF, -3, 0, 4},
    };
    // SB_PAGEUP from 6 makes 11, which is cut to 10 with status 2. Codes without a step, such as 9
    // and 0xFFFF, leave the value alone but still hold it to the limits: -3 becomes 0 with status
    // 4.
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", value " + std::to_string(c.value));
        // None of the expected statuses, so a call that failed to write one would be noticed.
        steps.status = 0xFF;
        EXPECT_EQ(ArrowVScrollProc(c.code, c.value, &steps), c.result) << c.code << " " << c.value;
        EXPECT_EQ(steps.status, c.status) << c.code << " " << c.value;
    }

    // 16-bit sums wrap: one above the largest value is the smallest.
    ArrowStepTable wide = {1, -1, 0, 0, 32767, -32768, 0, 0, 0xFF};
    EXPECT_EQ(ArrowVScrollProc(SB_LINEUP, 32767, &wide), -32768);
    // The wrapped sum equals the lower limit exactly, so neither limit cuts it.
    EXPECT_EQ(wide.status, 0);
    // The upper limit is looked at first.
    ArrowStepTable crossed = {0, 0, 0, 0, 0, 10, 0, 0, 0xFF};
    // The limits are the wrong way round, upper 0 and lower 10. 5 is above 0 and becomes 0, and
    // the lower limit is then not applied, or the result would be 10 with status 4.
    EXPECT_EQ(ArrowVScrollProc(SB_ENDSCROLL, 5, &crossed), 0);
    EXPECT_EQ(crossed.status, 2);
}

}  // namespace
