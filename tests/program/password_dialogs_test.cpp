// The password prompt over the running saver, the invalid-password box and
// the change-password dialog, driven by keys through the real program.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/host.h"
#include "program/resource.h"
#include "program/password.h"
#include "tests/program/dialog_script.h"
#include "tests/program/saver_fixture.h"
#include "tests/rows.h"

namespace {

// The added half rounds to the nearest whole step: 0.29999 / 0.1 + 0.5 is 3.4999 and gives 3,
// where a bare cast of 2.9999 would give 2.
int ticks_now() { return static_cast<int>(t / 0.1L + 0.5L); }

// stored() reads the settings file and also works once the saver has ended. prompt() and dialogs()
// look at live windows, so they mean something only inside a script step, while the program is
// running.
class PasswordTest : public SaverTest {
protected:
    std::string stored() const
    {
        std::string f = file_text((windir_ / "control.ini").string());
        size_t at = f.find("Password=");
        if (at == std::string::npos) return "<none>";
        size_t end = f.find_first_of("\r\n", at);
        // 9 is the length of "Password=". If no line end follows, end is npos and the huge count
        // left after the subtraction makes substr stop at the end of the text.
        return f.substr(at + 9, end - at - 9);
    }
    // The prompt: the window that the saver owns.
    static HWND prompt()
    {
        // The invalid-password box is owned by the prompt and not by the saver, so while that box
        // is active this returns 0.
        HWND a = GetActiveWindow();
        return a && GetParent(a) == hMainWindow ? a : 0;
    }
    // Walks the top-level windows from the top of the z-order and leaves out the saver's own
    // window, so 1 means that the prompt stands alone.
    static int dialogs()
    {
        int n = 0;
        for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w != hMainWindow && IsWindowVisible(w)) ++n;
        return n;
    }
};

struct TypedCase {
    const char* name;
    const char *stored, *typed;
    bool right;
};
// An empty stored password does not do away with the prompt: it still comes up, and an empty field
// is then the right answer.
const TypedCase kTyped[] = {
    {"the password", "secret", "secret", true},
    {"the password in mixed case", "secret", "SeCrEt", true},
    {"the password less a letter", "secret", "secre", false},
    {"nothing for a password", "secret", "", false},
    {"nothing for no password", "", "", true},
    {"a letter for no password", "", "x", false},
};
using PasswordPrompt = Rows<PasswordTest, TypedCase>;

TEST_P(PasswordPrompt, OnlyTheRightPasswordEndsTheSaver)
{
    const TypedCase& c = GetParam();
    protect(c.stored);
    // The steps are queued here and carried out inside run(). The lambdas write to locals by
    // reference, so those locals have to live until run() has returned, and they are checked after
    // it.
    Script s(host());
    std::string caption, invalid_text;
    bool prompt_up = false, box_up = false;
    s.key('A').then([&] {
        prompt_up = prompt() != 0;
        caption = text_of(GetActiveWindow());
    });
    s.type(c.typed).key(VK_RETURN).then([&] {
        HWND a = GetActiveWindow();
        // The box hangs two levels below the saver: its owner is the prompt, whose owner is the
        // main window. After a right password no such chain exists and box_up stays false.
        box_up = a && GetParent(a) && GetParent(GetParent(a)) == hMainWindow;
        invalid_text = box_up ? box_text() : "";
    });
    // Answers the invalid-password box. After a right password the saver has already been told to
    // end, so the key has nothing left to do.
    s.key(VK_RETURN);
    // Leaves 500 after the last step. An end before stop is the password's doing; a saver that
    // keeps running is ended at stop itself, so comparing ended_at with stop tells the two apart.
    const uint64_t stop = s.now() + 500;
    EXPECT_EQ(run("/s", stop), 0);
    EXPECT_TRUE(prompt_up) << c.typed;
    EXPECT_EQ(caption, "Molvane");
    EXPECT_EQ(ended_at < stop, c.right) << c.stored << " / " << c.typed;
    EXPECT_EQ(box_up, !c.right) << c.typed;
    if (!c.right) {
        EXPECT_EQ(invalid_text, "Incorrect password;\n\nCheck your screen saver password and try again.");
        EXPECT_FALSE(bClosing);
    }
    // Whichever way the prompt and the box were closed, the procedure instances made for them must
    // have been freed.
    EXPECT_EQ(platform_live_proc_instances(), 0);
}
INSTANTIATE_TEST_SUITE_P(, PasswordPrompt, testing::ValuesIn(kTyped), row_name);

TEST_F(PasswordTest, CancelKeepsTheSaverAndTheNextKeyAsksAgainWhileTheAnimationGoesOn)
{
    protect("pw");
    Script s(host());
    int before = 0, during = 0, prompts = 0;
    // Both flags start with the value that fails the checks below, so a step that did not run
    // cannot pass for a good result.
    bool after_cancel = true, second_prompt = false;
    s.key('A').then([&] { before = ticks_now(); });
    // Triggers while the prompt is up are swallowed: still one prompt.
    s.then([] { PostMessage(hMainWindow, WM_KEYDOWN, 'B', 0); }).then([] {
        // Posted to the saver's window itself, because input from the keyboard would go to the
        // prompt, which has the focus.
        PostMessage(hMainWindow, WM_LBUTTONDOWN, 0, 0);
    });
    s.wait(300).then([&] {
        during = ticks_now();
        prompts = dialogs();
    });
    // Cancelling has to undo two things: the prompt must be gone, and the main window, which a
    // modal dialog disables, must be enabled again. Either one left over makes the flag true.
    s.key(VK_ESCAPE).then([&] { after_cancel = prompt() != 0 || !IsWindowEnabled(hMainWindow); });
    s.key('C').then([&] { second_prompt = prompt() != 0; });
    s.type("pw").key(VK_RETURN);
    const uint64_t stop = s.now() + 500;
    EXPECT_EQ(run("/s", stop), 0);
    // The steps are those of ticks_now(), 0.1 each; a modal prompt that held up the animation
    // would leave the difference near 0.
    EXPECT_GE(during - before, 30);  // the clock ran on behind the prompt
    EXPECT_EQ(prompts, 1);
    EXPECT_FALSE(after_cancel);
    EXPECT_TRUE(second_prompt);
    EXPECT_LT(ended_at, stop);
}

TEST_F(PasswordTest, TheFieldTakesTwentyCharacters)
{
    protect("abcdefghijabcdefghij");
    Script s(host());
    int length = 0;
    // Types 21 characters against a stored password of 20. The field drops the final k, so what it
    // holds still matches; a field that took one more would hold 21 and the saver would keep
    // running.
    s.key('A').type("abcdefghijabcdefghijk").then([&] { length = GetWindowTextLength(GetFocus()); });
    s.key(VK_RETURN);
    const uint64_t stop = s.now() + 300;
    EXPECT_EQ(run("/s", stop), 0);
    EXPECT_EQ(length, 20);
    EXPECT_LT(ended_at, stop);  // the twenty that fitted were the password
}

struct ScreenCase {
    const char* name;
    int width, height;
};
// The last size is odd both ways, so the halving of the screen is also checked where it has to
// round.
const ScreenCase kScreens[] = {{"640 by 480", 640, 480}, {"1024 by 768", 1024, 768}, {"333 by 251", 333, 251}};
using PromptPlace = Rows<PasswordTest, ScreenCase>;

TEST_P(PromptPlace, ThePromptStandsInTheMiddleOfTheScreen)
{
    const ScreenCase& c = GetParam();
    protect("x");
    // The size has to be set before the Script below takes the host and before the saver creates
    // its window.
    host(c.width, c.height);
    Script s(host());
    RECT rc{};
    // The rectangle is read while the prompt is up, since the window no longer exists once run()
    // has returned.
    s.key('A').then([&] { GetWindowRect(prompt(), &rc); });
    s.key(VK_ESCAPE);
    EXPECT_EQ(run("/s", s.now() + 100), 0);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    EXPECT_GT(w, 100);
    // The two halves are rounded separately, each towards zero. With a width of 201 on a 640
    // screen this gives 320 - 100 = 220, while (640 - 201) / 2 would give 219, so the expression
    // must not be simplified.
    EXPECT_EQ(rc.left, c.width / 2 + (-w) / 2) << c.width;
    EXPECT_EQ(rc.top, c.height / 2 + (-h) / 2) << c.height;
}
INSTANTIATE_TEST_SUITE_P(, PromptPlace, testing::ValuesIn(kScreens), row_name);

struct CommandCase {
    const char* name;
    std::function<void(Script&)> act;
};
// Each act has to leave the prompt ready for typing, as the password follows directly. That is why
// the system menu row ends with Escape: C chooses nothing there because Close is grey, and the
// menu would otherwise stay open and take the letters.
const CommandCase kCommands[] = {
    {"Alt+F4", [](Script& s) { s.chord({VK_MENU}, VK_F4); }},
    {"Ctrl+Esc", [](Script& s) { s.chord({VK_CONTROL}, VK_ESCAPE); }},
    {"Alt+Esc", [](Script& s) { s.chord({VK_MENU}, VK_ESCAPE); }},
    {"Alt+Shift+Esc",
     [](Script& s) {
         s.chord({VK_MENU, VK_SHIFT}, VK_ESCAPE);
     }},
    {"hot key", [](Script& s) { s.then([] { PostMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_HOTKEY, 0); }); }},
    {"Close, grey in the system menu", [](Script& s) { s.chord({VK_MENU}, VK_SPACE).key('C').key(VK_ESCAPE); }},
    {"deactivation", [](Script& s) { s.then([] { platform_app_activate(false); }); }},
};
using PromptCommands = Rows<PasswordTest, CommandCase>;

TEST_P(PromptCommands, ThePromptSwallowsTheCommandsThatWouldCloseItOrSwitchAway)
{
    const CommandCase& c = GetParam();
    protect("ok");
    LRESULT next_window = 0;
    // With no second window the switching keys would have nowhere to go, and the prompt would keep
    // the activation without refusing anything.
    host().at(50, [] {
        // Another window behind the saver to switch to.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Other";
        RegisterClass(&wc);
        CreateWindow("Other", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    });
    Script s(host());
    HWND up = 0, after = 0;
    s.key('A').then([&] { up = prompt(); });
    c.act(s);
    s.then([&] {
        after = GetActiveWindow();
        // A window that answers 0 to WM_NCACTIVATE with FALSE stops the change of activation. The
        // message is sent directly to see that answer itself, apart from what the command before
        // it did.
        next_window = SendMessage(up, WM_NCACTIVATE, FALSE, 0);
    });
    // The password goes into the same prompt after the command, so an end before stop also shows
    // that the field kept the focus and its dialog still works.
    s.type("ok").key(VK_RETURN);
    const uint64_t stop = s.now() + 500;
    EXPECT_EQ(run("/s", stop), 0) << c.name;
    EXPECT_NE(up, 0) << c.name;
    EXPECT_EQ(after, up) << c.name;
    EXPECT_EQ(next_window, 0) << c.name << ": the prompt refuses to lose the activation";
    EXPECT_LT(ended_at, stop) << c.name;
}
INSTANTIATE_TEST_SUITE_P(, PromptCommands, testing::ValuesIn(kCommands), row_name);

// The refusal to lose the activation has an exception: while the box is up, the prompt must let go
// or the box could not become active, and it is the box that refuses instead. Both are asked
// directly through WM_NCACTIVATE.
TEST_F(PasswordTest, TheInvalidBoxTakesTheActivationAndKeepsItUntilAnswered)
{
    protect("right");
    Script s(host());
    // Each starts at the opposite of what is expected, so a step that did not run fails the
    // checks.
    LRESULT prompt_lets_go = 0, box_lets_go = 1;
    HWND box = 0, box_owner = 0;
    int windows_before = -1;
    s.key('A').type("wrong").key(VK_RETURN).then([&] {
        // Counted with the box already up, so that a window opened by F1 is the one thing that
        // could raise the later count.
        windows_before = platform_live_windows();
        box = GetActiveWindow();
        box_owner = GetParent(box);
        prompt_lets_go = SendMessage(box_owner, WM_NCACTIVATE, FALSE, 0);
        box_lets_go = SendMessage(box, WM_NCACTIVATE, FALSE, 0);
        // The FALSE sent just before may have changed the box's own idea of being active; this
        // puts it back before the script goes on.
        SendMessage(box, WM_NCACTIVATE, TRUE, 0);
    });
    // F1 in the box: help is asked for and nothing shows.
    int windows = 0;
    s.key(VK_F1).then([&] { windows = platform_live_windows(); });
    bool box_still = false;
    s.then([&] { box_still = GetActiveWindow() == box; });
    s.key(VK_RETURN);
    const uint64_t stop = s.now() + 300;
    EXPECT_EQ(run("/s", stop), 0);
    EXPECT_NE(box_owner, 0);
    EXPECT_NE(prompt_lets_go, 0);
    EXPECT_EQ(box_lets_go, 0);
    EXPECT_TRUE(box_still);
    EXPECT_EQ(windows, windows_before);
    EXPECT_EQ(ended_at, stop);  // a wrong password keeps the saver running
}

TEST_F(PasswordTest, F1InThePromptShowsNothing)
{
    protect("pw");
    Script s(host());
    int before = 0, after = 0;
    HWND up = 0;
    bool same = false;
    s.key('A').then([&] {
        up = prompt();
        before = platform_live_windows();
    });
    s.key(VK_F1).then([&] {
        after = platform_live_windows();
        // Activation and focus must both be where they were, or the password typed next would not
        // reach the field.
        same = GetActiveWindow() == up && focus_id() == ID_PROMPTPASSWORD;
    });
    s.type("pw").key(VK_RETURN);
    const uint64_t stop = s.now() + 300;
    EXPECT_EQ(run("/s", stop), 0);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(same);
    EXPECT_LT(ended_at, stop);
}

// Texts whose scrambled forms differ from the stored one in letter case only.
// The check compares the bytes, so each of them is wrong.
struct NearMiss {
    const char* name;
    const char *stored, *typed;
};
// In "1234\\6" the escape stands for one backslash, so both digit texts have six characters and
// differ in the fifth alone.
const NearMiss kNearMisses[] = {{"digits", "123456", "1234\\6"}, {"letters", "DU", "08"}};
using PromptNearMiss = Rows<PasswordTest, NearMiss>;

TEST_P(PromptNearMiss, AScrambledFormThatDiffersOnlyInCaseIsWrong)
{
    const NearMiss& c = GetParam();
    // The pair is what it claims to be: equal but for the case of letters.
    ASSERT_EQ(lstrcmpi(converted(c.stored).c_str(), converted(c.typed).c_str()), 0) << c.typed;
    // Together with the check above this keeps the rows honest: if the scrambling changed so that
    // a pair no longer differed in case alone, the test would stop here and not pass for the wrong
    // reason.
    ASSERT_NE(converted(c.stored), converted(c.typed)) << c.typed;
    protect(c.stored);
    Script s(host());
    bool box_up = false;
    // The text is put into the field directly, without keystrokes, so it does not depend on how
    // the keyboard would produce these characters.
    s.key('A').then([&] { SetDlgItemText(prompt(), ID_PROMPTPASSWORD, c.typed); });
    // rfind with position 0 can match at the start alone, so this asks whether the box text begins
    // with these words.
    s.key(VK_RETURN).then([&] { box_up = box_text().rfind("Incorrect password;", 0) == 0; });
    s.key(VK_RETURN);
    // The stored password itself still opens the saver.
    s.key('A').type(c.stored).key(VK_RETURN);
    const uint64_t stop = s.now() + 500;
    EXPECT_EQ(run("/s", stop), 0);
    EXPECT_TRUE(box_up) << c.typed;
    EXPECT_LT(ended_at, stop) << c.stored;
}
INSTANTIATE_TEST_SUITE_P(, PromptNearMiss, testing::ValuesIn(kNearMisses), row_name);

// ---- The change-password dialog, from the configure dialog ----------------------------

class ChangePasswordTest : public PasswordTest {
protected:
    // Opens dialog 2000: "&Set Password..." is enabled with protection on.
    Script open()
    {
        Script s(host());
        // Alt+S moves the focus to the button without pressing it, as more than one control in the
        // dialog answers to S; Enter then presses it. Protection has to be on beforehand, so tests
        // call protect() first.
        s.alt('S').key(VK_RETURN);
        return s;
    }
    // The Escape is meant for the configure dialog, so a test must have closed the change-password
    // dialog and its boxes by then; otherwise the key goes to them and the configure dialog stays
    // open.
    int finish(Script& s)
    {
        s.key(VK_ESCAPE);
        return run("/c", s.now() + 500);
    }
    // Returns whatever window is active when the step runs: the change-password dialog, a message
    // box over it, or the configure dialog once it has closed.
    static HWND dialog() { return GetActiveWindow(); }
};

TEST_F(ChangePasswordTest, SetModeWaitsForANewPassword)
{
    // Protection is on with an empty password, so there is no old one to ask for: the dialog
    // starts in the new field with the old one disabled.
    protect("");
    Script s = open();
    s.then([&] {
        HWND d = dialog();
        EXPECT_EQ(text_of(d), "Change Password");
        EXPECT_FALSE(enabled(d, ID_OLDPASSWORD));
        EXPECT_FALSE(enabled(d, ID_OLDLABEL));
        EXPECT_TRUE(enabled(d, ID_NEWPASSWORD));
        EXPECT_TRUE(enabled(d, ID_RETYPEPASSWORD));
        EXPECT_FALSE(enabled(d, IDOK));
        // OK is disabled while the new field is empty, so Enter must fall to Cancel; the next step
        // relies on this.
        EXPECT_EQ(default_id(d), IDCANCEL);
        EXPECT_EQ(focus_id(), ID_NEWPASSWORD);
    });
    // Enter with the field empty is Cancel.
    s.key(VK_RETURN).then([&] { EXPECT_EQ(text_of(dialog()), "Molvane Screensaver"); });
    s.alt('S').key(VK_RETURN);  // from OK the letter reaches Set Password first
    s.type("abc").then([&] {
        EXPECT_TRUE(enabled(dialog(), IDOK));
        EXPECT_EQ(default_id(dialog()), IDOK);
    });
    // The retyped text is in capitals on purpose: case is folded before the two are compared, so
    // "ABC" matches "abc" and the dialog closes on Enter.
    s.key(VK_TAB).type("ABC").then([&] {
        EXPECT_EQ(focus_id(), ID_RETYPEPASSWORD);
        EXPECT_EQ(default_id(dialog()), IDOK);  // typing in the retype field changes nothing
    });
    s.key(VK_RETURN).then([&] { EXPECT_EQ(text_of(dialog()), "Molvane Screensaver"); });
    EXPECT_EQ(finish(s), 1);
    EXPECT_EQ(stored(), converted("abc"));
}

// When box is "", the dialog is expected to close at once and focus_after is not looked at.
// password_after holds plain text and goes through converted() before it is compared with the
// file.
struct ChangeCase {
    const char* name;
    const char *old, *fresh, *retyped;
    const char* box;  // the text of the message box, "" for none
    int focus_after;
    const char* password_after;  // as typed; "" for none
};
const ChangeCase kChanges[] = {
    {"no old password", "", "", "", "The value for Old Password is not correct.", ID_OLDPASSWORD, "old"},
    {"a wrong old password", "olx", "a", "a", "The value for Old Password is not correct.", ID_OLDPASSWORD, "old"},
    {"new ones that differ", "OLD", "a", "b", "The values for New Password and Retype New Password do not match.",
     ID_NEWPASSWORD, "old"},
    {"a new password", "old", "new", "NEW", "", 0, "new"},
    {"empty new fields", "Old", "", "", "", 0, ""},  // empty new fields clear the password
};
using ChangeMode = Rows<ChangePasswordTest, ChangeCase>;

TEST_P(ChangeMode, ChecksTheOldPasswordFirst)
{
    const ChangeCase& c = GetParam();
    protect("old");
    Script s = open();
    s.then([&] {
        HWND d = dialog();
        EXPECT_EQ(focus_id(), ID_OLDPASSWORD);
        EXPECT_FALSE(enabled(d, ID_NEWPASSWORD));
        EXPECT_FALSE(enabled(d, ID_NEWLABEL));
        EXPECT_FALSE(enabled(d, ID_RETYPEPASSWORD));
        EXPECT_TRUE(enabled(d, IDOK));
        EXPECT_EQ(default_id(d), IDOK);
    });
    s.type(c.old);
    // With nothing in the old field the new ones are still disabled, so a Tab would lead elsewhere
    // and the letters would miss their fields. That row goes straight to Enter.
    if (*c.old) s.key(VK_TAB).type(c.fresh).key(VK_TAB).type(c.retyped);
    std::string box, caption;
    s.key(VK_RETURN).then([&] {
        caption = text_of(GetActiveWindow());
        box = box_text();
    });
    // Only a refused change leaves the dialog open. After a good one it has closed, and a further
    // Escape here would close the configure dialog before finish() does.
    if (*c.box) {
        s.key(VK_RETURN).then([&] {
            HWND d = dialog();
            EXPECT_EQ(focus_id(), c.focus_after) << c.old;
            EXPECT_EQ(item_text(d, ID_NEWPASSWORD), "");
            EXPECT_EQ(item_text(d, ID_RETYPEPASSWORD), "");
            // The old password is cleared only when it was the one at fault. If the new ones
            // differ, they are emptied and the focus goes to the first of them.
            if (c.focus_after == ID_OLDPASSWORD) {
                EXPECT_EQ(item_text(d, ID_OLDPASSWORD), "");
            }
        });
        s.key(VK_ESCAPE);
    }
    EXPECT_EQ(finish(s), 1);
    if (*c.box) {
        EXPECT_EQ(caption, "Change Password") << c.old;
        // Compares the beginning only, because the box text goes on after the sentence given in
        // the row.
        EXPECT_EQ(box.substr(0, std::string(c.box).size()), c.box) << c.old;
    } else {
        EXPECT_EQ(caption, "Molvane Screensaver") << c.old;
    }
    EXPECT_EQ(stored(), converted(c.password_after)) << c.old << "/" << c.fresh;
}
INSTANTIATE_TEST_SUITE_P(, ChangeMode, testing::ValuesIn(kChanges), row_name);

using ChangeNearMiss = Rows<ChangePasswordTest, NearMiss>;

TEST_P(ChangeNearMiss, AnOldPasswordThatDiffersOnlyInTheCaseOfItsScrambledFormIsWrong)
{
    const NearMiss& c = GetParam();
    protect(c.stored);
    Script s = open();
    std::string box;
    // The two new fields agree, so the old password is the one thing that can be refused.
    s.then([&] {
        SetDlgItemText(dialog(), ID_OLDPASSWORD, c.typed);
        SetDlgItemText(dialog(), ID_NEWPASSWORD, "new");
        SetDlgItemText(dialog(), ID_RETYPEPASSWORD, "new");
    });
    s.key(VK_RETURN).then([&] { box = box_text(); });
    s.key(VK_RETURN).key(VK_ESCAPE);
    EXPECT_EQ(finish(s), 1);
    EXPECT_EQ(box.rfind("The value for Old Password is not correct.", 0), 0u) << c.typed;
    EXPECT_EQ(stored(), converted(c.stored)) << c.typed;
}
INSTANTIATE_TEST_SUITE_P(, ChangeNearMiss, testing::ValuesIn(kNearMisses), row_name);

// A new password that could not be stored: the dialog stays open and says
// why, OK can be tried again, and protection is not switched on for a
// password that is not there.
struct FailedWriteCase {
    const char* name;
    const char* stored;  // the password before, "" for none
    bool retry;          // OK again in the dialog once the file may be written
};
const FailedWriteCase kFailedWrites[] = {
    {"first password given up", "", false},
    {"first password tried again", "", true},
    {"new password given up", "old", false},
    {"new password tried again", "old", true},
};
using ChangeFailedWrite = Rows<ChangePasswordTest, FailedWriteCase>;

TEST_P(ChangeFailedWrite, NeverLeavesProtectionOnWithoutThePassword)
{
    const FailedWriteCase& c = GetParam();
    protect(c.stored);
    const std::string ini = (windir_ / "control.ini").string();
    // Protection was off; the user turns it on and sets the password.
    std::string text = file_text(ini);
    // Both texts are 13 characters long, so nothing else in the file moves. If protect() did not
    // write this key, find would give npos and replace would throw.
    text.replace(text.find("PWProtected=1"), 13, "PWProtected=0");
    std::ofstream(ini, std::ios::binary) << text;
    std::filesystem::permissions(ini, std::filesystem::perms(0444));
    // Taken after the switch was set to 0, as this is the state the file must still have when the
    // configure dialog refuses to save.
    const std::string before = file_text(ini);

    Script s(host());
    // From the box, the first Alt+S reaches the interval field, the second Set Password.
    s.alt('P').alt('S').alt('S').key(VK_RETURN);
    // With a password stored the dialog starts in the old field and has to be given it first;
    // without one it starts in the new field.
    if (*c.stored) s.type(c.stored).key(VK_TAB);
    s.type("new").key(VK_TAB).type("new");
    std::string caption, box, fields;
    s.key(VK_RETURN).then([&] {
        caption = text_of(GetActiveWindow());
        box = box_text();
    });
    // Enter answers the box. The dialog behind it must still hold the typed password, so that OK
    // can be tried again without retyping.
    s.key(VK_RETURN).then([&] {
        fields = text_of(GetActiveWindow()) + "|" + item_text(GetActiveWindow(), ID_NEWPASSWORD);
        // The file becomes writable only now, after the first OK has failed, so the retry in the
        // next step can succeed.
        std::filesystem::permissions(ini, std::filesystem::perms(0600));
    });
    std::string refusal, after_refusal;
    if (c.retry) {
        s.key(VK_RETURN);  // stored now; the dialog closes
    } else {
        s.key(VK_ESCAPE);  // given up: the configure dialog must not turn protection on
        // By now the file can be written, so this refusal comes from the password that was not
        // saved and not from a second failed write.
        s.key(VK_RETURN).then([&] { refusal = box_text(); });
        s.key(VK_RETURN).then([&] { after_refusal = file_text(ini); });
        s.alt('P');  // protection off, as it was: that can be stored
    }
    s.key(VK_RETURN);
    // Capturing starts after the script is queued and before run(), so it holds what the program
    // itself prints.
    testing::internal::CaptureStderr();
    const uint64_t stop = s.now() + 1000;
    EXPECT_EQ(run("/c", stop), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(ended_at, stop) << c.stored << c.retry;
    EXPECT_EQ(caption, "Change Password");
    EXPECT_EQ(box, "The new password could not be saved.\n\n" + ini + ": the file is read-only");
    EXPECT_EQ(fields, "Change Password|new");
    const std::string after = file_text(ini);
    if (c.retry) {
        EXPECT_EQ(stored(), converted("new"));
        EXPECT_NE(after.find("PWProtected=1"), std::string::npos);
        // The whole of stderr is compared, so the retry that succeeds must add no message of its
        // own.
        EXPECT_EQ(err, "molvane: cannot write " + ini + ": the file is read-only\n");
    } else {
        EXPECT_EQ(refusal.rfind("The new password could not be saved, so password protection cannot be", 0), 0u)
            << refusal;
        EXPECT_EQ(after_refusal, before);
        EXPECT_EQ(stored(), converted(c.stored));
        EXPECT_NE(after.find("PWProtected=0"), std::string::npos);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;  // one for each OK
    }
}
INSTANTIATE_TEST_SUITE_P(, ChangeFailedWrite, testing::ValuesIn(kFailedWrites), row_name);

// Text as a host's keyboard hands it over, in Unicode: a password field
// takes what the code page holds and refuses the rest with the bell, so the
// password stored is never the typed one with letters silently left out.
// The prompt and the change-password dialog alike.
struct UnicodeCase {
    std::string name;
    bool in_prompt;
    const char* utf8;
    const char* field;
    int beeps;
};
std::vector<UnicodeCase> unicode_cases()
{
    // Control characters and broken UTF-8 are dropped without a beep: in "\xC3(\x80z" the lone
    // lead byte and the stray 0x80 go, and "(z" stays. The literal with b is split in two because
    // a hex escape would take the b as another digit.
    const struct Key {
        const char* name;
        const char* utf8;
        const char* field;
        int beeps;
    } keys[] = {
        {"a and Cyrillic zhe", "a\xD0\xB6", "a", 1},
        {"e acute and y diaeresis as in Latin 1", "\xC3\xA9\xC3\xBF", "\xE9\xFF", 0},
        {"euro sign and left double quote", "\xE2\x82\xAC\xE2\x80\x9C", "\x80\x93", 0},
        {"check mark b and emoji",
         "\xE2\x9C\x93"
         "b\xF0\x9F\x98\x80",
         "b", 2},
        {"control characters are keys business", "\x01\x7F\xC2\x85", "", 0},
        {"broken sequences are skipped", "\xC3(\x80z", "(z", 0},
        {"two CJK ideographs", "\xE4\xB8\xAD\xE6\x96\x87", "", 2},
    };
    std::vector<UnicodeCase> cases;
    // Each row is run once in the prompt and once in the dialog; the prefix keeps the test names
    // different, which gtest requires.
    for (const bool in_prompt : {true, false})
        for (const Key& k : keys)
            cases.push_back({std::string(in_prompt ? "prompt " : "change password dialog ") + k.name, in_prompt, k.utf8,
                             k.field, k.beeps});
    return cases;
}
using PasswordUnicode = Rows<ChangePasswordTest, UnicodeCase>;

TEST_P(PasswordUnicode, ACharacterTheCodePageLacksIsRefusedWhereItIsTyped)
{
    const UnicodeCase& k = GetParam();
    const bool in_prompt = k.in_prompt;
    // The dialog starts without a password so that its new field is enabled and has the focus when
    // the text arrives.
    protect(in_prompt ? "secret" : "");
    Script s = in_prompt ? Script(host()).key('A') : open();
    std::string field = "<none>";
    int beeps = -1;
    // Empties the beep count first, so that the number read later belongs to the text alone.
    s.then([] { platform_take_beeps(); });
    s.then([&] { platform_unicode_text(k.utf8); });
    s.then([&] {
        beeps = platform_take_beeps();
        if (GetDlgCtrlID(GetFocus()) == (in_prompt ? ID_PROMPTPASSWORD : ID_NEWPASSWORD)) field = text_of(GetFocus());
    });
    s.key(VK_ESCAPE);
    if (in_prompt)
        run("/s", s.now() + 300);
    else
        finish(s);
    const char* where = in_prompt ? "prompt" : "change-password dialog";
    EXPECT_EQ(field, k.field) << where << ": " << k.utf8;
    EXPECT_EQ(beeps, k.beeps) << where << ": " << k.utf8;
}
INSTANTIATE_TEST_SUITE_P(, PasswordUnicode, testing::ValuesIn(unicode_cases()), row_name);

struct HelpCase {
    const char* name;
    std::function<void(Script&)> ask;
};
const HelpCase kHelpAsks[] = {
    {"Help button", [](Script& s) { s.alt('H'); }},
    {"F1 in a field", [](Script& s) { s.key(VK_F1); }},
};
using ChangeHelp = Rows<ChangePasswordTest, HelpCase>;

TEST_P(ChangeHelp, OpensTopic9000AndClosingTheDialogEndsIt)
{
    const HelpCase& c = GetParam();
    protect("");
    Script s = open();
    HWND d = 0;
    s.then([&] { d = dialog(); });
    c.ask(s);
    std::string title, body;
    bool kept = false;
    s.then([&] {
        for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
            if (text_of(w) == "Help") {
                title = text_of(GetDlgItem(w, 1));
                // Makes room for the closing zero that GetWindowText writes; the next line cuts
                // the string back to the length it returns.
                body.resize((size_t)GetWindowTextLength(GetDlgItem(w, 2)) + 1);
                body.resize((size_t)GetWindowText(GetDlgItem(w, 2), body.data(), (int)body.size()));
            }
        // Help must not take the activation, or the Escape that follows would go to the help
        // window and not to the dialog.
        kept = GetActiveWindow() == d;
    });
    s.key(VK_ESCAPE);
    int windows_after = -1;
    s.then([&] { windows_after = platform_live_windows(); });
    EXPECT_EQ(finish(s), 1) << c.name;
    // Topic 9000 of the installed help file: what the password is for, how
    // to set, change and clear it, and that its letter case does not matter.
    EXPECT_EQ(title, "The screen saver password") << c.name;
    for (const char* part : {"asks for this password", "To set the first password", "To change it", "To clear it",
                             "Letter case does not matter"})
        EXPECT_NE(body.find(part), std::string::npos) << c.name << ": " << part;
    EXPECT_TRUE(kept) << c.name;
    EXPECT_EQ(windows_after, (int)(1 + 12)) << c.name << ": the help window went with the dialog";
}
INSTANTIATE_TEST_SUITE_P(, ChangeHelp, testing::ValuesIn(kHelpAsks), row_name);

TEST_F(ChangePasswordTest, HelpThatCannotStartSaysSo)
{
    protect("");
    host();
    // Makes the start of Help fail, so the program has to report it in a box of its own.
    platform_fail(PlatformFault::WinHelp, -1);
    Script s = open();
    std::string caption, text;
    s.alt('H').then([&] {
        caption = text_of(GetActiveWindow());
        text = box_text();
    });
    // Enter answers the box and Escape closes the change-password dialog, which leaves the
    // configure dialog to finish().
    s.key(VK_RETURN).key(VK_ESCAPE);
    EXPECT_EQ(finish(s), 1);
    EXPECT_EQ(caption, "Molvane");
    EXPECT_EQ(text.substr(0, 32), "Not enough memory to start Help.");
}

}  // namespace
