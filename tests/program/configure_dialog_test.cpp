// The configure dialog as the user meets it: "molvane /c", driven by keys.
#include <algorithm>
#include <sstream>
#include <vector>

#include "program/resource.h"
#include "program/password.h"
#include "tests/program/dialog_script.h"
#include "tests/program/saver_fixture.h"
#include "tests/rows.h"

namespace {

class ConfigureTest : public SaverTest {
protected:
    std::string ini() const { return (windir_ / "control.ini").string(); }
    // The keys of the saver's section as the file lists them.
    std::vector<std::string> saver_lines() const
    {
        std::vector<std::string> out;
        std::istringstream in(file_text(ini()));
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            // getline cuts at the line feed alone, so a file with CR LF ends would leave a
            // carriage return on the line. The section name would then never compare equal and the
            // result would be empty.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Each header decides afresh whether its section is the wanted one, so the next
            // section's header ends the collecting. Blank lines are dropped, which lets tests
            // compare or index the keys directly.
            if (!line.empty() && line[0] == '[')
                inside = line == "[ScreenSaver.Molvane]";
            else if (inside && !line.empty())
                out.push_back(line);
        }
        return out;
    }
    // Allows a second of the virtual clock beyond the script. The limit is worked out from s.now()
    // at the moment of the call, so the script has to be complete before this is called.
    int run_configure(Script& s) { return run("/c", s.now() + 1000); }
};

// The lines go into the saver's section of the file; the next three are the texts the edit fields
// must show on opening. protection is the state of both the check box and the "Set Password..."
// button.
struct StoredCase {
    const char* name;
    const char* lines;
    const char *interval, *balls, *speed;
    bool protection;
};
// The first row gives the defaults, 10, 50 and 201. In the second a stored 250 must appear as 100,
// so the limit on balls holds for values read from the file as well as for typed ones. The third
// shows that a nonzero PWProtected other than 1 counts as on.
const StoredCase kStored[] = {
    {"none", "", "10", "50", "201", false},
    {"all four", "TimerInteval=25\nNumberOfBalls=250\nBallSpeed=7\nPWProtected=1", "25", "100", "7", true},
    {"protection 2", "PWProtected=2", "10", "50", "201", true},
};
using ConfigureOpening = Rows<ConfigureTest, StoredCase>;

TEST_P(ConfigureOpening, WithTheStoredSettingsOrTheDefaults)
{
    const StoredCase& c = GetParam();
    settings(c.lines);
    Script s(host());
    // The checks run as a step of the script while the dialog is open. If the step were never
    // reached they would all be skipped in silence, so seen has to be true at the end.
    bool seen = false;
    s.then([&] {
        HWND d = GetActiveWindow();
        seen = true;
        EXPECT_EQ(text_of(d), "Molvane Screensaver");
        EXPECT_EQ(item_text(d, ID_SETUPTIMER), c.interval);
        EXPECT_EQ(item_text(d, ID_NRBALLS), c.balls);
        EXPECT_EQ(item_text(d, ID_BALLSPEED), c.speed);
        EXPECT_EQ(IsDlgButtonChecked(d, ID_PASSWORDPROTECTED) != 0, c.protection) << c.lines;
        EXPECT_EQ(enabled(d, ID_SETPASSWORD), c.protection) << c.lines;
        // The first tab stop has the focus, its text selected.
        EXPECT_EQ(focus_id(), ID_SETUPTIMER);
        // EM_GETSEL returns the start of the selection in the low word and its end in the high
        // word. For "10" the expected value is MAKELONG(0, 2): all of the text, so that typing
        // replaces it.
        EXPECT_EQ(SendMessage(GetFocus(), EM_GETSEL, 0, 0), MAKELONG(0, lstrlen(c.interval)));
    });
    const std::string before = file_text(ini());
    s.key(VK_ESCAPE);
    // The result is 1 after Esc just as it is after OK in the tests below, so it does not tell
    // whether anything was stored. The comparison of the file does that.
    EXPECT_EQ(run_configure(s), 1);
    EXPECT_TRUE(seen);
    EXPECT_EQ(file_text(ini()), before);
}
INSTANTIATE_TEST_SUITE_P(, ConfigureOpening, testing::ValuesIn(kStored), row_name);

TEST_F(ConfigureTest, ABallCountAboveAHundredBecomesAHundredAtTheThirdDigit)
{
    Script s(host());
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(item_text(GetActiveWindow(), ID_NRBALLS)); };
    // Alt+N selects the field's text as well as moving to it, so the first digit replaces "50"
    // instead of extending it. The digits then give 1, 15 and 150, and the last is turned into 100
    // at once, before OK is pressed.
    s.alt('N').then(look).type("1").then(look).type("5").then(look).type("0").then(look);
    s.key(VK_RETURN);
    EXPECT_EQ(run_configure(s), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"50", "1", "15", "100"}));
    EXPECT_EQ(saver_lines()[1], "NumberOfBalls=100");
}

TEST_F(ConfigureTest, OkWritesTheFourKeysInOrderInPlainDecimals)
{
    // No file at all; the interval field emptied reads as 0. The fields hold
    // no more digits than they show.
    Script s(host());
    // "30095" stops at three digits and is stored as 300. Alt+S goes to the interval field because
    // protection is off and the button sharing the letter is disabled; the text there is selected,
    // so one Delete empties it.
    s.alt('N').type("7").alt('B').type("30095").alt('S').key(VK_DELETE).key(VK_RETURN);
    EXPECT_EQ(run_configure(s), 1);
    EXPECT_EQ(saver_lines(),
              (std::vector<std::string>{"TimerInteval=0", "NumberOfBalls=7", "BallSpeed=300", "PWProtected=0"}));
}

struct CancelCase {
    const char* name;
    std::function<void(Script&)> cancel;
};
// The five Tabs of the second row are counted from the check box, where the Alt+P of the test has
// left the focus, and with "Set Password..." enabled by that same key. A change to the tab order
// or to the keys sent before the cancel moves them off the Cancel button.
const CancelCase kCancels[] = {
    {"Esc", [](Script& s) { s.key(VK_ESCAPE); }},
    {"Cancel button", [](Script& s) { s.key(VK_TAB).key(VK_TAB).key(VK_TAB).key(VK_TAB).key(VK_TAB).key(VK_SPACE); }},
    {"Alt+F4", [](Script& s) { s.chord({VK_MENU}, VK_F4); }},
    {"system menu Close", [](Script& s) { s.chord({VK_MENU}, VK_SPACE).key('C'); }},
    {"system menu by the keys", [](Script& s) { s.chord({VK_MENU}, VK_SPACE).key(VK_DOWN).key(VK_RETURN); }},
};
using ConfigureCancel = Rows<ConfigureTest, CancelCase>;

TEST_P(ConfigureCancel, InEveryFormWritesNothing)
{
    const CancelCase& c = GetParam();
    settings("NumberOfBalls=20");
    const std::string before = file_text(ini());
    Script s(host());
    // Changes two settings first, the ball count from 20 to 9 and protection to on. Cancelling an
    // untouched dialog could not show the difference between discarding the changes and writing
    // them.
    s.alt('N').type("9").alt('P');
    c.cancel(s);
    const uint64_t stop = s.now() + 1000;
    EXPECT_EQ(run("/c", stop), 1) << c.name;
    // Without this a key that failed to close the dialog could go unnoticed, as the run also ends
    // when the clock reaches stop. An end before stop means the cancel itself did it.
    EXPECT_LT(ended_at, stop) << c.name << ": the dialog closed by itself";
    EXPECT_EQ(file_text(ini()), before) << c.name;
    EXPECT_EQ(platform_live_windows(), 0) << c.name;
}
INSTANTIATE_TEST_SUITE_P(, ConfigureCancel, testing::ValuesIn(kCancels), row_name);

struct CheckBoxCase {
    const char* name;
    const char* keys;  // P: Alt+P, space: the space bar on the focused box
    bool on;
    const char* stored;  // PWProtected in the file, or null for none
};
const CheckBoxCase kCheckBox[] = {
    {"Alt P", "P", true, nullptr},
    {"Alt P twice", "PP", false, nullptr},
    {"Alt P then space", "P ", false, nullptr},
    {"Alt P then space twice", "P  ", true, nullptr},
    // Any value but 0 is on, and one click turns it off.
    {"stored 2 then Alt P", "P", false, "2"},
    {"stored 2 then Alt P twice", "PP", true, "2"},
    {"stored 2 alone", "", true, "2"},
    {"stored 65535 then Alt P", "P", false, "65535"},
};
using ConfigureCheckBox = Rows<ConfigureTest, CheckBoxCase>;

TEST_P(ConfigureCheckBox, SwitchesProtectionAndTheSetPasswordButton)
{
    const CheckBoxCase& c = GetParam();
    // With a password stored: protection on without one is another test's.
    const std::string password = "[ScreenSaver]\nPassword=" + converted("pw");
    // The text given to settings lands in the saver's section, so the "[ScreenSaver]" header
    // inside it opens a second section, and the password is kept there and not among the saver's
    // own keys.
    settings(c.stored ? std::string("PWProtected=") + c.stored + "\n" + password : password);
    Script s(host());
    // One key press per character. Alt+P has to come before the first space, because it is what
    // brings the focus from the interval field to the box; a space sent earlier would go to the
    // edit field.
    for (const char* k = c.keys; *k; ++k) *k == 'P' ? s.alt('P') : s.key(VK_SPACE);
    s.then([&] {
        HWND d = GetActiveWindow();
        EXPECT_EQ(IsDlgButtonChecked(d, ID_PASSWORDPROTECTED) != 0, c.on) << c.keys;
        EXPECT_EQ(enabled(d, ID_SETPASSWORD), c.on) << c.keys;
        // The program's own flag has to follow the box while the dialog is still open, not just
        // once OK has stored it.
        EXPECT_EQ(bPassword != 0, c.on) << c.keys;
    });
    s.key(VK_RETURN);
    EXPECT_EQ(run_configure(s), 1);
    const std::vector<std::string> lines = saver_lines();
    // OK writes 1 for on whatever was there: "stored 2 alone" ends as PWProtected=1. The line is
    // counted, not looked up by position, because a key already in the file keeps its place there;
    // a count of 1 also rules out a duplicate.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.on ? "PWProtected=1" : "PWProtected=0"), 1) << c.keys;
}
INSTANTIATE_TEST_SUITE_P(, ConfigureCheckBox, testing::ValuesIn(kCheckBox), row_name);

// Protection is never stored on while no password is: OK with the box
// ticked and none stored asks for one first, and without one the box is
// cleared and a box says why; clearing the password takes protection off.
// A file that says on without a password (made by hand) stays as it is
// until the settings store something. Steps: P is Alt+P, "set" a press of
// "Set Password...", ok Return, esc Esc, tab Tab, anything else typed. The
// trace holds each window the user meets after the settings as they opened,
// and each change of the box.
struct NeverOnCase {
    const char* name;
    const char* file;    // the saver's section
    bool with_password;  // and after it the password "pw" stored
    const char* steps;
    const char* trace;  // settings on/off, Change Password, needs (the box)
    const char* protection;
    const char* password;  // as typed; nullptr: no key
};
// Row one as an example: P ticks the box, ok brings Change Password instead of closing, esc gives
// it up and the box with the reason appears, ok dismisses that and shows the settings with the
// tick gone. The last ok stores 0 and closes, which adds nothing to the trace.
const NeverOnCase kNeverOn[] = {
    {"ticked then Esc for the password", "", false, "P ok esc ok ok",
     "settings on > Change Password > needs > settings off", "0", nullptr},
    {"ticked then OK with no password", "", false, "P ok ok ok ok",
     "settings on > Change Password > needs > settings off", "0", nullptr},
    {"ticked then a password", "", false, "P ok abc tab abc ok", "settings on > Change Password", "1", "abc"},
    {"ticked then Set Password given up and OK given up", "", false, "P set esc ok esc ok ok",
     "settings on > Change Password > settings on > Change Password > needs > settings off", "0", nullptr},
    {"ticked and given up twice", "", false, "P ok esc ok P ok esc ok ok",
     "settings on > Change Password > needs > settings off > settings on > Change Password > needs > settings off", "0",
     nullptr},
    {"stored on with a password then OK", "PWProtected=1", true, "ok", "", "1", "pw"},
    {"stored on then the password cleared", "PWProtected=1", true, "set pw tab tab ok esc",
     "Change Password > settings off", "0", ""},
    {"stored on then the password cleared and ticked again", "PWProtected=1", true, "set pw tab tab ok P ok esc ok ok",
     "Change Password > settings off > settings on > Change Password > needs > settings off", "0", ""},
    {"stored on without a password then Esc", "PWProtected=1", false, "esc", "", "1", nullptr},
    {"stored on without a password then OK and a password", "PWProtected=1", false, "ok x tab x ok", "Change Password",
     "1", "x"},
};
using ConfigureProtection = Rows<ConfigureTest, NeverOnCase>;

TEST_P(ConfigureProtection, IsNeverStoredOnWithoutAPassword)
{
    const NeverOnCase& c = GetParam();
    const std::string file =
        std::string(c.file) + (c.with_password ? "\n[ScreenSaver]\nPassword=" + converted("pw") : "");
    settings(file);
    Script s(host());
    // Starts as the state the file gives, so the settings as they first open do not enter the
    // trace. That is why the row with the single step "ok" expects an empty one.
    std::string trace, last = "settings " + std::string(file.find("PWProtected=1") != std::string::npos ? "on" : "off");
    auto look = [&] {
        HWND a = GetActiveWindow();
        // The caption tells the windows apart. The settings are recorded with the state of their
        // box, and a message box by how its text begins; one with any other text goes into the
        // trace in full, so that a mismatch shows what it said.
        std::string now = text_of(a);
        if (now == "Molvane Screensaver")
            now = IsDlgButtonChecked(a, ID_PASSWORDPROTECTED) ? "settings on" : "settings off";
        else if (now == "Molvane")
            now = box_text().rfind("Password protection needs a password, so it has not been turned on.", 0) == 0
                      ? "needs"
                      : box_text();
        // Adds an entry when the view has changed, so steps that stay in one window leave a single
        // mark: typing "abc", tab and "abc" again is still one "Change Password".
        if (now != last) trace += (trace.empty() ? "" : " > ") + now;
        last = now;
    };
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
        if (step == "P")
            s.alt('P');
        else if (step == "set")
            s.then([] {
                HWND button = GetDlgItem(GetActiveWindow(), ID_SETPASSWORD);
                // Posted so that the step returns at once; a sent command would not return before
                // its handler did. The button must be enabled, as a user could not press it
                // otherwise, and if it is not, the step does nothing and the trace lacks its
                // entry.
                if (button && IsWindowEnabled(button)) PostMessage(GetActiveWindow(), WM_COMMAND, ID_SETPASSWORD, 0);
            });
        else if (step == "ok")
            s.key(VK_RETURN);
        else if (step == "esc")
            s.key(VK_ESCAPE);
        else if (step == "tab")
            s.key(VK_TAB);
        else
            s.type(step);
        s.then(look);
    }
    const uint64_t stop = s.now() + 1000;
    EXPECT_EQ(run("/c", stop), 1) << c.steps;
    EXPECT_LT(ended_at, stop) << c.steps << ": the settings are still open";
    EXPECT_EQ(trace, c.trace) << c.steps;
    const std::vector<std::string> lines = saver_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("PWProtected=") + c.protection), 1) << c.steps;
    const std::string f = file_text(ini());
    // The line feed in front keeps a longer key that merely ends in "Password=" from matching. The
    // searched text has 10 characters, so the value starts at at + 10, and the search for its end
    // starts at at + 1 to pass that first line feed. With at = 0 and a value of two characters,
    // the end is at 12 and the length is 12 - 0 - 10 = 2.
    const size_t at = f.find("\nPassword=");
    EXPECT_EQ(at == std::string::npos ? "<none>" : f.substr(at + 10, f.find('\n', at + 1) - at - 10),
              c.password ? converted(c.password) : "<none>")
        << c.steps;
}
INSTANTIATE_TEST_SUITE_P(, ConfigureProtection, testing::ValuesIn(kNeverOn), row_name);

TEST_F(ConfigureTest, AltSReachesTheIntervalFieldThenSetPasswordWhenItIsEnabled)
{
    Script s(host());
    std::vector<int> focus;
    auto look = [&] { focus.push_back(focus_id()); };
    // Protection off: the letter belongs to the interval field alone.
    s.alt('N').alt('S').then(look);
    // On: the two share it, and each press moves on without pressing.
    s.alt('P').alt('S').then(look).alt('S').then(look).alt('S').then(look);
    bool still_one_dialog = false;
    // With no other window active the settings dialog has no owner, so a parent of 0 means it is
    // still the one in front. Had Alt+S pressed the button instead of just focusing it, Change
    // Password would be there.
    s.then([&] { still_one_dialog = GetParent(GetActiveWindow()) == 0; });
    s.key(VK_ESCAPE);
    EXPECT_EQ(run_configure(s), 1);
    EXPECT_EQ(focus, (std::vector<int>{ID_SETUPTIMER, ID_SETUPTIMER, ID_SETPASSWORD, ID_SETUPTIMER}));
    EXPECT_TRUE(still_one_dialog);
}

TEST_F(ConfigureTest, AfterTheChangePasswordDialogTheFocusIsOnOk)
{
    settings("PWProtected=1");
    Script s(host());
    std::string inner;
    int focus_after = 0;
    // The dialog opens with the focus on the interval field and protection on, so one Alt+S moves
    // on to "Set Password...", and Return presses the button that has the focus. The first Esc
    // then closes the inner dialog, the second the settings.
    s.alt('S').key(VK_RETURN).then([&] { inner = text_of(GetActiveWindow()); });
    s.key(VK_ESCAPE).then([&] { focus_after = focus_id(); });
    s.key(VK_ESCAPE);
    EXPECT_EQ(run_configure(s), 1);
    EXPECT_EQ(inner, "Change Password");
    EXPECT_EQ(focus_after, IDOK);
}

struct PlaceCase {
    const char* name;
    std::function<void(Script&)> go;
};
// The Tabs of the last row are counted from the interval field, which has the focus when the
// dialog opens.
const PlaceCase kPlaces[] = {
    {"interval field", [](Script&) {}},
    {"check box", [](Script& s) { s.alt('P'); }},
    {"OK button", [](Script& s) { s.key(VK_TAB).key(VK_TAB).key(VK_TAB); }},
};
using ConfigureF1 = Rows<ConfigureTest, PlaceCase>;

TEST_P(ConfigureF1, AnywhereShowsTheHelpBoxAndTheDialogStaysOpen)
{
    const PlaceCase& c = GetParam();
    Script s(host());
    c.go(s);
    HWND dialog = 0;
    std::string caption, text;
    bool back = false;
    s.then([&] { dialog = GetActiveWindow(); });
    s.key(VK_F1).then([&] {
        caption = text_of(GetActiveWindow());
        text = box_text();
    });
    // Compares the handle, as a caption could not tell this dialog from a second one opened in its
    // place. It must be enabled as well, because a message box disables its owner while it is up.
    s.key(VK_RETURN).then([&] { back = GetActiveWindow() == dialog && IsWindowEnabled(dialog); });
    s.key(VK_ESCAPE);
    EXPECT_EQ(run_configure(s), 1) << c.name;
    EXPECT_EQ(caption, "Molvane") << c.name;
    EXPECT_EQ(text, "Insert your call to WinHelp() here.") << c.name;
    EXPECT_TRUE(back) << c.name;
}
INSTANTIATE_TEST_SUITE_P(, ConfigureF1, testing::ValuesIn(kPlaces), row_name);

TEST_F(ConfigureTest, AFailedWriteKeepsTheDialogOpenAndSaysWhyOnce)
{
    // A read-only control.ini is not rewritten; once it may be, OK works.
    settings("NumberOfBalls=20");
    const std::string before = file_text(ini());
    // Comes after settings, which has to write the file first. The permission is given back inside
    // the script, while the dialog is still open, so that the second OK is tried from the very
    // dialog whose first one failed.
    std::filesystem::permissions(ini(), std::filesystem::perms(0444));
    Script s(host());
    std::string caption, text, after_box;
    bool open_after = false;
    s.alt('N').type("7").key(VK_RETURN).then([&] {
        caption = text_of(GetActiveWindow());
        text = box_text();
    });
    s.key(VK_RETURN).then([&] {
        open_after = text_of(GetActiveWindow()) == "Molvane Screensaver";
        // Read before the permissions change and before the next Return, so it shows the file as
        // the failed attempt left it.
        after_box = file_text(ini());
        std::filesystem::permissions(ini(), std::filesystem::perms(0600));
    });
    s.key(VK_RETURN);
    testing::internal::CaptureStderr();
    const uint64_t stop = s.now() + 1000;
    EXPECT_EQ(run("/c", stop), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(ended_at, stop);
    EXPECT_EQ(caption, "Molvane");
    EXPECT_EQ(text, "The settings could not be saved.\n\n" + ini() + ": the file is read-only");
    EXPECT_TRUE(open_after);
    EXPECT_EQ(after_box, before);
    EXPECT_EQ(err, "molvane: cannot write " + ini() + ": the file is read-only\n");
    // NumberOfBalls comes first because the file already had that key and its line is changed in
    // place. The three missing keys are added after it in the usual order.
    EXPECT_EQ(saver_lines(),
              (std::vector<std::string>{"NumberOfBalls=7", "TimerInteval=10", "BallSpeed=201", "PWProtected=0"}));
}

LRESULT CALLBACK Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

struct OwnerCase {
    const char* name;
    const char* cmdline;
    bool owned;
};
const OwnerCase kOwners[] = {
    {"slash c", "/c", true}, {"dash capital C", "-C", true}, {"c alone", "c", true},
    {"none", "", false},     {"slash cx", "/cx", false},
};
using ConfigureOwner = Rows<ConfigureTest, OwnerCase>;

TEST_P(ConfigureOwner, SlashCIsOwnedByTheActiveWindowOtherArgumentsByNone)
{
    const OwnerCase& c = GetParam();
    // Called here for its effect: the class and the window below are made before the script, which
    // would otherwise be the first to ask for the host.
    host();
    WNDCLASS wc{};
    wc.lpfnWndProc = Plain;
    wc.hInstance = instance_;
    wc.lpszClassName = "Desktop";
    RegisterClass(&wc);
    // Visible and top-level, so it is the active window when the program starts, and that is the
    // window "/c" has to take as the owner of its dialog.
    HWND desk = CreateWindow("Desktop", "Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                             instance_, nullptr);
    // Starts as a value that is neither desk nor 0. Half of the rows expect 0, and starting from 0
    // would let them pass even if the step never ran.
    HWND owner = (HWND)-1;
    bool disabled = false;
    Script s(host());
    s.then([&] {
        owner = GetParent(GetActiveWindow());
        disabled = !IsWindowEnabled(desk);
    });
    s.key(VK_ESCAPE);
    EXPECT_EQ(run(c.cmdline, s.now() + 1000), 1) << c.cmdline;
    EXPECT_EQ(owner, c.owned ? desk : 0) << c.cmdline;
    EXPECT_EQ(disabled, c.owned) << c.cmdline;
    // A modal dialog disables its owner while it is open and has to enable it again on closing, or
    // the window that opened the settings would take no more input.
    EXPECT_TRUE(IsWindowEnabled(desk)) << c.cmdline;
    EXPECT_EQ(hMainWindow, 0);
    DestroyWindow(desk);
}
INSTANTIATE_TEST_SUITE_P(, ConfigureOwner, testing::ValuesIn(kOwners), row_name);

}  // namespace
