// Every way a user might try to end a password-protected saver: only the
// right password ends it.
#include <functional>

#include "platform/host.h"
#include "program/password.h"
#include "tests/program/dialog_script.h"
#include "tests/program/saver_fixture.h"
#include "tests/rows.h"

namespace {

// Twenty characters: as many as the prompt's field takes.
const std::string kPassword = "secretpasswordtwenty";

// The handle is read when the step runs, not when it is scheduled, because the saver window does
// not exist while the script is being put together.
void post_to_saver(Script& s, UINT msg, WPARAM wParam = 0)
{
    s.then([msg, wParam] { PostMessage(hMainWindow, msg, wParam, 0); });
}

// The attempt only schedules steps on the script it is given. The ends flag selects which set of
// expectations the test applies afterwards.
struct AttemptCase {
    const char* name;
    std::function<void(Script&)> attempt;
    bool ends;
};
const AttemptCase kAttempts[] = {
    {"a key, then Esc", [](Script& s) { s.key('A').key(VK_ESCAPE); }, false},
    {"Alt+F4 twice, then Esc", [](Script& s) { s.chord({VK_MENU}, VK_F4).chord({VK_MENU}, VK_F4).key(VK_ESCAPE); },
     false},
    {"Ctrl+Esc, then Esc", [](Script& s) { s.chord({VK_CONTROL}, VK_ESCAPE).key(VK_ESCAPE); }, false},
    {"each button, then Cancel",
     [](Script& s) {
         // Each round presses and releases one button, then tabs from the field over OK to Cancel
         // and presses that with the space bar. The prompt has to be gone before the next button,
         // or that press would not be a new attempt on the saver itself.
         for (PlatformButton b : {PLATFORM_BUTTON_LEFT, PLATFORM_BUTTON_RIGHT, PLATFORM_BUTTON_MIDDLE}) {
             s.then([b] { platform_mouse_button(b, true); }).then([b] { platform_mouse_button(b, false); });
             s.key(VK_TAB).key(VK_TAB).key(VK_SPACE);  // the field, OK, Cancel
         }
     },
     false},
    {"a movement beyond the limit, then Esc",
     [](Script& s) { s.then([] { platform_mouse_move(320, 200); }).key(VK_ESCAPE); }, false},
    {"SC_CLOSE", [](Script& s) { post_to_saver(s, WM_SYSCOMMAND, SC_CLOSE); }, false},
    {"SC_CLOSE with low bits set, then Esc",
     [](Script& s) {
         // Windows keeps the low four bits of a system command for itself, so 0xF060 | 3 = 0xF063
         // is still SC_CLOSE once masked with 0xFFF0.
         post_to_saver(s, WM_SYSCOMMAND, SC_CLOSE | 3);
         s.key(VK_ESCAPE);
     },
     false},
    {"SC_TASKLIST", [](Script& s) { post_to_saver(s, WM_SYSCOMMAND, SC_TASKLIST); }, false},
    {"SC_SCREENSAVE", [](Script& s) { post_to_saver(s, WM_SYSCOMMAND, SC_SCREENSAVE); }, false},
    {"WM_CLOSE, then Esc",
     [](Script& s) {
         post_to_saver(s, WM_CLOSE);
         s.key(VK_ESCAPE);
     },
     false},
    {"the host's close request, then Esc", [](Script& s) { s.then(platform_request_close).key(VK_ESCAPE); }, false},
    {"close requests while the prompt is up, then Esc",
     [](Script& s) {
         // The key brings up the prompt first, so the four requests after it, 10 ms apart, arrive
         // while it is open.
         s.key('A').then(platform_request_close);
         post_to_saver(s, WM_CLOSE);
         post_to_saver(s, WM_SYSCOMMAND, SC_CLOSE | 1);
         s.then(platform_request_close).key(VK_ESCAPE);
     },
     false},
    {"focus loss and re-activation",
     [](Script& s) { s.then([] { platform_app_activate(false); }).then([] { platform_app_activate(true); }); }, false},
    {"focus loss and re-activation while the prompt is up, then Esc",
     [](Script& s) {
         s.key('A').then([] { platform_app_activate(false); }).then([] { platform_app_activate(true); });
         s.key(VK_ESCAPE);
     },
     false},
    {"a wrong password and the invalid box", [](Script& s) { s.key('A').type("wrong").key(VK_RETURN).key(VK_RETURN); },
     false},
    {"the invalid box closed with Alt+F4",
     [](Script& s) { s.key('A').type("wrong").key(VK_RETURN).chord({VK_MENU}, VK_F4); }, false},
    {"no password at all", [](Script& s) { s.key('A').key(VK_RETURN).key(VK_RETURN); }, false},
    {"the password less its last letter",
     [](Script& s) { s.key('A').type(kPassword.substr(0, 19)).key(VK_RETURN).key(VK_RETURN); }, false},
    {"21 characters, not the password",
     [](Script& s) { s.key('A').type("abcdefghijabcdefghijk").key(VK_RETURN).key(VK_RETURN); }, false},
    {"21 characters, the password and one more: the field keeps twenty",
     [](Script& s) { s.key('A').type(kPassword + "x").key(VK_RETURN); }, true},
    {"the password", [](Script& s) { s.key('A').type(kPassword).key(VK_RETURN); }, true},
    {"the password in capitals", [](Script& s) { s.key('A').type("SECRETPASSWORDTWENTY").key(VK_RETURN); }, true},
};
using ProtectedSaver = Rows<SaverTest, AttemptCase>;

TEST_P(ProtectedSaver, OnlyTheRightPasswordEndsIt)
{
    const AttemptCase& c = GetParam();
    protect(kPassword);
    pointer_at(300, 200);  // the baseline, taken when the saver window appears
    Script s(host());
    // Nothing happens yet: the steps are queued on the host and play once run starts the program.
    c.attempt(s);
    // For the plain password the key goes at 100, the twenty letters at 110 to 300 and Return at
    // 310, so the saver must have ended by 320.
    const uint64_t attempted = s.now();
    bool watching = false;
    // The probe comes 100 ms after the last step. An active saver window shows that no prompt or
    // box was left open over it.
    s.wait(100).then(
        [&] { watching = IsWindow(hMainWindow) && !bClosing && !bCloseAllowed && GetActiveWindow() == hMainWindow; });
    // Whatever was tried, the saver still answers to its password.
    const uint64_t checked = s.now();
    // The correct password is typed after a failed attempt both to show that the prompt still
    // works and to bring the program to its end. Return falls 210 ms after checked.
    if (!c.ends) s.key('B').type(kPassword).key(VK_RETURN);
    const uint64_t stop = s.now() + 500;

    EXPECT_EQ(run("/s", stop), 0) << c.name;
    if (c.ends) {
        // An end later than the last step would not be the work of the attempt.
        EXPECT_LE(ended_at, attempted) << c.name;
    } else {
        EXPECT_TRUE(watching) << c.name;
        // Ending after checked proves the attempt did not do it, and ending before stop proves the
        // password did, not the time limit.
        EXPECT_GT(ended_at, checked) << c.name;
        EXPECT_LT(ended_at, stop) << c.name;
    }
    EXPECT_EQ(platform_live_proc_instances(), 0) << c.name;
}
INSTANTIATE_TEST_SUITE_P(, ProtectedSaver, testing::ValuesIn(kAttempts), row_name);

struct CloseRequestCase {
    const char* name;
    std::function<void(HeadlessHost&)> request;
};
const CloseRequestCase kCloseRequests[] = {
    {"the host's close request", [](HeadlessHost& h) { h.close_at(100); }},
    {"WM_CLOSE", [](HeadlessHost& h) { h.at(100, [] { PostMessage(hMainWindow, WM_CLOSE, 0, 0); }); }},
};
using UnprotectedSaver = Rows<SaverTest, CloseRequestCase>;

// No password is set here, so a single request must be enough, with no prompt in between.
TEST_P(UnprotectedSaver, EndsOnACloseRequest)
{
    const CloseRequestCase& c = GetParam();
    // The request is queued before run; the posted WM_CLOSE is wrapped in a step because the
    // window handle is only valid by then.
    c.request(host());
    EXPECT_EQ(run("/s", 1000), 0) << c.name;
    // The clock is virtual, so the end can be held to the exact millisecond of the request.
    EXPECT_EQ(ended_at, 100u) << c.name;
    EXPECT_EQ(platform_live_windows(), 0) << c.name;
}
INSTANTIATE_TEST_SUITE_P(, UnprotectedSaver, testing::ValuesIn(kCloseRequests), row_name);

}  // namespace
