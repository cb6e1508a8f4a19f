// Scripted keyboard work on the program's dialogs: steps 10 ms apart on the
// virtual clock, each one run after the program has dealt with the last.
#pragma once

#include <cctype>
#include <functional>
#include <string>

#include "host/headless/headless.h"
#include "platform/win16.h"
#include "tests/temp_dir.h"

class Script {
public:
    explicit Script(HeadlessHost& host, uint64_t start = 100) : host_(host), t_(start) {}

    uint64_t now() const { return t_; }

    Script& key(WORD vk)
    {
        host_.key_at(t_, vk);
        return next();
    }
    // A key with modifiers held: VK_MENU, VK_CONTROL, VK_SHIFT.
    Script& chord(std::initializer_list<WORD> held, WORD vk)
    {
        for (WORD m : held) host_.key_down_at(t_, m);
        host_.key_at(t_, vk);
        for (WORD m : held) host_.key_up_at(t_, m);
        return next();
    }
    Script& alt(char letter) { return chord({VK_MENU}, (WORD)std::toupper((unsigned char)letter)); }
    // Letters, digits and blanks as typed on the keyboard.
    Script& type(const std::string& text)
    {
        for (char c : text) {
            if (std::isupper((unsigned char)c)) host_.key_down_at(t_, VK_SHIFT);
            host_.key_at(t_, c == ' ' ? VK_SPACE : (WORD)std::toupper((unsigned char)c));
            if (std::isupper((unsigned char)c)) host_.key_up_at(t_, VK_SHIFT);
            next();
        }
        return *this;
    }
    Script& then(std::function<void()> f)
    {
        host_.at(t_, std::move(f));
        return next();
    }
    Script& wait(uint64_t ms)
    {
        t_ += ms;
        return *this;
    }

private:
    Script& next()
    {
        t_ += 10;
        return *this;
    }
    HeadlessHost& host_;
    uint64_t t_;
};

// What the tests read of a dialog.
inline std::string text_of(HWND h)
{
    char buf[512];
    GetWindowText(h, buf, sizeof buf);
    return buf;
}
inline std::string item_text(HWND dlg, int id) { return text_of(GetDlgItem(dlg, id)); }
inline int focus_id() { return GetDlgCtrlID(GetFocus()); }
inline bool enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }
inline int default_id(HWND dlg) { return LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)); }

// The text of a message box, the active window, from its label.
inline std::string box_text()
{
    for (HWND c = GetWindow(GetActiveWindow(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string t = text_of(c);
        if (t.size() > 8) return t;
    }
    return "";
}
