// Windows: creation and destruction, activation, focus and what
// DefWindowProc does by default.
#include <algorithm>

#include "tests/platform/fixture.h"
#include "tests/rows.h"

namespace {

using PlatformWindow = PlatformTest;

// Where a message first appears in a list, or -1.
int index_of(const std::vector<UINT>& list, UINT msg)
{
    auto it = std::find(list.begin(), list.end(), msg);
    return it == list.end() ? -1 : (int)(it - list.begin());
}

TEST_F(PlatformWindow, CreationMessagesComeDuringTheCallAndVisibilityAfter)
{
    std::vector<std::pair<UINT, BOOL>> seen_visible;
    answer_ = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Visibility has to be recorded while each message is handled; after the call the window
        // is visible anyway.
        seen_visible.emplace_back(msg, IsWindowVisible(h));
        return std::nullopt;
    };
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, WS_EX_TOPMOST, 0, true);
    ASSERT_NE(h, 0);
    std::vector<UINT> got = msgs(h);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], WM_NCCREATE);
    EXPECT_EQ(got[1], WM_CREATE);
    for (auto [msg, visible] : seen_visible)
        if (msg == WM_NCCREATE || msg == WM_CREATE) {
            // WS_VISIBLE was asked for, but takes effect only after these two messages.
            EXPECT_FALSE(visible);
        }
    // Then it is shown, activated and given the focus, in this order.
    std::vector<UINT> after = {WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS};
    // The index of WM_CREATE. Each message must come later than the one before it, and one that is
    // missing has index -1 and fails the same comparison.
    int last = 1;
    for (UINT m : after) {
        int at = index_of(got, m);
        EXPECT_GT(at, last) << "message 0x" << std::hex << m;
        last = at;
    }
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    // Creating and showing the window only marks it for painting; neither message is sent inside
    // the call.
    EXPECT_TRUE(of(WM_PAINT).empty());
    EXPECT_TRUE(of(WM_ERASEBKGND).empty());

    // Erase and paint come from the queue; the erase carries the context.
    log_.clear();
    // The handler is no longer needed, and it refers to a local of this test.
    answer_ = nullptr;
    host_.dispatch_pending();
    std::vector<UINT> paint = msgs(h);
    int p = index_of(paint, WM_PAINT), e = index_of(paint, WM_ERASEBKGND);
    ASSERT_GE(p, 0);
    // The erase is logged after WM_PAINT because it is sent while that message is being handled.
    EXPECT_GT(e, p);
    // wParam is the device context to erase in; it must be released again by the end of the paint.
    EXPECT_NE(of(WM_ERASEBKGND)[0].wp, 0);
    EXPECT_EQ(platform_live_dcs(), 0);
}

TEST_F(PlatformWindow, CreateReturningMinusOneDestroysTheWindow)
{
    answer_ = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // -1 from WM_CREATE refuses the window, and CreateWindow then returns 0.
        if (msg == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_EQ(make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, true), 0);
    // No show or activation message in between: the window goes without having been visible.
    EXPECT_EQ(msgs(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(platform_live_windows(), 0);
    EXPECT_EQ(GetActiveWindow(), 0);
}

TEST_F(PlatformWindow, DestroyGoesOwnedFirstThenParentsBeforeChildren)
{
    HWND parent = make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    // The style keeps the children from sending their parent WM_PARENTNOTIFY when they come and
    // go.
    HWND c1 = make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, WS_EX_NOPARENTNOTIFY, parent);
    HWND c2 = make(WS_CHILD | WS_VISIBLE, 10, 0, 10, 10, WS_EX_NOPARENTNOTIFY, parent);
    // For a popup, the parent argument names its owner. It is no child, which is why it goes
    // separately and first.
    HWND owned = make(WS_POPUP, 0, 0, 10, 10, 0, parent);
    log_.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : log_)
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) order.emplace_back(l.hwnd, l.msg);
    // The owned window is finished before the parent hears anything. The parent then gets
    // WM_DESTROY while its children still exist, each child goes through both of its messages in
    // turn, and the parent's WM_NCDESTROY closes the list.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{owned, WM_DESTROY},
                                                         {owned, WM_NCDESTROY},
                                                         {parent, WM_DESTROY},
                                                         {c1, WM_DESTROY},
                                                         {c1, WM_NCDESTROY},
                                                         {c2, WM_DESTROY},
                                                         {c2, WM_NCDESTROY},
                                                         {parent, WM_NCDESTROY}}));
    for (HWND h : {parent, c1, c2, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(platform_live_windows(), 0);
}

TEST_F(PlatformWindow, RefusedDeactivationKeepsTheWindowActive)
{
    HWND a = make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    HWND b = make(WS_POPUP, 20, 0, 20, 20);
    ASSERT_EQ(GetActiveWindow(), a);
    // Captured by reference, so the test can lift the refusal later without a new handler.
    bool refuse = true;
    answer_ = [&](HWND h, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        // WM_NCACTIVATE with a wParam of 0 asks whether the window may be deactivated; an answer
        // of 0 refuses.
        if (h == a && msg == WM_NCACTIVATE && !wp && refuse) return 0;
        return std::nullopt;
    };
    log_.clear();
    // 0 here means that the change did not happen. The question is the only message sent: neither
    // window hears WM_ACTIVATE.
    EXPECT_EQ(SetActiveWindow(b), 0);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(msgs(), (std::vector<UINT>{WM_NCACTIVATE}));

    // The host's window losing the focus is refused the same way.
    log_.clear();
    platform_app_activate(false);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(of(WM_ACTIVATEAPP).empty());

    refuse = false;
    log_.clear();
    // On success the call returns the window that was active before.
    EXPECT_EQ(SetActiveWindow(b), a);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    auto deact = of(WM_ACTIVATE);
    // First the window that loses activation, then the one that gains it. Each names the other in
    // the low word of lParam.
    ASSERT_EQ(deact.size(), 2u);
    EXPECT_EQ(deact[0].hwnd, a);
    EXPECT_EQ(deact[0].wp, WA_INACTIVE);
    EXPECT_EQ(LOWORD(deact[0].lp), b);
    EXPECT_EQ(deact[1].hwnd, b);
    EXPECT_EQ(deact[1].wp, WA_ACTIVE);
    EXPECT_EQ(LOWORD(deact[1].lp), a);
    // Only `a` had the focus to lose.
    EXPECT_EQ(of(WM_KILLFOCUS).size(), 1u);
}

TEST_F(PlatformWindow, TheAppLosesAndRegainsActivationAsAWhole)
{
    HWND a = make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    platform_app_activate(false);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
    // The window is deactivated before the application is, and the focus goes last.
    EXPECT_EQ(msgs(a), (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
    EXPECT_EQ(of(WM_ACTIVATEAPP)[0].wp, FALSE);
    log_.clear();
    platform_app_activate(true);
    // The window active before the loss is remembered, and it gets the focus back as well.
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(of(WM_ACTIVATEAPP)[0].wp, TRUE);
}

struct Closing {
    const char* name;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    // Whether the window is gone once the message has been answered by default.
    bool destroyed;
};

// For Alt+F4, bit 29 of lParam says that Alt is held. The same key as a plain WM_KEYDOWN closes
// nothing.
const Closing kClosings[] = {
    {"WM_CLOSE", WM_CLOSE, 0, 0, true},
    {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, 0, true},
    {"SC_SCREENSAVE", WM_SYSCOMMAND, SC_SCREENSAVE, 0, false},
    {"SC_TASKLIST", WM_SYSCOMMAND, SC_TASKLIST, 0, false},
    {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 1L << 29, true},
    {"F4 alone", WM_KEYDOWN, VK_F4, 0, false},
};

using DefWindowProcClosing = Rows<PlatformWindow, Closing>;

TEST_P(DefWindowProcClosing, ClosesOnCloseAndOnSysCommandClose)
{
    const Closing& c = GetParam();
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    EXPECT_EQ(SendMessage(h, c.msg, c.wp, c.lp), 0);
    EXPECT_EQ(!IsWindow(h), c.destroyed) << std::hex << c.msg << " " << c.wp;
    // The other ways of closing must pass through WM_CLOSE, so that a program handling that
    // message gets its say.
    if (c.msg != WM_CLOSE && c.destroyed) {
        EXPECT_EQ(of(WM_CLOSE).size(), 1u);
    }
    // The rows that do not close leave the window standing.
    if (IsWindow(h)) DestroyWindow(h);
}

INSTANTIATE_TEST_SUITE_P(, DefWindowProcClosing, testing::ValuesIn(kClosings), row_name);

TEST_F(PlatformWindow, DefWindowProcErasesWithTheClassBrush)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &PlatformTest::Proc;
    // A system colour stands in for a brush as its index plus one, so that index 0 can be told
    // from no brush at all.
    wc.hbrBackground = (HBRUSH)(COLOR_BTNSHADOW + 1);
    wc.lpszClassName = "Grey";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND grey = CreateWindow("Grey", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // It starts at x = 20, clear of the grey window that ends at 10, so each pixel below shows one
    // class brush.
    HWND white = make(WS_POPUP | WS_VISIBLE, 20, 0, 10, 10);
    host_.dispatch_pending();
    EXPECT_EQ(host_.pixel(5, 5), 0x808080u);
    EXPECT_EQ(host_.pixel(25, 5), 0xFFFFFFu);
    HDC hdc = GetDC(white);
    // 1 tells the caller that the background has been erased.
    EXPECT_EQ(DefWindowProc(white, WM_ERASEBKGND, hdc, 0), 1);
    ReleaseDC(white, hdc);
    DestroyWindow(grey);
}

TEST_F(PlatformWindow, FramesAreDrawnWhateverThePaintHandlerDoes)
{
    answer_ = [](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        // Validates without BeginPaint, so the background is never erased and only the frame gets
        // drawn.
        ValidateRect(h, nullptr);
        return 0;
    };
    HWND h = make(WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 20, 20);
    host_.dispatch_pending();
    EXPECT_EQ(of(WM_NCPAINT).size(), 1u);
    EXPECT_EQ(of(WM_PAINT).size(), 1u);
    // The window covers 10 to 29 each way, so 10, 10 and 29, 20 lie on its outline and 20, 20
    // inside.
    EXPECT_EQ(host_.pixel(10, 10), 0x000000u);  // the outline
    EXPECT_EQ(host_.pixel(29, 20), 0x000000u);
    EXPECT_EQ(host_.pixel(20, 20), 0x008080u) << "no erase: the desktop shows through";
    RECT rc;
    GetClientRect(h, &rc);
    // 20 less one pixel of border on each side.
    EXPECT_EQ(rc.right, 18);
}

// After a look at the queue that found nothing to paint, each of these
// brings the window its paint or its frame again.
struct Repaint {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; the window and the host are handed
    // to them.
    void (*change)(HWND h, HeadlessHost& host);
    UINT msg;
};

const Repaint kRepaints[] = {
    {"invalidated", [](HWND h, HeadlessHost&) { InvalidateRect(h, nullptr, TRUE); }, WM_PAINT},
    {"invalidated while hidden, then shown",
     [](HWND h, HeadlessHost& host) {
         ShowWindow(h, SW_HIDE);
         InvalidateRect(h, nullptr, TRUE);
         // Looks at the queue while the window is hidden. The invalid area must outlast this, or
         // showing the window would bring no paint.
         host.dispatch_pending();
         ShowWindow(h, SW_SHOW);
     },
     WM_PAINT},
    {"invalidated while hidden, then shown by its style",
     [](HWND h, HeadlessHost& host) {
         ShowWindow(h, SW_HIDE);
         InvalidateRect(h, nullptr, TRUE);
         host.dispatch_pending();
         // Sets the style bit directly instead of calling ShowWindow, and the paint that was held
         // back must come all the same.
         SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_VISIBLE);
     },
     WM_PAINT},
    {"uncovered",
     [](HWND, HeadlessHost& host) {
         // It lies wholly within the window under test, so its removal uncovers a part in the
         // middle of it.
         HWND above = CreateWindow("Logger", "", WS_POPUP | WS_VISIBLE, 12, 12, 8, 8, 0, 0, 0, nullptr);
         host.dispatch_pending();
         DestroyWindow(above);
     },
     WM_PAINT},
    {"activated again",
     [](HWND h, HeadlessHost& host) {
         // It stands clear of the window under test and covers none of it, so the new frame can
         // only be due to the change of activation.
         HWND other = CreateWindow("Logger", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 30, 8, 8, 0, 0, 0, nullptr);
         SetActiveWindow(other);
         host.dispatch_pending();
         SetActiveWindow(h);
     },
     WM_NCPAINT},
};

using QuietQueue = Rows<PlatformWindow, Repaint>;

TEST_P(QuietQueue, StillBringsWhatAChangeCalledFor)
{
    const Repaint& c = GetParam();
    HWND h = make(WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 20, 20);
    host_.dispatch_pending();
    // The second round finds nothing to paint: the quiet state each change starts from.
    host_.dispatch_pending();
    log_.clear();
    c.change(h, host_);
    host_.dispatch_pending();
    bool got = false;
    // The other windows made by the changes may log the same message, so only one for `h` counts.
    for (const Logged& l : of(c.msg)) got |= l.hwnd == h;
    EXPECT_TRUE(got);
}

INSTANTIATE_TEST_SUITE_P(, QuietQueue, testing::ValuesIn(kRepaints), row_name);

TEST_F(PlatformWindow, WindowWordsAndLongs)
{
    HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, WS_EX_TOPMOST);
    // For a child window the menu argument is its id.
    HWND child = CreateWindow("Logger", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, (HMENU)107, 0, nullptr);
    // The owner passed in is a child window; its top-level window becomes the owner instead.
    HWND owned = make(WS_POPUP, 0, 0, 10, 10, 0, child);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 107);
    EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), top);
    EXPECT_EQ(GetWindowWord(owned, GWW_HWNDPARENT), top);  // the owner is a top-level window
    EXPECT_EQ(GetParent(owned), top);
    // A top-level window without an owner has no parent either.
    EXPECT_EQ(GetParent(top), 0);
    EXPECT_EQ(GetWindowWord(top, GWW_HINSTANCE), kInstance);
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLong(top, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetWindowLong(top, GWL_EXSTYLE), WS_EX_TOPMOST);
    EXPECT_EQ(GetDlgItem(top, 107), child);
    RECT rc;
    GetClientRect(top, &rc);
    // No border or caption, so the client area is as large as the window.
    EXPECT_EQ(rc.right, 40);
    EXPECT_EQ(rc.bottom, 40);
}

TEST_F(PlatformWindow, ClassNamesAreUniquePerInstance)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &PlatformTest::Proc;
    // Differs only in case from the class "Logger" used by the other tests. Names compare without
    // regard to case, so this is a duplicate.
    wc.lpszClassName = "LOGGER";
    EXPECT_EQ(RegisterClass(&wc), 0);
    // Each instance has its own set of class names, so here the same name is free.
    wc.hInstance = platform_other_instance();
    EXPECT_NE(RegisterClass(&wc), 0);
    EXPECT_TRUE(UnregisterClass("logger", wc.hInstance));
}

TEST_F(PlatformWindow, TopmostWindowsStayAboveLaterOnes)
{
    HWND saver = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, WS_EX_TOPMOST);
    HWND later = make(WS_POPUP | WS_VISIBLE, 10, 10, 20, 20);
    HWND owned = make(WS_POPUP | WS_VISIBLE, 40, 10, 20, 20, 0, saver);
    // `later` also covers this point and was made afterwards, but a window without WS_EX_TOPMOST
    // cannot rise above one that has it.
    EXPECT_EQ(WindowFromPoint({15, 15}), saver);
    EXPECT_EQ(WindowFromPoint({45, 15}), owned);  // an owned window stands above its owner
    (void)later;
}

}  // namespace
