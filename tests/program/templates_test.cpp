// The dialog templates and the string table, control by control and text by
// text, against what the dialogs are meant to show: a mistyped label, a moved
// control or a lost style fails here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program/molvane_module.h"
#include "program/resource.h"
#include "tests/rows.h"

namespace {

// One expected control. Position and size are in dialog units, which scale with the dialog's font,
// not in pixels.
struct Control {
    // Signed, so that the -1 of labels that are never addressed by id compares as written. An id
    // is unique to its dialog at most: 108 is a check box in 2003 and an icon in 2001.
    int16_t id;
    const char* kind;  // the window class
    const char* text;  // "" for none
    int16_t x, y, cx, cy;
    DWORD style;  // WS_CHILD included
};

struct Template {
    WORD id;
    DWORD style;
    int16_t x, y, cx, cy;
    const char* caption;
    WORD points;
    const char* face;
    std::vector<Control> controls;  // in template (tab) order
};

constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;
// WS_VISIBLE is left out because only dialog 2003 has it in its template. DS_SETFONT goes with the
// point size and face that each template names.
constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// The order of controls is part of what is checked. An "&" in a label sends the focus to the next
// control that can take it, so "&Number of balls:" has to stand right before edit 102. SS_LEFT,
// ES_LEFT and BS_PUSHBUTTON are 0, so rows with and without them compare alike.
const Template kTemplates[] = {
    {2003,
     kFramed | WS_VISIBLE,
     34,
     32,
     191,
     111,
     "Molvane Screensaver",
     8,
     "Helv",
     {
         {10, "STATIC", "&Screen update interval:", 2, 39, 80, 8, kChildVisible | SS_LEFT},
         {200, "EDIT", "", 82, 37, 17, 12, kChildVisible | WS_BORDER | WS_TABSTOP | ES_LEFT},
         {0, "STATIC", "ms", 102, 39, 12, 10, kChildVisible | SS_LEFT},
         {50, "STATIC", "&Number of balls:", 2, 9, 58, 10, kChildVisible | SS_LEFT},
         {102, "EDIT", "", 82, 7, 17, 12, kChildVisible | WS_BORDER | WS_TABSTOP | ES_LEFT},
         {201, "STATIC", "&Ballspeed:", 2, 24, 57, 11, kChildVisible | SS_LEFT},
         {103, "EDIT", "", 82, 22, 17, 12, kChildVisible | WS_BORDER | WS_TABSTOP | ES_LEFT},
         {1, "BUTTON", "OK", 116, 6, 67, 16, kChildVisible | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
         {2, "BUTTON", "Cancel", 116, 25, 67, 16, kChildVisible | BS_PUSHBUTTON | WS_TABSTOP},
         {-1, "BUTTON", "Password Options", 5, 53, 179, 30, kChildVisible | BS_GROUPBOX},
         {109, "BUTTON", "&Set Password...", 104, 63, 66, 16, kChildVisible | BS_PUSHBUTTON | WS_TABSTOP},
         {108, "BUTTON", "&Password Protected", 14, 66, 78, 10, kChildVisible | BS_AUTOCHECKBOX | WS_TABSTOP},
     }},
    {2001,
     kFramed,
     250,
     175,
     170,
     96,
     "<name of screensaver>",
     8,
     "MS Sans Serif",
     {
         {-1, "STATIC",
          "The screen saver you are using is password protected.  You must type in the screen saver password to "
          "turn off the screen saver.",
          31, 3, 140, 40, kChildVisible | WS_GROUP | SS_LEFT},
         {103, "STATIC", "Password:", 31, 45, 40, 14, kChildVisible | WS_GROUP | SS_LEFT},
         {107, "EDIT", "", 71, 45, 80, 14, kChildVisible | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_LEFT},
         {1, "BUTTON", "OK", 31, 66, 40, 14, kChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
         {2, "BUTTON", "Cancel", 111, 66, 40, 14, kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
         {108, "STATIC", "", 3, 3, 32, 32, kChildVisible | SS_ICON},
     }},
    {2002,
     kFramed,
     8,
     16,
     174,
     79,
     "<name of screen saver>",
     8,
     "MS Sans Serif",
     {
         {108, "STATIC", "", 3, 3, 0, 0, kChildVisible | SS_ICON},
         {-1, "STATIC", "Incorrect password;\n\nCheck your screen saver password and try again.", 40, 3, 130, 40,
          kChildVisible | WS_GROUP | SS_LEFT},
         {1, "BUTTON", "OK", 70, 50, 40, 14, kChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
     }},
    {2000,
     kFramed,
     8,
     16,
     174,
     79,
     "Change Password",
     8,
     "MS Sans Serif",
     {
         {100, "STATIC", "&Old Password:", 4, 3, 80, 14, kChildVisible | WS_GROUP | SS_LEFT},
         {104, "EDIT", "", 84, 3, 80, 14, kChildVisible | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_LEFT},
         {101, "STATIC", "&New Password:", 4, 21, 80, 14, kChildVisible | WS_GROUP | SS_LEFT},
         {105, "EDIT", "", 84, 21, 80, 14, kChildVisible | WS_BORDER | WS_TABSTOP | ES_PASSWORD},
         {102, "STATIC", "&Retype New Password:", 4, 39, 80, 14, kChildVisible | WS_GROUP | SS_LEFT},
         {106, "EDIT", "", 84, 39, 80, 14, kChildVisible | WS_BORDER | WS_TABSTOP | ES_PASSWORD},
         {1, "BUTTON", "OK", 4, 59, 40, 14, kChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
         {109, "BUTTON", "&Help", 64, 59, 40, 14, kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
         {2, "BUTTON", "Cancel", 124, 59, 40, 14, kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
     }},
};

// A null text in the module counts as an empty one. Building a std::string from a null pointer is
// undefined, so texts that may be null go through here.
std::string text(const char* s) { return s ? s : ""; }

}  // namespace

// The row tests look for the dialogs they know and would not notice one more. With the count equal
// and all four distinct ids found, the module has no extra dialog and no duplicate.
TEST(Templates, TheModuleHasADialogForEveryTable) { ASSERT_EQ(molvane_module.dialogs.size(), std::size(kTemplates)); }

namespace {
// Rows needs a fixture to build on, and these tests read the module's tables directly, so it sets
// up no platform.
struct NoFixture : testing::Test {};
using DialogTemplate = Rows<NoFixture, Template>;
}  // namespace

TEST_P(DialogTemplate, IsItsTableControlByControl)
{
    const Template& want = GetParam();
    const ModuleDialog* got = nullptr;
    // A dialog with a name is skipped, since it is known by that and not by its id.
    for (const ModuleDialog& d : molvane_module.dialogs)
        if (!d.name && d.id == want.id) got = &d;
    // Fatal, because everything below reads through the pointer.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->style, want.style);
    // Compared as one list, so that a failure prints both rectangles whole.
    EXPECT_EQ(std::vector<int>({got->x, got->y, got->cx, got->cy}),
              std::vector<int>({want.x, want.y, want.cx, want.cy}));
    EXPECT_EQ(text(got->caption), want.caption);
    EXPECT_EQ(got->points, want.points);
    EXPECT_EQ(text(got->face), want.face);
    // Fatal as well: the loop runs to the expected count and would read past the end of a shorter
    // list.
    ASSERT_EQ(got->items.size(), want.controls.size());
    for (size_t i = 0; i < want.controls.size(); ++i) {
        const Control& c = want.controls[i];
        const ModuleDialogItem& item = got->items[i];
        // Counts from 1 and goes with every failure in this pass. The position is needed because
        // the id alone may be -1.
        SCOPED_TRACE("control " + std::to_string(i + 1) + ", id " + std::to_string(c.id));
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(text(item.class_name), c.kind);
        EXPECT_EQ(text(item.text), c.text);
        EXPECT_EQ(std::vector<int>({item.x, item.y, item.cx, item.cy}), std::vector<int>({c.x, c.y, c.cx, c.cy}));
        // The platform makes every control a child whether or not the template says so.
        EXPECT_EQ(item.style | WS_CHILD, c.style) << std::hex << item.style;
    }
}
// Named by id, as Template has no name field: the first row is Dialog2003.
INSTANTIATE_TEST_SUITE_P(, DialogTemplate, testing::ValuesIn(kTemplates),
                         [](const auto& info) { return "Dialog" + std::to_string(info.param.id); });

TEST(Templates, TheStringTableHoldsTheTenTexts)
{
    // Not all of these are shown to the user. 1000 to 1003 and 1007 are the file, section and key
    // names under which settings are kept, so changing one would cut the program off from what is
    // already stored.
    const std::map<UINT, std::string> want = {
        {1000, "PWProtected"},
        {1001, "control.ini"},
        {1002, "ScreenSaver"},
        {1003, "Password"},
        {1004, "The values for New Password and Retype New Password do not match.\n\nTry again."},
        {1005, "Change Password"},
        {1006, "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again."},
        {1007, "ScreenSaver.Molvane"},
        {1008, "Not enough memory to start Help.\n\nQuit one or more applications to increase available memory, and "
               "then try again."},
        {1009, "control.hlp"},
    };
    // Keyed by id, so the order of the module's table does not matter.
    std::map<UINT, std::string> got;
    // emplace refuses an id it already holds. Unchecked, the second text would be dropped without
    // a trace and the comparison below could still pass.
    for (const ModuleString& s : molvane_module.strings) EXPECT_TRUE(got.emplace(s.id, text(s.text)).second) << s.id;
    // Comparing whole maps catches a missing, an added and a changed text alike.
    EXPECT_EQ(got, want);
}
