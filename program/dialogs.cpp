// The dialog templates, in dialog units, their controls in tab order.

#include "program/dialogs.h"

#include "program/resource.h"

namespace {

// Describes four dialogs as constant tables: each control list is tied by the final array to a
// dialog ID, frame, caption and font. Shared style sets keep controls of one kind alike. The order
// within a list matters, because it sets both the tab order and which field a label's shortcut
// reaches.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kNumber = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT;
// ES_PASSWORD masks only what is displayed; reading the control still gives the typed text.
constexpr DWORD kSecret = kChild | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_LEFT;
// WS_GROUP starts a new group at each label, which bounds movement by the arrow keys.
constexpr DWORD kLabel = kChild | WS_GROUP | SS_LEFT;

// A label cannot take the focus, so its Alt shortcut passes to the next control that can; keep
// each label directly before its edit field. Tab order follows this list, not the screen: the
// interval field comes first although its y of 37 is below the other two, at 7 and 22.
const ModuleDialogItem configure[] = {
    {"STATIC", "&Screen update interval:", 10, kChild | SS_LEFT, 2, 39, 80, 8},
    {"EDIT", "", ID_SETUPTIMER, kNumber, 82, 37, 17, 12},
    {"STATIC", "ms", 0, kChild | SS_LEFT, 102, 39, 12, 10},
    {"STATIC", "&Number of balls:", 50, kChild | SS_LEFT, 2, 9, 58, 10},
    {"EDIT", "", ID_NRBALLS, kNumber, 82, 7, 17, 12},
    {"STATIC", "&Ballspeed:", 201, kChild | SS_LEFT, 2, 24, 57, 11},
    {"EDIT", "", ID_BALLSPEED, kNumber, 82, 22, 17, 12},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 116, 6, 67, 16},
    {"BUTTON", "Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 116, 25, 67, 16},
    {"BUTTON", "Password Options", -1, kChild | BS_GROUPBOX, 5, 53, 179, 30},
    {"BUTTON", "&Set Password...", ID_SETPASSWORD, kChild | BS_PUSHBUTTON | WS_TABSTOP, 104, 63, 66, 16},
    {"BUTTON", "&Password Protected", ID_PASSWORDPROTECTED, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 14, 66, 78, 10},
};

const ModuleDialogItem prompt[] = {
    {"STATIC",
     "The screen saver you are using is password protected.  You must type in the screen saver password to turn off "
     "the screen saver.",
     -1, kLabel, 31, 3, 140, 40},
    {"STATIC", "Password:", 103, kLabel, 31, 45, 40, 14},
    {"EDIT", "", ID_PROMPTPASSWORD, kSecret, 71, 45, 80, 14},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 31, 66, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 111, 66, 40, 14},
    {"STATIC", nullptr, ID_PROMPTICON, kChild | SS_ICON, 3, 3, 32, 32},
};

// The icon's zero width and height do no harm, since an SS_ICON control takes its size from the
// icon.
const ModuleDialogItem invalid[] = {
    {"STATIC", nullptr, ID_PROMPTICON, kChild | SS_ICON, 3, 3, 0, 0},
    {"STATIC", "Incorrect password;\n\nCheck your screen saver password and try again.", -1, kLabel, 40, 3, 130, 40},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 50, 40, 14},
};

// The labels have IDs of their own, unlike plain text marked -1, so code can address each one
// separately from its field.
const ModuleDialogItem change[] = {
    {"STATIC", "&Old Password:", ID_OLDLABEL, kLabel, 4, 3, 80, 14},
    {"EDIT", "", ID_OLDPASSWORD, kSecret, 84, 3, 80, 14},
    {"STATIC", "&New Password:", ID_NEWLABEL, kLabel, 4, 21, 80, 14},
    {"EDIT", "", ID_NEWPASSWORD, kSecret, 84, 21, 80, 14},
    {"STATIC", "&Retype New Password:", ID_RETYPELABEL, kLabel, 4, 39, 80, 14},
    {"EDIT", "", ID_RETYPEPASSWORD, kSecret, 84, 39, 80, 14},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 59, 40, 14},
    {"BUTTON", "&Help", ID_PWHELP, kChild | WS_TABSTOP | BS_PUSHBUTTON, 64, 59, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 124, 59, 40, 14},
};

}  // namespace

// Dialog units scale with the font, so changing a face or the 8 point size also resizes the dialog
// and moves its controls. DS_SETFONT in the shared style is what makes a template's font count.
const ModuleDialog molvane_dialogs[4] = {
    {DLG_CHANGEPASSWORD, nullptr, kDialog, 8, 16, 174, 79, "Change Password", 8, "MS Sans Serif", change},
    {DLG_GETPASSWORD, nullptr, kDialog, 250, 175, 170, 96, "<name of screensaver>", 8, "MS Sans Serif", prompt},
    {DLG_INVALIDPASSWORD, nullptr, kDialog, 8, 16, 174, 79, "<name of screen saver>", 8, "MS Sans Serif", invalid},
    {DLG_SCRNSAVECONFIGURE, nullptr, kDialog | WS_VISIBLE, 34, 32, 191, 111, "Molvane Screensaver", 8, "Helv",
     configure},
};
