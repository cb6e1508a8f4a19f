// Every text of every dialog and message box fits its control: each line of
// a label inside the label, a button's text inside its bevel and focus mark,
// a check box's text beside its box; and none comes nearer the dialog's edge
// than the dialog keeps its controls from its left edge. A face that is wider
// than the dialogs were laid out for fails here, control by control.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/probe.h"
#include "program/molvane_module.h"
#include "program/resource.h"
#include "program/strings.h"

namespace {

// Where one control's text is drawn, against the room it has, both in the
// dialog's client pixels.
struct Fit {
    std::string what;  // dialog and control, for the message
    RECT text, room;
};

std::string text_of(HWND h)
{
    char buf[512];
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

std::string class_of(HWND h)
{
    char buf[32];
    GetClassName(h, buf, sizeof buf);
    return buf;
}

// Where a child lies in its dialog's client area.
RECT place_of(HWND dlg, HWND c)
{
    RECT r;
    GetWindowRect(c, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(dlg, &a);
    ScreenToClient(dlg, &b);
    return {a.x, a.y, b.x, b.y};
}

// The lines of text drawn in a box of this width with format fmt: the
// widest line and the height of them all.
SIZE measure(HWND c, const std::string& text, int width, UINT fmt)
{
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(c, WM_GETFONT, 0, 0));
    RECT r{0, 0, (int16_t)width, 0};
    DrawText(dc, text.c_str(), -1, &r, fmt | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    return {(int16_t)(r.right - r.left), (int16_t)(r.bottom - r.top)};
}

RECT rect(int l, int t, int r, int b) { return {(int16_t)l, (int16_t)t, (int16_t)r, (int16_t)b}; }

// Every text-bearing control of the dialog, measured as it paints itself.
std::vector<Fit> fits_of(HWND dlg, const std::string& name)
{
    std::vector<Fit> out;
    RECT client;
    GetClientRect(dlg, &client);
    // The dialog's own margin: how far its leftmost control stands in.
    int margin = client.right;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        margin = std::min<int>(margin, place_of(dlg, c).left);
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::string text = text_of(c), cls = class_of(c);
        const DWORD style = (DWORD)GetWindowLong(c, GWL_STYLE);
        if (text.empty() || cls == "EDIT") continue;
        const RECT at = place_of(dlg, c);
        const int w = at.right - at.left, h = at.bottom - at.top;
        // Text and room inside the control, as its painting lays them out.
        RECT t{}, room = rect(0, 0, w, h);
        if (cls == "STATIC") {
            const SIZE s =
                measure(c, text, w, DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
            t = rect(0, 0, s.cx, s.cy);
        } else {
            const SIZE s = measure(c, text, w, DT_SINGLELINE);
            const DWORD type = style & 0x0F;
            if (type == BS_GROUPBOX) {
                // After the frame's corner, in the gap cut for it.
                t = rect(8, 0, 8 + s.cx, s.cy);
                room = rect(8 - 2, 0, w - 2, h);
            } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
                // Centred inside the focus mark, 3 pixels in from the bevel
                // (and the default button's frame one more).
                const int inner = (type == BS_DEFPUSHBUTTON ? 1 : 0) + 3 + 1;
                t = rect((w - s.cx) / 2, (h - s.cy) / 2, (w - s.cx) / 2 + s.cx, (h - s.cy) / 2 + s.cy);
                room = rect(inner, inner - 1, w - inner, h - inner + 1);
            } else {
                // Beside the box, inside the focus mark drawn around it.
                t = rect(13 + 4, (h - s.cy) / 2, 13 + 4 + s.cx, (h - s.cy) / 2 + s.cy);
                room = rect(13 + 4, 0, w - 2, h);
            }
        }
        OffsetRect(&t, at.left, at.top);
        OffsetRect(&room, at.left, at.top);
        room.left = (int16_t)std::max<int>(room.left, margin);
        room.right = (int16_t)std::min<int>(room.right, client.right - margin);
        room.bottom = (int16_t)std::min<int>(room.bottom, client.bottom);
        out.push_back({name + " control " + std::to_string((int16_t)GetDlgCtrlID(c)) + " \"" + text + "\"", t, room});
    }
    return out;
}

void expect_fit(const std::vector<Fit>& fits)
{
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.what);
        EXPECT_TRUE(f.text.left >= f.room.left && f.text.right <= f.room.right)
            << f.what << ": drawn from " << f.text.left << " to " << f.text.right << ", room from " << f.room.left
            << " to " << f.room.right;
        EXPECT_TRUE(f.text.top >= f.room.top && f.text.bottom <= f.room.bottom)
            << f.what << ": drawn from " << f.text.top << " to " << f.text.bottom << ", room from " << f.room.top
            << " to " << f.room.bottom;
    }
}

class TextFit : public ::testing::Test {
protected:
    TextFit() : host_(options()) { instance_ = platform_load_module(molvane_module); }
    static HeadlessHost::Options options()
    {
        HeadlessHost::Options o;
        o.width = 640;
        o.height = 480;
        return o;
    }

    static BOOL CALLBACK Probe(HWND h, UINT msg, WPARAM, LPARAM)
    {
        if (msg != WM_INITDIALOG) return FALSE;
        current_->fits_ = fits_of(h, current_->name_);
        EndDialog(h, 0);
        return TRUE;
    }

    HeadlessHost host_;
    HINSTANCE instance_ = 0;
    std::string name_;
    std::vector<Fit> fits_;
    static inline TextFit* current_ = nullptr;
};

TEST_F(TextFit, EveryControlOfEveryDialog)
{
    current_ = this;
    // The controls with text in each template: all of them are measured.
    const struct {
        WORD id;
        size_t texts;
    } dialogs[] = {
        {DLG_CHANGEPASSWORD, 6},
        {DLG_GETPASSWORD, 4},
        {DLG_INVALIDPASSWORD, 2},
        {DLG_SCRNSAVECONFIGURE, 9},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(d.id));
        name_ = "dialog " + std::to_string(d.id);
        fits_.clear();
        host_.stop_at(host_.now() + 1000);
        DialogBox(instance_, MAKEINTRESOURCE(d.id), 0, &TextFit::Probe);
        EXPECT_EQ(fits_.size(), d.texts) << name_;
        expect_fit(fits_);
    }
    current_ = nullptr;
}

const char* program_string(UINT id)
{
    for (const StringEntry& s : molvane_strings)
        if (s.id == id) return s.text;
    return "";
}

TEST_F(TextFit, EveryMessageBox)
{
    const struct {
        std::string text;
        const char* caption;
        UINT style;
    } boxes[] = {
        {program_string(idsDifferentPW), "Change Password", MB_OK | MB_ICONHAND},
        {program_string(idsBadOldPW), "Change Password", MB_OK | MB_ICONHAND},
        {program_string(idsNoHelpMemory), "Molvane", MB_OK},
        {"Insert your call to WinHelp() here.", "Molvane", MB_OK},
        {"The new password could not be saved, so password protection cannot be turned on.\n\n"
         "Set the password again, or clear Password Protected.",
         "Molvane", MB_OK | MB_ICONHAND},
        {"Password protection needs a password, so it has not been turned on.\n\n"
         "Select Password Protected, set a password, and then try again.",
         "Molvane", MB_OK | MB_ICONEXCLAMATION},
        {"The settings could not be saved.\n\nThe folder /home/someone/.config/molvane cannot be written: "
         "Permission denied",
         "Molvane", MB_OK | MB_ICONHAND},
        {"x", "A caption far longer than the text of its box", MB_OKCANCEL},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.text);
        std::vector<Fit> fits;
        host_.at(host_.now() + 10, [&] { fits = fits_of(GetActiveWindow(), "box \"" + b.text + "\""); });
        host_.key_at(host_.now() + 20, VK_RETURN);
        host_.stop_at(host_.now() + 1000);
        MessageBox(0, b.text.c_str(), b.caption, b.style);
        EXPECT_GE(fits.size(), 2u) << b.text;
        expect_fit(fits);
    }
}

}  // namespace
