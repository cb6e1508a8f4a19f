// Input: keys and characters, the pointer and its messages, the cursor.
#include <functional>

#include "tests/platform/fixture.h"
#include "tests/rows.h"

namespace {

using PlatformInput = PlatformTest;

// A row of KeyMessages. The keys in `held` go down first and their messages are dispatched and
// dropped, so what is compared comes from pressing and releasing `vk`, then releasing the held
// keys.
struct Key {
    const char* name;
    std::vector<WORD> held;
    WORD vk;
    UINT down_msg;
    int ch;  // the character TranslateMessage makes, -1 none
    // 0 goes with a `ch` of -1.
    UINT char_msg;
};

// Shift changes the character and not the key code: 'A' gives 'a' or 'A'. Ctrl with a letter gives
// its control code: 'C' is 0x43, and 0x43 & 0x1F is 3. Alt turns both messages into their system
// kinds; F10 comes as a system key even without Alt.
const Key kKeys[] = {
    {"a letter", {}, 'A', WM_KEYDOWN, 'a', WM_CHAR},
    {"a letter with Shift", {VK_SHIFT}, 'A', WM_KEYDOWN, 'A', WM_CHAR},
    {"a digit with Shift", {VK_SHIFT}, '1', WM_KEYDOWN, '!', WM_CHAR},
    {"Ctrl+C", {VK_CONTROL}, 'C', WM_KEYDOWN, 3, WM_CHAR},
    {"Alt+X", {VK_MENU}, 'X', WM_SYSKEYDOWN, 'x', WM_SYSCHAR},
    {"F10", {}, VK_F10, WM_SYSKEYDOWN, -1, 0},
    {"F1", {}, VK_F1, WM_KEYDOWN, -1, 0},
    {"Enter", {}, VK_RETURN, WM_KEYDOWN, '\r', WM_CHAR},
    {"Esc", {}, VK_ESCAPE, WM_KEYDOWN, 0x1B, WM_CHAR},
};

using KeyMessages = Rows<PlatformInput, Key>;

TEST_P(KeyMessages, KeysBecomeKeyOrSystemKeyMessagesAndCharacters)
{
    const Key& c = GetParam();
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    for (WORD k : c.held) platform_key_down(k);
    host_.dispatch_pending();
    // Drops what the new window and the held keys caused, so that log_[0] is the message for c.vk.
    log_.clear();
    platform_key_down(c.vk);
    platform_key_up(c.vk);
    for (WORD k : c.held) platform_key_up(k);
    host_.dispatch_pending();
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_[0].hwnd, h);
    EXPECT_EQ(log_[0].msg, c.down_msg) << "vk " << c.vk;
    EXPECT_EQ(log_[0].wp, c.vk);
    // Bit 31 of lParam is 0 for a press and 1 for a release.
    EXPECT_FALSE(log_[0].lp & (1L << 31));  // a transition to down
    // With a char_msg of 0 this list goes unused: the branch for no character looks at both kinds
    // itself.
    std::vector<Logged> chars = of(c.char_msg ? c.char_msg : WM_CHAR);
    if (c.ch < 0) {
        EXPECT_TRUE(of(WM_CHAR).empty() && of(WM_SYSCHAR).empty()) << "vk " << c.vk;
    } else {
        // Exactly one: neither the release nor the held keys may add a character.
        ASSERT_EQ(chars.size(), 1u) << "vk " << c.vk;
        EXPECT_EQ(chars[0].wp, c.ch);
    }
}

INSTANTIATE_TEST_SUITE_P(, KeyMessages, testing::ValuesIn(kKeys), row_name);

TEST_F(PlatformInput, TypedCharactersOfTheAnsiSetArriveAsThey)
{
    make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    platform_char(0xE9);
    host_.dispatch_pending();
    ASSERT_EQ(of(WM_CHAR).size(), 1u);
    // The value is above 0x7F, so a byte widened with its sign would not compare equal here.
    EXPECT_EQ(of(WM_CHAR)[0].wp, 0xE9);
    // The character comes alone, without a key press before it.
    EXPECT_TRUE(of(WM_KEYDOWN).empty());
}

TEST_F(PlatformInput, KeyStateFollowsTheQueueAsyncStateTheHost)
{
    make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    platform_key_down(VK_SHIFT);
    // The top bit of the result means "down", so a negative value is a pressed key and zero or
    // more a released one.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not yet taken from the queue
    // Taking the key message out of the queue is what moves GetKeyState on.
    host_.dispatch_pending();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    platform_key_up(VK_SHIFT);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    // The release is still queued, so the two functions disagree again, the other way round.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    host_.dispatch_pending();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(PlatformInput, MouseMessagesGoToTheWindowUnderThePointerAfterSetCursor)
{
    HWND left = make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    // The border sets the client area off from the window's corner, so the coordinates checked
    // below tell the two apart.
    HWND right = make(WS_POPUP | WS_VISIBLE | WS_BORDER, 30, 0, 20, 20);
    host_.dispatch_pending();
    log_.clear();
    platform_mouse_move(35, 6);
    platform_mouse_button(PLATFORM_BUTTON_LEFT, true);
    host_.dispatch_pending();
    std::vector<Logged> calls;
    // The click also brings hit tests, activation, focus and a new frame. With these left out, the
    // cursor and mouse messages can be compared by position.
    for (const Logged& l : log_)
        if (l.msg != WM_NCHITTEST && l.msg != WM_MOUSEACTIVATE && l.msg != WM_NCACTIVATE && l.msg != WM_ACTIVATE &&
            l.msg != WM_KILLFOCUS && l.msg != WM_SETFOCUS && l.msg != WM_NCPAINT)
            calls.push_back(l);
    // Two for the movement and two for the press: each time WM_SETCURSOR goes ahead of the mouse
    // message itself.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].msg, WM_SETCURSOR);
    EXPECT_EQ(calls[1].msg, WM_MOUSEMOVE);
    EXPECT_EQ(calls[2].msg, WM_SETCURSOR);
    EXPECT_EQ(calls[3].msg, WM_LBUTTONDOWN);
    for (const Logged& l : calls) EXPECT_EQ(l.hwnd, right);
    // The low word of WM_SETCURSOR's lParam is the hit-test result, the high word the mouse
    // message that caused it.
    EXPECT_EQ(LOWORD(calls[0].lp), HTCLIENT);
    EXPECT_EQ(HIWORD(calls[2].lp), WM_LBUTTONDOWN);
    // Client coordinates: the border is one pixel.
    EXPECT_EQ((int16_t)LOWORD(calls[1].lp), 4);
    // The pointer is at 35, 6 and the window at 30, 0: 35 - 30 - 1 is 4 and 6 - 0 - 1 is 5.
    EXPECT_EQ((int16_t)HIWORD(calls[1].lp), 5);
    // The button that has just gone down is already counted in wParam.
    EXPECT_EQ(calls[3].wp, MK_LBUTTON);
    // The click activated the window.
    EXPECT_EQ(GetActiveWindow(), right);
    (void)left;
}

TEST_F(PlatformInput, AWindowAppearingUnderTheRestingPointerHearsOfIt)
{
    HWND aside = make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    host_.dispatch_pending();
    // This window ends at 10, 10 and so does not reach the pointer.
    EXPECT_TRUE(of(WM_MOUSEMOVE).empty());
    HWND under = make(WS_POPUP | WS_VISIBLE, 20, 20, 30, 20);  // the pointer rests at 32, 24
    host_.dispatch_pending();
    auto moves = of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, under);
    // From the pointer's place and the window's corner: 32 - 20 is 12 and 24 - 20 is 4.
    EXPECT_EQ(moves[0].lp, MAKELONG(12, 4));
    log_.clear();
    InvalidateRect(under, nullptr, TRUE);
    host_.dispatch_pending();
    EXPECT_TRUE(of(WM_MOUSEMOVE).empty()) << "repainting is no movement";
    (void)aside;
}

TEST_F(PlatformInput, ADisabledWindowOnlyHearsAboutTheCursor)
{
    // It covers the whole screen, so a pointer position always falls on it.
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    host_.dispatch_pending();
    EnableWindow(h, FALSE);
    log_.clear();
    platform_mouse_move(3, 3);
    platform_mouse_button(PLATFORM_BUTTON_RIGHT, true);
    host_.dispatch_pending();
    // One pair for the movement and one for the press; no mouse message follows either.
    EXPECT_EQ(msgs(), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_NCHITTEST, WM_SETCURSOR}));
    // HTERROR is negative, so the word has to be read as signed. Entry 1 belongs to the button
    // press.
    EXPECT_EQ((int16_t)LOWORD(of(WM_SETCURSOR)[1].lp), HTERROR);
}

TEST_F(PlatformInput, SetCursorPosIsClippedToTheScreenAndMovesThePointer)
{
    make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    host_.dispatch_pending();
    struct Case {
        int x, y;
        int want_x, want_y;
    } cases[] = {
        {10, 12, 10, 12},
        {-5, 12, 0, 12},
        {10, 1000, 10, kHeight - 1},
        {kWidth, kHeight, kWidth - 1, kHeight - 1},
        {kWidth - 1, kHeight - 1, kWidth - 1, kHeight - 1},  // no change: no movement
    };
    for (const Case& c : cases) {  // one after another: each starts where the last left the pointer
        SCOPED_TRACE(testing::Message() << "to " << c.x << "," << c.y);
        // Whether a row counts as a movement depends on where the row before it ended, so the
        // place is read first.
        POINT before;
        GetCursorPos(&before);
        log_.clear();
        SetCursorPos(c.x, c.y);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        // Judged after clipping: -5, 12 becomes 0, 12, which still differs from 10, 12. The last
        // row asks for the corner the pointer is already in.
        bool moved = before.x != p.x || before.y != p.y;
        int wx = -1, wy = -1;
        // The request that the host move the real pointer. The last row expects none right after a
        // row that had one, so taking a request must use it up.
        EXPECT_EQ(platform_take_pointer_warp(&wx, &wy), moved);
        if (moved) {
            EXPECT_EQ(wx, c.want_x);
        }
        host_.dispatch_pending();
        // The message comes from the queue, and a call that changes nothing must not leave one
        // there.
        EXPECT_EQ(of(WM_MOUSEMOVE).size(), moved ? 1u : 0u) << c.x << "," << c.y;
    }
}

TEST_F(PlatformInput, CursorStaysAsItIsOverAClassWithoutOne)
{
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_TRUE(platform_cursor().visible);
    // The shape is the resource number of the cursor, here that of IDC_ARROW.
    EXPECT_EQ(platform_cursor().shape, 32512);
    // Hides the cursor on WM_SETCURSOR, then leaves the message unanswered so that the usual
    // handling still follows and could undo it.
    answer_ = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_SETCURSOR) SetCursor(0);
        return std::nullopt;
    };
    platform_mouse_move(5, 5);
    host_.dispatch_pending();
    EXPECT_EQ(GetCursor(), 0);
    EXPECT_FALSE(platform_cursor().visible);
    // From here on only the default handling sees WM_SETCURSOR, so a cursor that stays hidden
    // shows that it changed nothing.
    answer_ = nullptr;
    platform_mouse_move(6, 6);
    host_.dispatch_pending();
    EXPECT_EQ(GetCursor(), 0) << "a class without a cursor leaves it hidden";
    // SetCursor returns the cursor it replaces: first none, then the arrow set by this call.
    EXPECT_EQ(SetCursor(arrow), 0);
    EXPECT_EQ(SetCursor(arrow), arrow);
    // The window exists already; the new class cursor counts from its next WM_SETCURSOR.
    SetClassWord(h, GCW_HCURSOR, LoadCursor(0, IDC_CROSS));
    platform_mouse_move(7, 7);
    host_.dispatch_pending();
    EXPECT_EQ(platform_cursor().shape, 32515);
}

// Where the pointer is, as the host learns it: a placement or a return from
// off the screen is no movement; only a window that is now under the pointer
// hears of it, as when a window appears under a resting pointer. The screen is
// 64 by 48: a window on its left half, one on its right, the pointer at 10, 10.
struct PointerCase {
    const char* name;
    bool lost;  // the pointer has left the screen first
    // Runs on a cleared log. It is given the right window for the row that moves that window over
    // the pointer's old place.
    std::function<void(HWND right)> then;
    int x, y;            // where the pointer is then
    size_t left, right;  // WM_MOUSEMOVEs of the left and right windows after `then`
};
// Clipping turns -9, 999 into 0, 47. After a loss, even a movement to the old 10, 10 is reported,
// as the pointer is back on the screen, while a window moved over that place hears nothing.
const PointerCase kPointer[] = {
    {"placed over the same window", false, [](HWND) { platform_place_pointer(30, 40); }, 30, 40, 0, 0},
    {"placed over another window", false, [](HWND) { platform_place_pointer(60, 40); }, 60, 40, 0, 1},
    {"placed off the screen, clipped", false, [](HWND) { platform_place_pointer(-9, 999); }, 0, 47, 0, 0},
    {"a movement of no length", false, [](HWND) { platform_mouse_move(10, 10); }, 10, 10, 0, 0},
    {"a movement", false, [](HWND) { platform_mouse_move(11, 10); }, 11, 10, 1, 0},
    {"lost, then a window appears where it was", true, [](HWND right) { MoveWindow(right, 0, 0, 64, 48, TRUE); }, 10,
     10, 0, 0},
    {"lost, then first seen over the same window", true, [](HWND) { platform_mouse_move(12, 10); }, 12, 10, 1, 0},
    {"lost, then first seen where it was", true, [](HWND) { platform_mouse_move(10, 10); }, 10, 10, 1, 0},
    {"lost, then placed", true, [](HWND) { platform_place_pointer(60, 40); }, 60, 40, 0, 1},
};
using PointerPlace = Rows<PlatformTest, PointerCase>;

TEST_P(PointerPlace, MovesOnlyWhenThePointerMoves)
{
    const PointerCase& c = GetParam();
    HWND left = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth / 2, kHeight);
    HWND right = make(WS_POPUP | WS_VISIBLE, kWidth / 2, 0, kWidth / 2, kHeight);
    // Makes the left window the one that last heard of the pointer, the state each row starts
    // from.
    platform_mouse_move(10, 10);
    host_.dispatch_pending();
    if (c.lost) platform_lose_pointer();
    host_.dispatch_pending();
    // The log may still hold the movement to 10, 10 from above, hence one and not none.
    EXPECT_TRUE(of(WM_MOUSEMOVE).size() <= 1u) << "losing the pointer is no movement";
    log_.clear();
    c.then(right);
    host_.dispatch_pending();
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    size_t left_moves = 0, right_moves = 0;
    // The conditional picks one of the two counters itself, and the increment applies to that one.
    // A message for a window other than the left counts as the right one's.
    for (const Logged& l : of(WM_MOUSEMOVE)) (l.hwnd == left ? left_moves : right_moves)++;
    EXPECT_EQ(left_moves, c.left);
    EXPECT_EQ(right_moves, c.right);
    // What the host reports must not turn into a request to move its pointer.
    EXPECT_FALSE(platform_take_pointer_warp(nullptr, nullptr)) << "the real pointer is where it is";
}
INSTANTIATE_TEST_SUITE_P(, PointerPlace, testing::ValuesIn(kPointer), row_name);

}  // namespace
