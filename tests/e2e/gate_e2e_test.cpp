// The password gate on a real X server, without a window manager and under
// openbox: close requests, other clients' windows, focus and unmapping do
// not get past the password, and the process holding it is not dumpable.
#include <algorithm>

#include "xserver.h"

// After the test framework: Xlib's macros (None, Bool) would clash with it.
#include <X11/Xlib.h>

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

class GateOnX : public SaverOnX, public testing::WithParamInterface<Wm> {
protected:
    void SetUp() override
    {
        SaverOnX::SetUp();
        if (HasFatalFailure()) return;
        if (GetParam().openbox) {
#ifdef OPENBOX_EXE
            start_openbox();
#else
            GTEST_SKIP() << "openbox is not installed";
#endif
        }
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

    // The prompt's grey in the middle of the screen.
    bool prompt_up()
    {
        Picture pic;
        if (!screenshot(&pic)) return false;
        size_t grey = 0;
        for (int py = pic.height / 2 - 60; py < pic.height / 2 + 60; py++)
            for (int px = pic.width / 2 - 100; px < pic.width / 2 + 100; px++)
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

    std::ifstream f(typed);
    std::stringstream seen;
    seen << f.rdbuf();
    EXPECT_EQ(seen.str().find("KeyPress"), std::string::npos) << "the other client got typed keys";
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

INSTANTIATE_TEST_SUITE_P(, GateOnX, testing::Values(Wm{false}, Wm{true}), [](const testing::TestParamInfo<Wm>& p) {
    return p.param.openbox ? "Openbox" : "NoWindowManager";
});

// Whoever could read the process's memory could read a typed password: a
// process that is not dumpable belongs to root in /proc, whoever runs it.
// Embedded runs too: the same executable, and the same settings file.
TEST_F(SaverOnX, NoProcessThatMayHoldAPasswordIsDumpable)
{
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
    const std::string window = std::to_string(w);
    struct Case {
        std::vector<std::string> arguments;
        const char* settings;
        bool embedded;
    } cases[] = {
        {{"/s"}, "PWProtected=1\n", false},
        {{"/s"}, "PWProtected=0\n", false},
        {{"/c"}, "", false},
        {{"-root", "/s"}, "PWProtected=1\n", true},
        {{"--window-id", window}, "PWProtected=1\n", true},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.arguments) what += a + " ";
        what += c.settings;
        std::ofstream(home + "/control.ini") << "[ScreenSaver.Molvane]\n" << c.settings;
        ASSERT_EQ(chown((home + "/control.ini").c_str(), kNobody, kNobody), 0);
        std::vector<std::string> argv = {MOLVANE_EXE, "--windir", home};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        molvane = spawn(as_nobody(argv), user_env, -1, dir + "/molvane.err");
        if (c.embedded)
            wait_drawn();
        else
            wait_shown();
        if (HasFatalFailure()) break;
        struct stat st;
        ASSERT_EQ(stat(("/proc/" + std::to_string(molvane) + "/status").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << what << ": the process is dumpable";
        stop(molvane, SIGKILL);
        molvane = -1;
        // An embedded run's balls stay where it drew them: gone, so that
        // the next one is seen drawing its own.
        XClearWindow(x, DefaultRootWindow(x));
        XClearWindow(x, w);
        XSync(x, False);
    }
    XCloseDisplay(x);
}

}  // namespace
