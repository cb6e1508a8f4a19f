// Every control id that a dialog procedure names is a control of its
// template, of the kind the procedure relies on. The procedures are read
// from their sources, so a new id in the code without its control fails here.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "program/molvane_module.h"
#include "program/resource.h"
#include "tests/temp_dir.h"

namespace {

// Each kind stands for a window class together with a style test, which is_kind spells out. Edit
// and PasswordEdit differ in the ES_PASSWORD bit alone, so a password field that lost this style
// would fail as a plain edit.
enum class Kind { Edit, PasswordEdit, AutoCheckBox, PushButton, Label, Icon };

struct Known {
    int value;
    Kind kind;
};

// What each id stands for where the code uses it.
const std::map<std::string, Known> kIds = {
    {"IDOK", {IDOK, Kind::PushButton}},
    {"IDCANCEL", {IDCANCEL, Kind::PushButton}},
    {"ID_SETUPTIMER", {ID_SETUPTIMER, Kind::Edit}},
    {"ID_NRBALLS", {ID_NRBALLS, Kind::Edit}},
    {"ID_BALLSPEED", {ID_BALLSPEED, Kind::Edit}},
    {"ID_PASSWORDPROTECTED", {ID_PASSWORDPROTECTED, Kind::AutoCheckBox}},
    {"ID_SETPASSWORD", {ID_SETPASSWORD, Kind::PushButton}},
    {"ID_PROMPTPASSWORD", {ID_PROMPTPASSWORD, Kind::PasswordEdit}},
    {"ID_PROMPTICON", {ID_PROMPTICON, Kind::Icon}},
    {"ID_OLDLABEL", {ID_OLDLABEL, Kind::Label}},
    {"ID_NEWLABEL", {ID_NEWLABEL, Kind::Label}},
    {"ID_RETYPELABEL", {ID_RETYPELABEL, Kind::Label}},
    {"ID_OLDPASSWORD", {ID_OLDPASSWORD, Kind::PasswordEdit}},
    {"ID_NEWPASSWORD", {ID_NEWPASSWORD, Kind::PasswordEdit}},
    {"ID_RETYPEPASSWORD", {ID_RETYPEPASSWORD, Kind::PasswordEdit}},
    {"ID_PWHELP", {ID_PWHELP, Kind::PushButton}},
};

bool is_kind(const ModuleDialogItem& it, Kind k)
{
    const std::string cls = it.class_name;
    // The low four bits of a button or static style hold its type, so the mask drops flags such as
    // WS_VISIBLE and WS_TABSTOP: 0x50010003 gives 3. That number is both BS_AUTOCHECKBOX and
    // SS_ICON, which is why the class name is compared too.
    const DWORD type = it.style & 0x0F;
    switch (k) {
    // ES_PASSWORD is 0x20, outside the four masked bits, so it is tested on the whole style.
    case Kind::Edit: return cls == "EDIT" && !(it.style & ES_PASSWORD);
    case Kind::PasswordEdit: return cls == "EDIT" && (it.style & ES_PASSWORD);
    case Kind::AutoCheckBox: return cls == "BUTTON" && type == BS_AUTOCHECKBOX;
    case Kind::PushButton: return cls == "BUTTON" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    case Kind::Label: return cls == "STATIC" && type == SS_LEFT;
    case Kind::Icon: return cls == "STATIC" && type == SS_ICON;
    }
    return false;
}

// The body of a function defined at the left margin of a source file.
std::string body_of(const std::string& file, const std::string& function)
{
    const std::string text = file_text(std::string(MOLVANE_SOURCE_DIR) + "/" + file);
    std::smatch m;
    // The match needs a line that starts with a letter and has the name followed by "(HWND", then
    // the opening brace at the end of that line or alone on the next. Indented calls and
    // prototypes therefore do not match. The \b keeps ChangePassword from matching inside
    // DlgChangePassword.
    if (!std::regex_search(text, m, std::regex("\n[A-Za-z][^\n]*\\b" + function + "\\(HWND[^\n]*\n?\\{\n"))) return "";
    size_t start = (size_t)m.position(0) + (size_t)m.length(0);
    // The first closing brace alone at the left margin ends the body, as inner braces are
    // indented. Without one, the rest of the file is taken.
    size_t end = text.find("\n}\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

const ModuleDialog* dialog(WORD id)
{
    // Templates that carry a string name are passed over. The loop runs by reference because the
    // address of the element itself is returned.
    for (const ModuleDialog& d : molvane_module.dialogs)
        if (!d.name && d.id == id) return &d;
    return nullptr;
}

}  // namespace

TEST(DialogIds, EveryIdAProcedureUsesIsAControlOfItsTemplate)
{
    // A template may have two rows, one for its dialog procedure and one for the function named
    // beside it; both must keep to the same controls.
    struct Procedure {
        const char* file;
        const char* function;
        WORD dialog;
    } procedures[] = {
        {"program/gasmain.cpp", "ScreenSaverConfigureDialog", DLG_SCRNSAVECONFIGURE},
        {"program/password.cpp", "DlgGetPassword", DLG_GETPASSWORD},
        {"program/password.cpp", "CheckPassword", DLG_GETPASSWORD},
        {"program/password.cpp", "DlgInvalidPassword", DLG_INVALIDPASSWORD},
        {"program/password.cpp", "DlgChangePassword", DLG_CHANGEPASSWORD},
        {"program/password.cpp", "ChangePassword", DLG_CHANGEPASSWORD},
    };
    std::set<WORD> checked;
    for (const Procedure& p : procedures) {
        const std::string body = body_of(p.file, p.function);
        ASSERT_FALSE(body.empty()) << p.function << " not found in " << p.file;
        const ModuleDialog* d = dialog(p.dialog);
        ASSERT_NE(d, nullptr) << "no template " << p.dialog;
        // Only capitals may follow ID_ for a name to be picked up, since a digit or a second
        // underscore leaves no word boundary after the letters.
        const std::regex id("\\b(ID_[A-Z]+|IDOK|IDCANCEL)\\b");
        std::set<std::string> names;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), id); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1]);
        EXPECT_FALSE(names.empty()) << p.function;
        for (const std::string& name : names) {
            auto known = kIds.find(name);
            // This has to stop the test, as known is dereferenced below.
            ASSERT_NE(known, kIds.end()) << p.function << " uses " << name << ", which this test does not know";
            int found = 0;
            // Both ids are cut to 16 bits, so a sign-extended id equals its unsigned form.
            for (const ModuleDialogItem& item : d->items)
                if ((WORD)item.id == (WORD)known->second.value) {
                    ++found;
                    EXPECT_TRUE(is_kind(item, known->second.kind))
                        << p.function << ": " << name << " is a " << item.class_name << " of style " << std::hex
                        << item.style;
                }
            // Zero means the control is missing; two would leave GetDlgItem able to reach only the
            // first.
            EXPECT_EQ(found, 1) << p.function << ": " << name << " in dialog " << p.dialog;
        }
        checked.insert(p.dialog);
    }
    // The six rows name four distinct templates, so a fifth one in the module fails here until it
    // gets a row.
    EXPECT_EQ(checked.size(), molvane_module.dialogs.size()) << "a template that no procedure is checked against";
}
