// The dialog manager: templates, the modal loop, the dialog keyboard, the
// controls, message boxes, the system menu and the help engine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/probe.h"
#include "platform/user/help_topic.h"
#include "platform/win16.h"
#include "tests/rows.h"

namespace {

// Drives the dialog manager through scripted keys on a headless host and checks what comes out:
// focus, texts, clicks, answers and pixels. A test first queues its steps at rising times, then
// enters the modal loop with run(), DialogBox or MessageBox, or in one case pumps the host
// directly; the queued steps fire inside that loop. The dialog procedure is static and finds its
// fixture through a shared pointer, where it records the dialog handle and the commands received.
// Results gathered by the steps are mostly checked after the loop returns, when the dialog is
// gone.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The order of the rows is the Tab order, and a label's letter leads to the row after it, so
// moving a row changes what the keyboard tests expect. Item 15 (disabled) and item 18 (without
// WS_VISIBLE) stand among the tab stops so that Tab has something to skip.
const ModuleDialogItem kItems[] = {
    {"STATIC", "&Name:", 10, kChild | SS_LEFT, 4, 4, 40, 10},
    {"EDIT", "", 11, kChild | WS_BORDER | WS_TABSTOP, 50, 4, 60, 12},
    {"STATIC", "&Second:", 12, kChild | SS_LEFT, 4, 20, 40, 10},
    {"EDIT", "", 13, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 20, 60, 12},
    {"BUTTON", "&Apply", 14, kChild | WS_TABSTOP | WS_GROUP, 4, 40, 40, 14},
    {"BUTTON", "S&top", 15, kChild | WS_TABSTOP | WS_DISABLED, 48, 40, 40, 14},
    {"BUTTON", "&Seek", 16, kChild | WS_TABSTOP, 92, 40, 40, 14},
    {"BUTTON", "Hidden", 18, WS_CHILD | WS_TABSTOP, 92, 40, 40, 14},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 4, 60, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 48, 60, 40, 14},
    {"BUTTON", "&Check", 17, kChild | WS_TABSTOP | BS_AUTOCHECKBOX | WS_GROUP, 92, 60, 50, 10},
    {"EDIT", "", 19, kChild | WS_BORDER | WS_TABSTOP | ES_PASSWORD, 4, 80, 60, 12},
};
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
// Template 100 is the one run() opens by default. Number 101 must stay unused, because a test
// opens it to see DialogBox fail.
const ModuleDialog kDialogs[] = {{100, nullptr, kStyle, 10, 10, 150, 100, "Keys", 8, "Helv", kItems}};

// One WM_COMMAND as the procedure received it: the control's id from wParam and the notification
// code from the high word of lParam, which is the 16-bit packing.
struct Command {
    WORD id, code;
};

class DialogTest : public ::testing::Test {
public:
    // The procedure is a plain callback with no room for a fixture pointer, so the fixture
    // publishes itself here. That allows for one live fixture at a time.
    DialogTest() : host_({.width = 400, .height = 300}) { current_ = this; }
    ~DialogTest() override { current_ = nullptr; }
    void SetUp() override
    {
        def_.name = "Test";
        def_.description = "";
        def_.dialogs = kDialogs;
        inst_ = platform_load_module(def_);
    }

    // Script steps 10 ms apart.
    DialogTest& key(WORD vk, std::initializer_list<WORD> held = {})
    {
        for (WORD m : held) host_.key_down_at(t_, m);
        host_.key_at(t_, vk);
        for (WORD m : held) host_.key_up_at(t_, m);
        t_ += 10;
        return *this;
    }
    // Letters have their capitals' codes as virtual keys, so 'a' (97) is sent as 65. No Shift is
    // held, which is why type("hello") arrives in the field as "hello". Other characters are sent
    // with their own code as the key.
    DialogTest& type(const char* s)
    {
        for (; *s; ++s) key((WORD)(*s >= 'a' && *s <= 'z' ? *s - 32 : *s));
        return *this;
    }
    // Queues f to run inside the modal loop. Whatever f captures by reference must outlive that
    // loop, and dlg_ or item() must be read within f, since no dialog exists yet while the script
    // is being written.
    DialogTest& then(std::function<void()> f)
    {
        host_.at(t_, std::move(f));
        t_ += 10;
        return *this;
    }
    // A run that does not end by itself is ended a second after its script;
    // that deadline means nothing to the runs after it.
    void guard()
    {
        // The number n is fixed when the deadline is queued. With two runs in one test, the first
        // deadline holds n = 1 while runs_ is already 2, so it does not end the second run.
        host_.stop_at(t_ + 1000, [this, n = ++runs_] {
            if (n == runs_) platform_end_program();
        });
    }
    // Call it after the script is queued: the deadline is counted from the present t_, and
    // DialogBox does not return until the dialog ends.
    int run(LPCSTR name = MAKEINTRESOURCE(100), HWND owner = 0)
    {
        guard();
        return DialogBox(inst_, name, owner, &DialogTest::Proc);
    }
    // Valid from WM_INITDIALOG on, when the procedure stores dlg_.
    HWND item(int id) const { return GetDlgItem(dlg_, id); }
    std::string text(HWND h) const
    {
        // Texts longer than 255 characters are cut here; whole_text() is the one for long bodies.
        char b[256];
        GetWindowText(h, b, sizeof b);
        return b;
    }
    static int focus() { return GetDlgCtrlID(GetFocus()); }
    // A window class of the test's module, for windows beside the dialogs.
    void register_class(const char* name, WNDPROC proc) const
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = inst_;
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }

    // Keeps the handle, lets a test supply its own WM_INITDIALOG answer, and logs commands. Only
    // OK and Cancel end the dialog, with their id as the result; a click on another button leaves
    // it open, so the script must still close it.
    static BOOL CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        DialogTest* t = current_;
        if (m == WM_INITDIALOG) {
            // Stored before init_ runs, so that item() already works in there.
            t->dlg_ = h;
            if (t->init_) return t->init_(h);
            return TRUE;
        }
        if (m == WM_COMMAND) {
            t->commands_.push_back({w, HIWORD(l)});
            if (w == IDOK || w == IDCANCEL) EndDialog(h, w);
            return TRUE;
        }
        return FALSE;
    }

    // The ids of clicked controls in order of arrival. The filter is needed because edit fields
    // send their EN_ notifications through the same WM_COMMAND log.
    std::vector<WORD> clicks() const
    {
        std::vector<WORD> out;
        for (const Command& c : commands_)
            if (c.code == BN_CLICKED) out.push_back(c.id);
        return out;
    }

    HeadlessHost host_;
    ModuleDefinition def_{};
    HINSTANCE inst_ = 0;
    // The time of the next step in milliseconds. It keeps rising across several runs of one test,
    // so a later script follows the earlier one.
    uint64_t t_ = 100;
    int runs_ = 0;
    HWND dlg_ = 0;
    // When set, its result is the answer to WM_INITDIALOG: TRUE lets the dialog manager choose the
    // first focus, FALSE keeps the focus the function has set.
    std::function<BOOL(HWND)> init_;
    std::vector<Command> commands_;
    static DialogTest* current_;
};
DialogTest* DialogTest::current_ = nullptr;

// Focus starts on 11 and seven Tabs lead to 19, passing over 15 and 18; two Shift+Tabs then go
// back to 17 and Cancel. That makes ten looks in all.
TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsSkippingDisabledAndHiddenOnes)
{
    std::vector<int> seen;
    auto look = [&] { seen.push_back(focus()); };
    then(look);
    for (int i = 0; i < 7; i++) key(VK_TAB).then(look);
    key(VK_TAB, {VK_SHIFT}).then(look).key(VK_TAB, {VK_SHIFT}).then(look);
    key(VK_ESCAPE);
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<int>{11, 13, 14, 16, IDOK, IDCANCEL, 17, 19, 17, IDCANCEL}));
}

// A row's clicks must not be empty, since the test reads the last one to learn whether Esc is
// needed to end the dialog.
struct Enter {
    const char* name;
    std::function<void(DialogTest&)> arrange;
    std::vector<WORD> clicks;
};

// Apply (14) and Seek (16) do not end the dialog, so their rows close with Cancel. Stop (15) is
// disabled: as the default it swallows Enter without a click, and the Cancel from Esc is the one
// click left.
const Enter kEnters[] = {
    {"in an edit field", [](DialogTest&) {}, {IDOK}},  // which ends the dialog
    {"on a focused button", [](DialogTest& t) { t.key(VK_TAB).key(VK_TAB); }, {14, IDCANCEL}},
    {"after a new default",
     [](DialogTest& t) { t.then([&t] { SendMessage(t.dlg_, DM_SETDEFID, 16, 0); }); },
     {16, IDCANCEL}},
    {"with a disabled default",
     [](DialogTest& t) { t.then([&t] { SendMessage(t.dlg_, DM_SETDEFID, 15, 0); }); },
     {IDCANCEL}},
};

using DialogEnter = Rows<DialogTest, Enter>;

TEST_P(DialogEnter, PressesTheFocusedButtonElseTheDefaultOne)
{
    const Enter& c = GetParam();
    c.arrange(*this);
    key(VK_RETURN);
    // OK ends the dialog by itself. In the other rows Enter leaves it open, and without this Esc
    // the run would last until the guard's deadline.
    if (c.clicks.back() == IDCANCEL) key(VK_ESCAPE);
    run();
    EXPECT_EQ(clicks(), c.clicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(, DialogEnter, testing::ValuesIn(kEnters), row_name);

TEST_F(DialogTest, TheDefaultLookFollowsTheFocusedPushButton)
{
    // The low four bits of a button's style hold its kind, so the mask removes WS_ and other bits
    // before the comparison.
    auto looks_default = [&](int id) { return (GetWindowLong(item(id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; };
    std::vector<std::pair<bool, bool>> seen;  // OK, Apply
    auto look = [&] { seen.push_back({looks_default(IDOK), looks_default(14)}); };
    // Two Tabs go from field 11 to Apply, which takes the default look from OK. The third passes
    // the disabled Stop and lands on Seek, so neither of the two watched buttons has it.
    then(look).key(VK_TAB).key(VK_TAB).then(look).key(VK_TAB).then(look);
    key(VK_ESCAPE);
    run();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {false, false}}));
}

// S is marked in both "&Second" and "&Seek", so the first Alt+S goes to field 13 behind the label
// and the next to button 16, with no click from either. Stop is marked at its T, and Cancel has no
// mark, which leaves C to the check box.
TEST_F(DialogTest, MarkedLettersReachTheirControls)
{
    std::vector<int> seen;
    auto look = [&] { seen.push_back(focus()); };
    key('N', {VK_MENU}).then(look);  // a label's letter: the field after it
    key('S', {VK_MENU}).then(look);  // shared with Seek (Stop is disabled): only moves
    key('S', {VK_MENU}).then(look);
    key('A', {VK_MENU}).then(look);  // one button: reached and pressed
    key('C').then(look);             // outside a field the letter alone does it
    key('T', {VK_MENU}).then(look);  // a disabled control's letter does nothing
    key(VK_ESCAPE);
    run();
    EXPECT_EQ(seen, (std::vector<int>{11, 13, 16, 14, 17, 17}));
    EXPECT_EQ(clicks(), (std::vector<WORD>{14, 17, IDCANCEL}));
}

struct Cancel {
    const char* name;
    std::function<void(DialogTest&)> act;
};

// Each act queues its keys or message before the dialog opens. The WM_CLOSE row is posted from a
// step, because dlg_ is not known until then.
const Cancel kCancels[] = {
    {"Esc", [](DialogTest& t) { t.key(VK_ESCAPE); }},
    {"WM_CLOSE", [](DialogTest& t) { t.then([&t] { PostMessage(t.dlg_, WM_CLOSE, 0, 0); }); }},
    {"Alt+F4", [](DialogTest& t) { t.key(VK_F4, {VK_MENU}); }},
    {"the system menu's Close", [](DialogTest& t) { t.key(VK_SPACE, {VK_MENU}).key('C'); }},
};

using DialogCancel = Rows<DialogTest, Cancel>;

TEST_P(DialogCancel, EscCloseAndAltF4AreCancel)
{
    const Cancel& c = GetParam();
    c.act(*this);
    EXPECT_EQ(run(), IDCANCEL) << c.name;
    // The dialog and its controls must be destroyed by the time DialogBox returns, however it was
    // cancelled.
    EXPECT_EQ(platform_live_windows(), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(, DialogCancel, testing::ValuesIn(kCancels), row_name);

TEST_F(DialogTest, AnEditFieldEditsItsTextAndTellsItsParent)
{
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(text(GetFocus())); };
    type("hello").then(look);
    // From the start of "hello", Right passes the h and Delete takes the e.
    key(VK_HOME).key(VK_RIGHT).key(VK_DELETE).then(look);  // "hllo"
    key(VK_END).key(VK_BACK).then(look);                   // "hll"
    // Shift+End selects "hll" from the start, and the typed x replaces it in one edit, which is
    // why this step counts as one change below.
    key(VK_HOME).key(VK_END, {VK_SHIFT}).type("x").then(look);
    then([] { platform_char(0xE9); }).then(look);  // a character no key makes
    // Tab selects everything of the field it reaches.
    key(VK_TAB).type("ab").key(VK_TAB, {VK_SHIFT}).type("q").then(look);
    key(VK_ESCAPE);
    run();
    EXPECT_EQ(seen, (std::vector<std::string>{"hello", "hllo", "hll", "x", "x\xE9", "q"}));
    int changes = 0, focus_in = 0, focus_out = 0;
    for (const Command& c : commands_)
        if (c.id == 11)
            changes += c.code == EN_CHANGE, focus_in += c.code == EN_SETFOCUS, focus_out += c.code == EN_KILLFOCUS;
    // Five letters of hello, then Delete, Back, the x over the selection, the character 0xE9 and
    // the q over the selection: ten changes. The "ab" went to field 13 and is left out by the id
    // test.
    EXPECT_EQ(changes, 5 + 1 + 1 + 1 + 1 + 1);
    EXPECT_EQ(focus_in, 2);
    // The field loses the focus once to Tab and once more when the dialog ends while it is
    // focused.
    EXPECT_EQ(focus_out, 2);
}

// Field 11 lacks ES_AUTOHSCROLL and stops taking letters when its width is full; the wide bounds
// leave room for the exact letter width. Field 13 scrolls, so there the limit of 25 set by
// EM_LIMITTEXT decides.
TEST_F(DialogTest, AFieldWithoutScrollingTakesWhatItShowsAndTheLimit)
{
    size_t fixed = 0, scrolling = 0;
    type("wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww").then([&] { fixed = text(GetFocus()).size(); });
    // Sent from a step ahead of the typing, since the field does not exist before the loop runs.
    then([&] { SendMessage(item(13), EM_LIMITTEXT, 25, 0); });
    key(VK_TAB).type("wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww").then([&] { scrolling = text(GetFocus()).size(); });
    key(VK_ESCAPE);
    run();
    EXPECT_GT(fixed, 5u);
    EXPECT_LT(fixed, 20u);
    EXPECT_EQ(scrolling, 25u);
}

TEST_F(DialogTest, APasswordFieldShowsMasksAndGivesNothingAway)
{
    bool same = false;
    std::string after_cut;
    init_ = [](HWND h) {
        SetFocus(GetDlgItem(h, 19));
        SetDlgItemText(h, 11, "**");
        // FALSE keeps the focus on the password field; TRUE would send it to field 11 and the
        // typed letters with it.
        return FALSE;
    };
    // Ctrl+X and Shift+Delete are the two cut keys; the text must still be "ab" after both.
    type("ab").key('X', {VK_CONTROL}).key(VK_DELETE, {VK_SHIFT}).then([&] {
        after_cut = text(item(19));
        SetFocus(item(13));  // no caret in either field
    });
    then([&] {
        RECT a, b;
        GetWindowRect(item(19), &a);
        GetWindowRect(item(11), &b);
        // Starts as false and becomes true in here, so a step that never ran cannot pass. The two
        // fields have the same size and border, so 40 by 12 pixels from each corner can be
        // compared one for one.
        same = true;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 40; x++)
                same = same && host_.pixel(a.left + x, a.top + y) == host_.pixel(b.left + x, b.top + y);
    });
    key(VK_ESCAPE);
    run();
    EXPECT_EQ(after_cut, "ab");
    EXPECT_TRUE(same) << "a password field shows what a field holding the masks shows";
}

HHOOK g_next;
std::vector<std::pair<int, UINT>> g_filtered;
// Runs for messages the modal loop is about to handle. Returning 1 for the Q key takes it away
// from the dialog; the rest goes on along the hook chain through g_next. A hook has no data of its
// own, hence the globals, which the test resets first.
LRESULT CALLBACK Filter(int code, WPARAM wp, LPARAM lp)
{
    auto* m = reinterpret_cast<MSG*>(lp);
    g_filtered.push_back({code, m->message});
    if (code == MSGF_DIALOGBOX && m->message == WM_KEYDOWN && m->wParam == 'Q') return 1;
    return DefHookProc(code, wp, lp, &g_next);
}

int g_ticks = 0;
LRESULT CALLBACK Ticker(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_TIMER) g_ticks++;
    return DefWindowProc(h, m, w, l);
}

// The dialog opens over an owner with a 10 ms timer. Inside the loop the owner must be disabled
// and below the dialog, yet still get its timer messages; after the loop it must be enabled and
// active again.
TEST_F(DialogTest, TheModalLoopDisablesTheOwnerFiltersAndKeepsOthersGoing)
{
    register_class("Owner", Ticker);
    HWND owner = CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, 0, 0, inst_, nullptr);
    SetTimer(owner, 1, 10, nullptr);
    g_ticks = 0;
    g_filtered.clear();
    g_next = SetWindowsHook(WH_MSGFILTER, Filter);
    bool disabled = false, above = false;
    int ticks_at_start = 0;
    RECT rc{};
    then([&] {
        disabled = !IsWindowEnabled(owner);
        above = GetTopWindow(0) == dlg_;
        ticks_at_start = g_ticks;
        // The rectangle is copied now because the window no longer exists after run().
        GetWindowRect(dlg_, &rc);
    });
    // The filter has eaten the q, so the field holds just "p".
    type("pq").then([&] { EXPECT_EQ(text(GetFocus()), "p"); });
    // Leaves a gap for the timer. Ticks are counted from time 100, and Enter comes at 440, which
    // is 340 ms or about 34 ticks, against the 30 asked for.
    t_ += 300;
    key(VK_RETURN);
    EXPECT_EQ(run(MAKEINTRESOURCE(100), owner), IDOK);
    UnhookWindowsHook(WH_MSGFILTER, Filter);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(above);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_GE(g_ticks - ticks_at_start, 30);
    // The template places the client area from the owner's.
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    // The template's x of 10 is in dialog units from the owner's client corner, so the left edge
    // falls a little to the right of it.
    EXPECT_GT(rc.left, origin.x);
    EXPECT_LT(rc.left, origin.x + 20);
    int keys = 0;
    for (auto [code, msg] : g_filtered) {
        EXPECT_EQ(code, MSGF_DIALOGBOX);
        keys += msg == WM_KEYDOWN;
    }
    // P, Q and Enter. The swallowed Q counts too, as the filter logs a message before deciding on
    // it.
    EXPECT_EQ(keys, 3);
    DestroyWindow(owner);
}

// Template 101 is not in the module, and then the existing template 100 is opened under a forced
// fault. Both give -1 and leave no window, so no script or deadline is needed.
TEST_F(DialogTest, NoDialogWithoutATemplateOrWhenMadeToFail)
{
    EXPECT_EQ(DialogBox(inst_, MAKEINTRESOURCE(101), 0, &DialogTest::Proc), -1);
    platform_fail(PlatformFault::DialogBox, 1);
    EXPECT_EQ(DialogBox(inst_, MAKEINTRESOURCE(100), 0, &DialogTest::Proc), -1);
    EXPECT_EQ(platform_live_windows(), 0);
}

struct InitAnswer {
    const char* name;
    bool answer;
    int focus;
};

const InitAnswer kInitAnswers[] = {
    {"TRUE: the first tab stop, over the procedure's own", true, 11},
    {"FALSE: where the procedure put it", false, 13},
};

using DialogInitialFocus = Rows<DialogTest, InitAnswer>;

TEST_P(DialogInitialFocus, FollowsTheProceduresAnswer)
{
    const InitAnswer& c = GetParam();
    // Puts the focus on 13, which is not the first tab stop, so the two answers lead to different
    // fields: 11 for TRUE, 13 for FALSE.
    init_ = [c](HWND h) {
        SetFocus(GetDlgItem(h, 13));
        return (BOOL)c.answer;
    };
    int seen = 0;
    then([&] { seen = focus(); }).key(VK_ESCAPE);
    run();
    EXPECT_EQ(seen, c.focus) << c.answer;
}

INSTANTIATE_TEST_SUITE_P(, DialogInitialFocus, testing::ValuesIn(kInitAnswers), row_name);

TEST_F(DialogTest, TheCaptionShowsItsTextAndADisabledControlIsGrey)
{
    std::vector<uint32_t> caption, stop;
    then([&] {
        RECT w, c;
        GetWindowRect(dlg_, &w);
        GetWindowRect(item(IDOK), &c);  // just to be sure the layout is there
        // The margins keep the frame and the left end of the bar, where the system menu box sits,
        // out of the sample.
        for (int y = w.top + 5; y < w.top + 22; y++)
            for (int x = w.left + 30; x < w.right - 5; x++) caption.push_back(host_.pixel(x, y));
        RECT s;
        GetWindowRect(item(15), &s);
        // Three pixels in from each side leave out the button's edge, so that the check for black
        // concerns the label on its face.
        for (int y = s.top + 3; y < s.bottom - 3; y++)
            for (int x = s.left + 3; x < s.right - 3; x++) stop.push_back(host_.pixel(x, y));
    });
    key(VK_ESCAPE);
    run();
    auto count = [](const std::vector<uint32_t>& v, uint32_t px) { return std::count(v.begin(), v.end(), px); };
    EXPECT_GT(count(caption, 0x000080), 100) << "the active caption bar";
    EXPECT_GT(count(caption, 0xFFFFFF), 20) << "its text";
    EXPECT_GT(count(stop, 0x808080), 10) << "grey text";
    EXPECT_EQ(count(stop, 0x000000), 0) << "and nothing black";
}

struct BoxAnswer {
    const char* name;
    UINT style;
    WORD key;
    int answer;
};

// A box whose one button is OK answers IDOK even to Esc. With MB_DEFBUTTON2 Enter presses the
// second button, here Cancel.
const BoxAnswer kBoxAnswers[] = {
    {"OK by Enter", MB_OK, VK_RETURN, IDOK},
    {"OK with a stop sign by Esc", MB_OK | MB_ICONHAND, VK_ESCAPE, IDOK},
    {"OK Cancel by Esc", MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
    {"OK Cancel by Enter on the second", MB_OKCANCEL | MB_DEFBUTTON2, VK_RETURN, IDCANCEL},
    {"Yes No by its letter", MB_YESNO | MB_ICONEXCLAMATION, 'N', IDNO},
};

using MessageBoxAnswer = Rows<DialogTest, BoxAnswer>;

TEST_P(MessageBoxAnswer, IsItsButtons)
{
    const BoxAnswer& c = GetParam();
    std::string caption;
    // A message box does not go through the fixture's procedure, so dlg_ stays unset and the box
    // is found as the active window.
    then([&] { caption = text(GetActiveWindow()); }).key(c.key);
    // MessageBox is called directly, without run(), so the deadline has to be set here.
    guard();
    EXPECT_EQ(MessageBox(0, "Line one\nline two", "Title", c.style), c.answer) << c.style;
    EXPECT_EQ(caption, "Title");
    EXPECT_EQ(platform_live_windows(), 0);
}

INSTANTIATE_TEST_SUITE_P(, MessageBoxAnswer, testing::ValuesIn(kBoxAnswers), row_name);

TEST_F(DialogTest, MessageBoxesGrowWithTheirLines)
{
    // More lines make a taller box.
    int one = 0, three = 0;
    then([&] {
        RECT r;
        GetWindowRect(GetActiveWindow(), &r);
        one = r.bottom - r.top;
    }).key(VK_RETURN);
    guard();
    MessageBox(0, "One", nullptr, MB_OK);
    then([&] {
        RECT r;
        GetWindowRect(GetActiveWindow(), &r);
        three = r.bottom - r.top;
    }).key(VK_RETURN);
    // Raises runs_ to 2, so the deadline left from the first box does nothing to this one.
    guard();
    MessageBox(0, "One\nTwo\nThree", nullptr, MB_OK);
    EXPECT_GT(three - one, 20);
}

TEST_F(DialogTest, TheSystemMenuCanBeChangedAndReverted)
{
    std::vector<LRESULT> answers;
    init_ = [&](HWND h) {
        HMENU m = GetSystemMenu(h, FALSE);
        answers.push_back(m != 0);
        // EnableMenuItem returns the state before the change: 0 for the enabled Close here, then 3
        // (MF_GRAYED and MF_DISABLED) from the next call, and -1 for an id the menu does not have.
        answers.push_back(EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED));
        answers.push_back(EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED));
        answers.push_back(EnableMenuItem(m, 0x1234, MF_BYCOMMAND | MF_GRAYED));
        return TRUE;
    };
    bool open_after_grey_close = false;
    // With Close grey, C chooses nothing and the menu stays up, so Esc closes the menu and not the
    // dialog.
    key(VK_SPACE, {VK_MENU}).key('C').key(VK_ESCAPE, {}).then([&] { open_after_grey_close = IsWindowVisible(dlg_); });
    // TRUE brings back the standard menu, so Close can be chosen again by the keys that follow.
    then([&] { GetSystemMenu(dlg_, TRUE); });
    key(VK_SPACE, {VK_MENU}).key(VK_DOWN).key(VK_RETURN);
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(answers, (std::vector<LRESULT>{1, 0, 3, -1}));
    EXPECT_TRUE(open_after_grey_close);
    // A single Cancel shows that neither the grey Close nor the Esc in the menu reached the dialog
    // as a command.
    EXPECT_EQ(clicks(), (std::vector<WORD>{IDCANCEL}));
}

std::string whole_text(HWND h)
{
    // One more than the length, for the closing zero that GetWindowText writes. It returns the
    // count without that zero, so a text of 10 takes a buffer of 11 and is cut back to 10.
    std::string t((size_t)GetWindowTextLength(h) + 1, '\0');
    t.resize((size_t)GetWindowText(h, t.data(), (int)t.size()));
    return t;
}

struct HelpCase {
    const char* name;
    const char* file;
    UINT cmd;
    DWORD topic;
    const char* title;
    const char* body_part;
};

// A missing topic or file still opens the viewer, under the title "Help" and with a message for a
// body. In the rows with a path only the part after the last slash or backslash is used, so
// "../../etc/hostname" would be looked up as "hostname".
const HelpCase kHelpCases[] = {
    {"the topic asked for", "control.hlp", HELP_CONTEXT, 9000, "The screen saver password",
     "Letter case does not matter"},
    {"the file named in capitals", "CONTROL.HLP", HELP_CONTEXT, 9000, "The screen saver password", "To clear it"},
    {"the index", "control.hlp", HELP_INDEX, 0, "The screen saver password", "To change it"},
    {"a topic the file lacks", "control.hlp", HELP_CONTEXT, 42, "Help", "control.hlp has no topic 42."},
    {"a file not installed", "nothere.hlp", HELP_CONTEXT, 9000, "Help", "The help file nothere.hlp is not installed."},
    // Only the name counts: a path cannot reach a file elsewhere.
    {"a path out of the folder", "../../../../../../etc/hostname", HELP_CONTEXT, 1, "Help",
     "The help file hostname is not installed."},
    {"a path of the old system", "C:\\WINDOWS\\control.hlp", HELP_CONTEXT, 9000, "The screen saver password", "set"},
};

using DialogHelp = Rows<DialogTest, HelpCase>;

TEST_P(DialogHelp, ShowsTheTopicFromTheInstalledFileAndQuitClosesIt)
{
    const HelpCase& c = GetParam();
    HWND help = 0;
    std::string caption, title, body;
    bool kept_activation = false, closed = false;
    init_ = [&](HWND h) {
        // Asked for during WM_INITDIALOG, so the viewer is already there when the first step
        // looks. The answer is TRUE even in the rows where the file or topic is missing.
        EXPECT_TRUE(WinHelp(h, c.file, c.cmd, c.topic));
        return TRUE;
    };
    then([&] {
        // The viewer's handle is not returned by WinHelp, so it is found as the top-level window
        // that is not the dialog.
        for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w != dlg_) help = w;
        caption = text(help);
        title = text(GetDlgItem(help, 1));
        body = whole_text(GetDlgItem(help, 2));
        // Read before HELP_QUIT, while the viewer is still open: help must not take the activation
        // from the dialog.
        kept_activation = GetActiveWindow() == dlg_;
        WinHelp(dlg_, c.file, HELP_QUIT, 0);
        closed = !IsWindow(help);
    });
    key(VK_ESCAPE);
    run();
    EXPECT_EQ(caption, "Help") << c.file;
    EXPECT_EQ(title, c.title) << c.file;
    EXPECT_NE(body.find(c.body_part), std::string::npos) << c.file << ": " << body;
    EXPECT_TRUE(kept_activation) << c.file;
    EXPECT_TRUE(closed) << c.file;
}

INSTANTIATE_TEST_SUITE_P(, DialogHelp, testing::ValuesIn(kHelpCases), row_name);

TEST_F(DialogTest, HelpMadeToFailShowsNothing)
{
    platform_fail(PlatformFault::WinHelp, 1);
    EXPECT_FALSE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_EQ(platform_live_windows(), 0);
}

std::vector<WPARAM> g_commands;
// Logs the command and still passes it on, because the default handling is what moves the
// activation between the windows.
LRESULT CALLBACK Commands(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_SYSCOMMAND) g_commands.push_back(w);
    return DefWindowProc(h, m, w, l);
}

TEST_F(DialogTest, SystemKeysBecomeSystemCommandsOfTheActiveWindow)
{
    register_class("Commands", Commands);
    HWND a = CreateWindow("Commands", "A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0, inst_, nullptr);
    HWND b = CreateWindow("Commands", "B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 100, 100, 0, 0, inst_, nullptr);
    g_commands.clear();
    ASSERT_EQ(GetActiveWindow(), b);
    // B was created last and is active. Ctrl+Esc becomes SC_TASKLIST, and Alt+Esc becomes
    // SC_NEXTWINDOW, which activates A.
    key(VK_ESCAPE, {VK_CONTROL}).key(VK_ESCAPE, {VK_MENU});
    HWND after_next = 0;
    then([&] { after_next = GetActiveWindow(); });
    key(VK_ESCAPE, {VK_MENU, VK_SHIFT});
    // There is no modal loop here, so the host is run directly. The last step lies 10 ms before
    // t_, so this end time takes in the whole script.
    host_.run_until(t_ + 10);
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{SC_TASKLIST, SC_NEXTWINDOW, SC_PREVWINDOW}));
    EXPECT_EQ(after_next, a);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(DialogTest, HelpKeepsOneWindowAndQuitAfterTheUserClosedItIsHarmless)
{
    auto help_windows = [] {
        std::vector<HWND> out;
        // Names longer than 15 characters are cut, but a cut name still has 15 and cannot equal
        // "HelpViewer" with its 10.
        char name[16];
        for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetClassName(w, name, sizeof name) && std::string(name) == "HelpViewer") out.push_back(w);
        return out;
    };
    size_t after_two = 0, after_close = 0;
    bool quit = false, reopened = false;
    init_ = [&](HWND h) {
        WinHelp(h, "control.hlp", HELP_CONTEXT, 9000);
        WinHelp(h, "control.hlp", HELP_INDEX, 0);
        return TRUE;
    };
    then([&] {
        after_two = help_windows().size();
        // Closes the viewer as its system menu would, behind the back of WinHelp. The HELP_QUIT
        // after it must still succeed, and a new request must open one fresh window.
        if (after_two) SendMessage(help_windows()[0], WM_SYSCOMMAND, SC_CLOSE, 0);
        after_close = help_windows().size();
        quit = WinHelp(dlg_, "control.hlp", HELP_QUIT, 0);
        reopened = WinHelp(dlg_, "control.hlp", HELP_CONTEXT, 9000) && help_windows().size() == 1;
        // Closes the reopened viewer, so that the count of live windows at the end is zero.
        WinHelp(dlg_, "control.hlp", HELP_QUIT, 0);
    });
    key(VK_ESCAPE);
    run();
    EXPECT_EQ(after_two, 1u);
    EXPECT_EQ(after_close, 0u);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(platform_live_windows(), 0);
}

// An @ followed by a number starts a topic, while "@home" is body text. Lines starting with # are
// dropped inside topics too, neighbouring lines are trimmed and joined with a space, and blank
// lines part paragraphs. In topic 12 "One line" and "  and the next." become "One line and the
// next.", and "@home..." is the second paragraph.
TEST(HelpFile, ATopicIsFoundByNumberWithItsParagraphsJoined)
{
    const std::string file = "# comments are skipped\r\n"
                             "@12 First topic\r\n"
                             "One line\r\n"
                             "  and the next.\r\n"
                             "\r\n"
                             "# inside a topic too\n"
                             "@home is text, not a topic.\n"
                             "@9000 \t Padded title \n"
                             "\n\nBody of 9000.\n\n\n"
                             "@9001 Later\nNot part of 9000.\n";
    struct Case {
        // When false, the number is ignored and the first topic of the file is taken, as for
        // HELP_INDEX.
        bool by_number;
        DWORD number;
        bool found;
        const char* title;
        const char* body;
    } cases[] = {
        {true, 12, true, "First topic", "One line and the next.\n\n@home is text, not a topic."},
        {true, 9000, true, "Padded title", "Body of 9000."},
        {true, 9001, true, "Later", "Not part of 9000."},
        {false, 0, true, "First topic", "One line and the next.\n\n@home is text, not a topic."},
        {true, 13, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.by_number ? "topic " : "the first topic, not ") << c.number);
        plat::HelpTopic t = plat::find_help_topic(file, c.by_number, c.number);
        EXPECT_EQ(t.found, c.found) << c.number;
        EXPECT_EQ(t.title, c.title) << c.number;
        EXPECT_EQ(t.body, c.body) << c.number;
    }
    // A file without topics has no first one to fall back on, so even the index finds nothing.
    EXPECT_FALSE(plat::find_help_topic("", false, 0).found);
}

}  // namespace
