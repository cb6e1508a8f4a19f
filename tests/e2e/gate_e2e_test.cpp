// The password gate on a real X server, without a window manager and under
// openbox: close requests, other clients' windows, focus and unmapping do
// not get past the password, and the process holding it is not dumpable.
#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/rows.h"
#include "xserver.h"

// After the test framework: Xlib's macros (None, Bool) would clash with it.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace e2e;

struct Wm {
    bool openbox;
};
void PrintTo(const Wm& wm, std::ostream* os) { *os << (wm.openbox ? "openbox" : "no window manager"); }

// Waits a while for what should happen soon; whether it did.
template <class F> bool eventually(F happened)
{
    auto until = Clock::now() + 5s;
    while (!happened()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A protected saver on the test's server, with or without openbox, and a
// connection of the test's own to look at it with.
template <class Param> class GateFixture : public SaverOnX, public testing::WithParamInterface<Param> {
protected:
    virtual bool with_openbox() const = 0;

    void SetUp() override
    {
        SaverOnX::SetUp();
        if (HasFatalFailure()) return;
        if (with_openbox()) start_openbox();
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(x, nullptr);
        // A window that is gone is a failed expectation, not the end of the test run.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    void TearDown() override
    {
        if (x) XCloseDisplay(x);
        SaverOnX::TearDown();
    }

    // A protected saver without a stored password: an empty field is the
    // right answer.
    void start_protected()
    {
        std::ofstream(dir + "/win/control.ini") << "[ScreenSaver.Molvane]\nPWProtected=1\nNumberOfBalls=10\n";
        molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, dir + "/molvane.err");
        wait_shown();
        if (HasFatalFailure()) return;
        saver = window_named("^Molvane$");
        ASSERT_NE(saver, 0u);
    }

    bool running() { return wait_for(molvane, 0ms) == -1; }

    unsigned long window_named(const std::string& pattern)
    {
        std::string out = output_of({XDOTOOL_EXE, "search", "--onlyvisible", "--name", pattern}, env);
        return out.empty() ? 0 : std::stoul(out);
    }

    // What a window manager's close button sends.
    void close_request()
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = saver;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, saver, False, NoEventMask, &e);
        XSync(x, False);
        std::this_thread::sleep_for(300ms);
    }

    bool saver_mapped()
    {
        XWindowAttributes a;
        return XGetWindowAttributes(x, saver, &a) && a.map_state == IsViewable;
    }

    Window focus()
    {
        Window f;
        int revert;
        XGetInputFocus(x, &f, &revert);
        return f;
    }

    // None of the other window's white shows: the saver covers it.
    bool covered_by_saver(Window other)
    {
        XWindowAttributes a;
        Window child;
        int left, top;
        Picture pic;
        if (!XGetWindowAttributes(x, other, &a) ||
            !XTranslateCoordinates(x, other, a.root, 0, 0, &left, &top, &child) || !screenshot(&pic))
            return false;
        for (int py = std::max(top, 0); py < std::min(top + a.height, pic.height); py++)
            for (int px = std::max(left, 0); px < std::min(left + a.width, pic.width); px++)
                if (pic.rgb[size_t(py) * pic.width + px] == 0xFFFFFF) return false;
        return true;
    }

    // The middle of the saver's monitor, 1024x768 from the corner, where the
    // prompt stands, however the screen grows.
    static constexpr int kMiddleX = 512, kMiddleY = 384;

    // The prompt's grey in the middle of the screen.
    bool prompt_up()
    {
        Picture pic;
        if (!screenshot(&pic)) return false;
        size_t grey = 0;
        for (int py = kMiddleY - 60; py < kMiddleY + 60; py++)
            for (int px = kMiddleX - 100; px < kMiddleX + 100; px++)
                grey += pic.rgb[size_t(py) * pic.width + px] == 0xC0C0C0;
        return grey > 5000;
    }

    // How many times the saver said this on stderr.
    size_t said(const std::string& what)
    {
        const std::string text = errors();
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    }

    // A key brings the prompt unless it is up, and the right answer ends the
    // saver with exit status 0.
    void end_with_password()
    {
        if (!prompt_up()) keys({"a"});
        ASSERT_TRUE(eventually([&] { return prompt_up(); })) << "no prompt";
        keys({"Return"});
        int status = wait_for(molvane, 10000ms);
        ASSERT_NE(status, -1) << "the right password did not end the saver:\n" << errors();
        molvane = -1;
        ASSERT_TRUE(WIFEXITED(status)) << errors();
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
    }

    Display* x = nullptr;
    Window saver = 0;
};

class GateOnX : public GateFixture<Wm> {
protected:
    bool with_openbox() const override { return GetParam().openbox; }
};

// The saver's window is no window manager's (it could not stay above
// override-redirect windows otherwise), so a close request comes from a
// client itself, and Alt+F4 is only a key the saver holds.
TEST_P(GateOnX, CloseRequestsAskForThePassword)
{
    start_protected();
    if (HasFatalFailure()) return;
    // The first asks for the password; while the prompt is up, the others
    // do nothing.
    close_request();
    EXPECT_TRUE(eventually([&] { return prompt_up(); })) << "a close request did not bring the prompt";
    close_request();
    keys({"alt+F4", "alt+F4"});
    ASSERT_TRUE(running()) << "a close request ended the protected saver:\n" << errors();
    EXPECT_TRUE(eventually([&] { return prompt_up(); }));
    // Cancelled, the next close request asks again.
    keys({"Escape"});
    EXPECT_TRUE(eventually([&] { return !prompt_up(); })) << "Esc did not cancel the prompt";
    close_request();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(eventually([&] { return prompt_up(); })) << "a close request did not bring the prompt";
    keys({"alt+F4", "alt+F4"});
    ASSERT_TRUE(running()) << "a close request ended the protected saver:\n" << errors();
    end_with_password();
}

TEST_P(GateOnX, AnotherClientsWindowGetsNeitherTheScreenNorTheKeys)
{
    start_protected();
    if (HasFatalFailure()) return;
    const std::string typed = dir + "/xev.out";
    int out = open(typed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    // Away from the middle, where the prompt will be.
    pid_t other = spawn({XEV_EXE, "-name", "other", "-geometry", "200x200+40+40"}, env, out);
    close(out);
    auto until = Clock::now() + 10s;
    while (!window_named("^other$") && Clock::now() < until) std::this_thread::sleep_for(100ms);
    const Window other_window = window_named("^other$");
    ASSERT_NE(other_window, 0u) << "the other client's window did not appear";
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(eventually([&] { return covered_by_saver(other_window); })) << "the other window shows over the saver";
    EXPECT_TRUE(eventually([&] { return focus() == saver; })) << "the focus did not come back";

    // Typed text goes to the saver; it opens the prompt there.
    keys({"type:abc"});
    // And after the other window is raised and given the focus, too.
    output_of({XDOTOOL_EXE, "windowraise", std::to_string(other_window)}, env);
    output_of({XDOTOOL_EXE, "windowfocus", std::to_string(other_window)}, env);
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(eventually([&] { return covered_by_saver(other_window); })) << "the raised window shows over the saver";
    EXPECT_TRUE(eventually([&] { return focus() == saver; })) << "the focus did not come back";
    keys({"type:def"});
    stop(other, SIGTERM);

    EXPECT_EQ(file_text(typed).find("KeyPress"), std::string::npos) << "the other client got typed keys";
    ASSERT_TRUE(running()) << errors();
    keys({"Escape"});  // the prompt with "bcdef" in its field
    end_with_password();
    EXPECT_EQ(errors().find("grab"), std::string::npos) << errors();
}

TEST_P(GateOnX, AnUnmappedSaverIsMappedAgainAtOnce)
{
    start_protected();
    if (HasFatalFailure()) return;
    for (int round = 0; round < 2; round++) {
        output_of({XDOTOOL_EXE, "windowunmap", std::to_string(saver)}, env);
        // At once: within a tick, given the time a window manager takes.
        auto until = Clock::now() + 2s;
        while (!saver_mapped() && Clock::now() < until) std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(saver_mapped()) << "still unmapped after two seconds";
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(eventually([&] { return focus() == saver; })) << "round " << round;
        ASSERT_TRUE(running()) << errors();
    }
    end_with_password();
}

TEST_P(GateOnX, AGrabHeldElsewhereIsReportedOnceAndTakenWhenFree)
{
    // Another client holds the keyboard before the saver starts.
    ASSERT_EQ(XGrabKeyboard(x, DefaultRootWindow(x), True, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(x, False);
    start_protected();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] { return said("could not grab") > 0; })) << "nothing said";
    // Said once, not on every look.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(said("could not grab"), 1u) << errors();
    EXPECT_NE(errors().find("could not grab the keyboard"), std::string::npos) << errors();

    XUngrabKeyboard(x, CurrentTime);
    XSync(x, False);
    auto until = Clock::now() + 5s;
    while (said("held again") == 0 && Clock::now() < until) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(said("held again"), 1u) << errors();
    EXPECT_EQ(said("grab"), 1u) << errors();
    end_with_password();
}

// The grabs are held on the root window: unmapping the saver's window does
// not end them, so another client that grabs the keyboard in the same
// moment is refused, and nothing is lost to be reported.
TEST_P(GateOnX, AGrabTakenWhileTheSaverIsUnmappedIsRefused)
{
    start_protected();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] { return !prompt_up(); }));
    XUnmapWindow(x, saver);
    EXPECT_EQ(XGrabKeyboard(x, DefaultRootWindow(x), True, GrabModeAsync, GrabModeAsync, CurrentTime), AlreadyGrabbed);
    EXPECT_EQ(XGrabPointer(x, DefaultRootWindow(x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime),
              AlreadyGrabbed);
    XSync(x, False);
    EXPECT_TRUE(eventually([&] { return saver_mapped(); }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(said("molvane:"), 0u) << errors();
    end_with_password();
}

// Keys and buttons that another client sends to the saver's window
// (XSendEvent) are no one's typing: the right answer sent so neither opens
// the prompt nor ends the saver, while the same keys from the keyboard
// (XTEST, which the server takes as a keyboard's, as xdotool sends them to
// the focused window) do.
TEST_P(GateOnX, SentKeysAreIgnoredAndTheKeyboardsCount)
{
    start_protected();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] { return !prompt_up(); }));
    auto send = [&](int type, unsigned detail) {
        XEvent e{};
        e.type = type;
        e.xkey.display = x;
        e.xkey.window = saver;
        e.xkey.root = DefaultRootWindow(x);
        e.xkey.time = CurrentTime;
        e.xkey.x = e.xkey.x_root = kMiddleX;
        e.xkey.y = e.xkey.y_root = kMiddleY;
        e.xkey.same_screen = True;
        e.xkey.keycode = detail;  // xbutton.button lies where xkey.keycode does
        const long mask = type == KeyPress      ? KeyPressMask
                          : type == KeyRelease  ? KeyReleaseMask
                          : type == ButtonPress ? ButtonPressMask
                                                : ButtonReleaseMask;
        XSendEvent(x, saver, True, mask, &e);
        XSync(x, False);
        std::this_thread::sleep_for(300ms);
    };
    // Any key or button opens the prompt; Return on its empty field is the
    // right answer.
    send(ButtonPress, Button1);
    send(ButtonRelease, Button1);
    for (KeySym k : {XK_a, XK_Return, XK_a, XK_Return, XK_Return}) {
        send(KeyPress, XKeysymToKeycode(x, k));
        send(KeyRelease, XKeysymToKeycode(x, k));
    }
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(running()) << "sent keys ended the protected saver:\n" << errors();
    EXPECT_FALSE(prompt_up()) << "sent keys opened the prompt";
    end_with_password();
}

// With standard error a pipe whose reader has gone (a daemon's logger that
// died), a message that falls due (a grab held elsewhere for a second at the
// start) fails and the protected saver goes on, to end on its password.
TEST_P(GateOnX, AClosedPipeForMessagesDoesNotEndTheSaver)
{
    ASSERT_EQ(XGrabKeyboard(x, DefaultRootWindow(x), True, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(x, False);
    std::ofstream(dir + "/win/control.ini") << "[ScreenSaver.Molvane]\nPWProtected=1\nNumberOfBalls=10\n";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child opens the pipe's writing end as its standard error while the
    // reading end is still open here; it is closed once the child runs.
    const auto started = Clock::now();
    molvane = spawn({MOLVANE_EXE, "--windir", dir + "/win", "/s"}, env, -1, "/proc/self/fd/" + std::to_string(fds[1]),
                    fds[1]);
    std::this_thread::sleep_for(200ms);
    close(fds[0]);
    close(fds[1]);
    std::this_thread::sleep_until(started + 1500ms);
    XUngrabKeyboard(x, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(running()) << "the saver ended with its messages' pipe closed";
    saver = window_named("^Molvane$");
    ASSERT_NE(saver, 0u);
    end_with_password();
}

INSTANTIATE_TEST_SUITE_P(, GateOnX, testing::Values(Wm{false}, Wm{true}), [](const testing::TestParamInfo<Wm>& p) {
    return p.param.openbox ? "Openbox" : "NoWindowManager";
});

// ---- attacks by a hostile client ------------------------------------------------------

// What another client does to take the screen or the keys from the saver.
enum class Attack {
    FocusLoop,
    FocusAndGrab,
    OverrideRedirectMap,
    UnmapLoop,
    Move,
    Resize,
    Reparent,
    Destroy,
    ScreenGrowth,
    MoveUnmapFlood
};

const char* name_of(Attack a)
{
    switch (a) {
    case Attack::FocusLoop: return "FocusLoop";
    case Attack::FocusAndGrab: return "FocusAndGrab";
    case Attack::OverrideRedirectMap: return "OverrideRedirectMap";
    case Attack::UnmapLoop: return "UnmapLoop";
    case Attack::Move: return "Move";
    case Attack::Resize: return "Resize";
    case Attack::Reparent: return "Reparent";
    case Attack::Destroy: return "Destroy";
    case Attack::ScreenGrowth: return "ScreenGrowth";
    case Attack::MoveUnmapFlood: return "MoveUnmapFlood";
    }
    return "";
}

// A client with a white window of its own that counts the keys it gets, and
// runs an attack on the saver's window from a thread, on its own
// connection, until told to stop.
class Hostile {
public:
    Hostile(const std::string& display, Attack attack, Window saver) : attack_(attack), saver_(saver)
    {
        d_ = XOpenDisplay(display.c_str());
        if (!d_) return;
        XSetWindowAttributes a{};
        a.background_pixel = WhitePixel(d_, DefaultScreen(d_));
        a.event_mask = KeyPressMask;
        a.override_redirect = attack == Attack::OverrideRedirectMap;
        own_ = XCreateWindow(d_, DefaultRootWindow(d_), 40, 40, 300, 300, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect, &a);
        XMapRaised(d_, own_);
        XSync(d_, False);
        thread_ = std::thread([this] { run(); });
    }
    ~Hostile() { finish(); }

    bool ok() const { return d_ != nullptr; }
    // Ends the attack; a reparenting client ends its connection too, taking
    // its window (and whatever it holds) with it.
    void finish()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (d_) XCloseDisplay(d_);
        d_ = nullptr;
    }
    int keys() const { return keys_; }
    Window own() const { return own_; }

private:
    void run()
    {
        bool once = false;
        while (!stop_) {
            switch (attack_) {
            case Attack::FocusLoop: XSetInputFocus(d_, own_, RevertToParent, CurrentTime); break;
            case Attack::FocusAndGrab:
                XSetInputFocus(d_, own_, RevertToParent, CurrentTime);
                XGrabKeyboard(d_, own_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
                break;
            case Attack::UnmapLoop: XUnmapWindow(d_, saver_); break;
            case Attack::Move:
                if (!once) XMoveWindow(d_, saver_, 300, 200);
                break;
            case Attack::Resize:
                if (!once) XResizeWindow(d_, saver_, 200, 150);
                break;
            case Attack::Reparent:
                if (!once) XReparentWindow(d_, saver_, own_, 10, 10);
                break;
            case Attack::Destroy:
                if (!once) XDestroyWindow(d_, saver_);
                break;
            case Attack::MoveUnmapFlood:
                // As fast as the connection takes them, with no wait for an
                // answer: Xlib sends each bufferful as it fills.
                for (int i = 0; i < 2000; i++) {
                    XMoveWindow(d_, saver_, 300 + i % 7, 200);
                    XUnmapWindow(d_, saver_);
                }
                break;
            case Attack::OverrideRedirectMap:
            case Attack::ScreenGrowth: break;
            }
            once = true;
            XSync(d_, False);
            while (XPending(d_)) {
                XEvent e;
                XNextEvent(d_, &e);
                if (e.type == KeyPress) keys_++;
            }
            if (attack_ != Attack::MoveUnmapFlood)
                std::this_thread::sleep_for(attack_ == Attack::UnmapLoop ? 5ms : 1ms);
        }
    }

    Attack attack_;
    Window saver_;
    Display* d_ = nullptr;
    Window own_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> keys_{0};
};

struct AttackCase {
    Attack attack;
    bool openbox;
};
void PrintTo(const AttackCase& c, std::ostream* os)
{
    *os << name_of(c.attack) << (c.openbox ? " under openbox" : " without a window manager");
}

std::string attack_case_name(const testing::TestParamInfo<AttackCase>& p)
{
    return std::string(name_of(p.param.attack)) + (p.param.openbox ? "Openbox" : "Bare");
}

class AttacksOnX : public GateFixture<AttackCase> {
protected:
    // A white root: whatever the saver leaves uncovered shows. The screen
    // grows on Xorg's dummy driver only: Xvfb's stays at its first size.
    AttacksOnX()
    {
        dummy_xorg = GetParam().attack == Attack::ScreenGrowth;
        server_args = dummy_xorg ? std::vector<std::string>{"-wr"}
                                 : std::vector<std::string>{"-screen", "0", "1024x768x24", "-wr"};
    }
    bool with_openbox() const override { return GetParam().openbox; }

    // The saver covers the screen: a mapped child of the root at the root's
    // size, above every other window that shows.
    bool covers()
    {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        XWindowAttributes a, r;
        // A destroyed saver's window has a successor of the same name.
        if (!XGetWindowAttributes(x, saver, &a)) saver = window_named("^Molvane$");
        if (!XGetWindowAttributes(x, DefaultRootWindow(x), &r) || !XGetWindowAttributes(x, saver, &a) ||
            a.map_state != IsViewable || a.x != 0 || a.y != 0 || a.width != r.width || a.height != r.height)
            return false;
        if (!XQueryTree(x, saver, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        if (parent != root || !XQueryTree(x, root, &root, &parent, &children, &n)) return false;
        Window top = 0;
        for (unsigned i = 0; i < n; i++) {
            XWindowAttributes c;
            if (XGetWindowAttributes(x, children[i], &c) && c.map_state == IsViewable && c.c_class == InputOutput)
                top = children[i];
        }
        if (children) XFree(children);
        return top == saver;
    }

    // How long until the saver covers the screen again, looked at every
    // few milliseconds for a generous while; -1 when it never does.
    long covered_after(Clock::time_point since)
    {
        const auto until = Clock::now() + 10s;
        while (!covers()) {
            if (Clock::now() >= until) return -1;
            std::this_thread::sleep_for(2ms);
        }
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
    }

    // Nothing white shows (the root, the other client's window) away from
    // the middle, where the prompt with its white field stands.
    bool no_white()
    {
        Picture pic;
        if (!screenshot(&pic)) return false;
        for (int py = 0; py < pic.height; py++)
            for (int px = 0; px < pic.width; px++) {
                const bool middle = std::abs(px - kMiddleX) < 250 && std::abs(py - kMiddleY) < 150;
                if (!middle && pic.rgb[size_t(py) * pic.width + px] == 0xFFFFFF) return false;
            }
        return true;
    }
};

// Each attack while keys are typed: none reaches the other client, the
// saver covers the screen again (the time it took is printed, measured by
// polling; the bound asserted is a generous one), and the saver ends on its
// password only.
TEST_P(AttacksOnX, NoKeyLeaksTheScreenIsCoveredAgainAndOnlyThePasswordEndsIt)
{
    start_protected();
    if (HasFatalFailure()) return;
    const Attack attack = GetParam().attack;
    const auto began = Clock::now();
#ifdef XRANDR_EXE
    if (attack == Attack::ScreenGrowth) output_of({XRANDR_EXE, "--fb", "1600x900"}, env);
#endif
    Hostile hostile(display, attack, saver);
    ASSERT_TRUE(hostile.ok());
    const bool loop = attack == Attack::FocusLoop || attack == Attack::FocusAndGrab || attack == Attack::UnmapLoop;
    long during = -1;
    if (!loop) during = covered_after(began);
    keys({"type:abc"});
    if (loop) std::this_thread::sleep_for(1s);
    keys({"type:def"});
    // A reparenting client that goes takes its windows with it: the saver
    // was taken back before.
    const auto ended = Clock::now();
    if (attack == Attack::Reparent || loop) hostile.finish();
    const long after = covered_after(ended);
    std::fprintf(stderr, "%s%s: covered again %ld ms after the attack%s\n", name_of(attack),
                 GetParam().openbox ? " (openbox)" : "", loop ? after : during, loop ? " ended" : " began");
    EXPECT_GE(after, 0) << "the saver does not cover the screen";
    if (!loop) {
        EXPECT_GE(during, 0) << "the saver did not cover the screen while the attack lasted";
    }
    EXPECT_TRUE(eventually([&] { return no_white(); })) << "something else shows";
    EXPECT_EQ(hostile.keys(), 0) << "the other client got typed keys";
    ASSERT_TRUE(running()) << "the attack ended the saver:\n" << errors();
    hostile.finish();
    EXPECT_EQ(hostile.keys(), 0) << "the other client got typed keys";
    keys({"Escape"});  // the prompt with what was typed in its field
    end_with_password();
}

INSTANTIATE_TEST_SUITE_P(, AttacksOnX, testing::ValuesIn([] {
                             std::vector<AttackCase> all;
                             for (bool openbox : {false, true})
                                 for (Attack a : {Attack::FocusLoop, Attack::FocusAndGrab, Attack::OverrideRedirectMap,
                                                  Attack::UnmapLoop, Attack::Move, Attack::Resize, Attack::Reparent,
                                                  Attack::Destroy})
                                     all.push_back({a, openbox});
                             return all;
                         }()),
                         attack_case_name);
INSTANTIATE_TEST_SUITE_P(Xorg, AttacksOnX,
                         testing::Values(AttackCase{Attack::ScreenGrowth, false},
                                         AttackCase{Attack::ScreenGrowth, true}),
                         attack_case_name);

// A flood of moves and unmaps, with no pause: the guard answers each batch
// of what came once, from what it knows, so the screen is uncovered only for
// moments. The longest stretch seen uncovered (polled, so a coarse figure) is
// printed; the bound is a generous one, for a machine busy with other tests
// beside this one (a quiet run sees 75 to 270 ms, a busy one up to a second).
class FloodOnX : public AttacksOnX {};
TEST_P(FloodOnX, LeavesTheScreenUncoveredOnlyForMoments)
{
    start_protected();
    if (HasFatalFailure()) return;
    Hostile hostile(display, Attack::MoveUnmapFlood, saver);
    ASSERT_TRUE(hostile.ok());
    const auto until = Clock::now() + 3s;
    Clock::duration longest{}, uncovered_since{};
    bool uncovered = false;
    while (Clock::now() < until) {
        const bool now_covered = covers();
        const auto t = Clock::now().time_since_epoch();
        if (!now_covered && !uncovered) uncovered_since = t;
        if (now_covered && uncovered) longest = std::max(longest, t - uncovered_since);
        uncovered = !now_covered;
        std::this_thread::sleep_for(1ms);
    }
    if (uncovered) longest = std::max(longest, Clock::now().time_since_epoch() - uncovered_since);
    hostile.finish();
    const long longest_ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count());
    std::fprintf(stderr, "MoveUnmapFlood%s: longest uncovered stretch %ld ms\n", GetParam().openbox ? " (openbox)" : "",
                 longest_ms);
#ifndef MOLVANE_SANITIZED
    // An instrumented guard is several times slower than the flood raced
    // against it; the stretch is a figure of the optimised build only.
    EXPECT_LT(longest_ms, 2000) << "the desktop showed for long under the flood";
    EXPECT_EQ(said("molvane: X error"), 0u) << "a focus lost to the flood is no error:\n" << errors();
#endif
    EXPECT_GE(covered_after(Clock::now()), 0) << "the saver does not cover the screen";
    ASSERT_TRUE(running()) << "the flood ended the saver:\n" << errors();
    end_with_password();
}
INSTANTIATE_TEST_SUITE_P(, FloodOnX,
                         testing::Values(AttackCase{Attack::MoveUnmapFlood, false},
                                         AttackCase{Attack::MoveUnmapFlood, true}),
                         attack_case_name);

// Whoever could read the process's memory could read a typed password: a
// process that is not dumpable belongs to root in /proc, whoever runs it.
// Embedded runs too: the same executable, and the same settings file.
struct MayHoldAPassword {
    const char* name;
    std::vector<std::string> arguments;  // "WINDOW" stands for a window of the test's
    const char* settings;
    bool embedded;
};
const MayHoldAPassword kMayHold[] = {
    {"the protected saver", {"/s"}, "PWProtected=1\n", false},
    {"the saver", {"/s"}, "PWProtected=0\n", false},
    {"the settings", {"/c"}, "", false},
    {"the root window", {"-root", "/s"}, "PWProtected=1\n", true},
    {"a window of another program", {"--window-id", "WINDOW"}, "PWProtected=1\n", true},
};
using NotDumpable = Rows<SaverOnX, MayHoldAPassword>;

TEST_P(NotDumpable, NoProcessThatMayHoldAPasswordIsDumpable)
{
    const MayHoldAPassword& c = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run molvane as another user";
    std::string home;
    ASSERT_NO_FATAL_FAILURE(make_nobody_home(&home));
    std::vector<std::string> user_env = env;
    for (std::string& e : user_env)
        if (e.rfind("HOME=", 0) == 0 || e.rfind("XDG_RUNTIME_DIR=", 0) == 0) e = e.substr(0, e.find('=') + 1) + home;
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 50, 50, 320, 240, 0, 0, 0x404040);
    XMapWindow(x, w);
    XSync(x, False);
    std::ofstream(home + "/control.ini") << "[ScreenSaver.Molvane]\n" << c.settings;
    ASSERT_EQ(chown((home + "/control.ini").c_str(), kNobody, kNobody), 0);
    std::vector<std::string> argv = {MOLVANE_EXE, "--windir", home};
    for (const std::string& a : c.arguments) argv.push_back(a == "WINDOW" ? std::to_string(w) : a);
    molvane = spawn(as_nobody(argv), user_env, -1, dir + "/molvane.err");
    if (c.embedded)
        wait_drawn();
    else
        wait_shown();
    XCloseDisplay(x);
    if (HasFatalFailure()) return;
    struct stat st;
    ASSERT_EQ(stat(("/proc/" + std::to_string(molvane) + "/status").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the process is dumpable";
    stop(molvane, SIGKILL);
    molvane = -1;
}
INSTANTIATE_TEST_SUITE_P(, NotDumpable, testing::ValuesIn(kMayHold), row_name);

}  // namespace
