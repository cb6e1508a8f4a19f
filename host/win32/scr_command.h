// What the desktop's command line asks of molvane.scr. Windows starts a
// screen saver as "/s" (the saver), "/c" or "/c:HWND" (its settings, owned
// by that window), "/p HWND" or "/p:HWND" (the preview inside that window of
// the desktop's dialog), "/a HWND" (the change-password dialog), or with
// nothing (the settings); the letter in any case, after "/" or "-". The
// front end takes the window and the kind of run from it and hands the
// program only what its own command line knows ("/s", "/c"); anything else
// goes to the program as it came, which then opens its settings unowned.
// Plain logic, with a test of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ScrCommand {
    enum Mode { Saver, Settings, Preview, ChangePassword } mode = Settings;
    // Settings: the owner ("/c:HWND"); Preview: the parent; ChangePassword:
    // the owner; 0 for none.
    uint64_t window = 0;
    // Settings from "/c" without a window: owned by the window active at the start.
    bool owner_is_active = false;
    std::string program_text;  // what WinMain receives
};

ScrCommand scr_command(std::string_view command_line);
