// USER: what the dialog manager's parts share: the data kept with its own
// windows, and the helpers the controls and dialogs call on one another.
// Nothing here is seen by the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/user/help_topic.h"
#include "platform/user/user_state.h"

namespace plat {

// ---- Windows of the dialog manager -------------------------------------------------
enum class CtlType { None, Button, Static, Edit };

// A text buffer that never leaves a copy behind: it does not move while it
// grows within its capacity, and every byte it let go of is overwritten.
class SecretText {
public:
    SecretText() { reserve(32); }
    ~SecretText() { wipe_all(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    int size() const { return len_; }
    const char* data() const { return buf_.get(); }
    void reserve(int cap);
    void assign(const char* s, int n);
    void insert(int at, const char* s, int n);
    void erase(int at, int n);

private:
    void wipe_all();
    std::unique_ptr<char[]> buf_;
    int cap_ = 0;
    int len_ = 0;
};

struct ControlData {
    CtlType type = CtlType::None;
    HFONT font = 0;
    // buttons
    int check = 0;
    bool pushed = false;    // drawn pressed in
    bool tracking = false;  // the mouse button went down on it
    bool space_down = false;
    // statics
    HICON icon = 0;
    bool size_to_icon = false;
    // edit fields
    SecretText text;
    int limit = 30000;
    int anchor = 0, caret = 0;  // the selection runs between them
    int scroll = 0;             // pixels of text scrolled out at the left
    bool mouse_select = false;
    bool modified = false;
    char mask = 0;  // ES_PASSWORD: the character shown for every one
};

struct DialogData {
    DLGPROC proc = nullptr;
    HFONT font = 0;
    int base_x = 6, base_y = 13;
    WORD defid = 0;
    bool has_defid = false;  // DM_SETDEFID was sent
    HWND focus_saved = 0;
    bool modal = false;
    bool ended = false;
    int result = 0;
    HWND owner = 0;
    bool owner_disabled = false;  // by this dialog, to be enabled at its end
    LRESULT msg_result = 0;
    LPARAM user = 0;  // what the platform's own dialogs keep with them
};

struct MenuItem {
    WORD id;
    const char* text;
    UINT flags;  // MF_GRAYED, MF_DISABLED
};

struct WinExt {
    std::unique_ptr<ControlData> control;
    std::unique_ptr<DialogData> dialog;
    std::vector<MenuItem> sysmenu;  // empty: the standard one, not yet asked for
    bool frame_active = false;      // as WM_NCACTIVATE last left the caption
};

// (window.cpp)
WinExt* ext_of(HWND h);      // nullptr for none
WinExt& ensure_ext(HWND h);  // h must be a window
ControlData* control_of(HWND h);
DialogData* dialog_of(HWND h);

// ---- Controls (controls.cpp, button.cpp, static.cpp, edit.cpp) -----------------------
void register_control_classes();
// A class of the platform's own, found from every instance.
void register_system_class(const char* name, WNDPROC proc, HBRUSH background, UINT style);
// Group boxes and labels: the pointer passes them to the controls below.
bool lets_pointer_through(HWND h);
// Internal message: a button clicks itself as if the user had.
constexpr UINT kBmClick = 0x00F5;
// The letter marked with "&" in a text, upper case; 0 when none.
BYTE mnemonic_of(const char* text);
// Draws text with its "&" marks as underlines (unless no_prefix) in the
// rectangle (logical), with DrawText's flags.
int draw_label(HDC hdc, const char* text, RECT* rc, UINT dt_flags);

// ---- Dialogs (dialog.cpp) ---------------------------------------------------------------
void register_dialog_class();
// A dialog's layout in pixels, however it was described.
struct BuiltItem {
    std::string cls;
    std::string text;
    WORD id;
    DWORD style;
    Rect rect;  // in the dialog's client area
};
struct BuiltDialog {
    DWORD style;
    Rect client;  // screen coordinates of the client area
    std::string caption;
    HFONT font;
    std::vector<BuiltItem> items;
};
int run_dialog(HINSTANCE hinst, const BuiltDialog& d, HWND owner, DLGPROC proc, LPARAM init);
// A control of a dialog took the focus: the default button's look follows.
void dialog_focus_changed(HWND dlg);
// The dialog of a control, 0 when its parent is none.
HWND dialog_of_control(HWND h);

// ---- System menu (sysmenu.cpp) ----------------------------------------------------------
void track_system_menu(HWND h, bool by_mouse);
void register_menu_classes();

// ---- Help (help.cpp) -------------------------------------------------------------------
void help_start();  // registers the help window's class

// ---- Start ----------------------------------------------------------------------------
void dialogs_start();  // registers the classes of the controls, dialogs and menus

}  // namespace plat
