// Where the headless host lays out the settings dialog on its screen
// (640x480), and the dialog's Cancel button there: what the tests of the
// settings on a real display find again on it.
#pragma once

#include <string>

#include "host/headless/headless.h"
#include "program/molvane_module.h"
#include "program/skeleton.h"

namespace e2e {

inline void lay_out_settings(const std::string& windir, RECT* dialog, RECT* cancel)
{
    HeadlessHost::Options o;
    o.windows_directory = windir;
    HeadlessHost host(o);
    HINSTANCE instance = platform_load_module(molvane_module);
    host.at(500, [&] {
        GetWindowRect(GetActiveWindow(), dialog);
        GetWindowRect(GetDlgItem(GetActiveWindow(), IDCANCEL), cancel);
        platform_end_program();
    });
    host.run_winmain(WinMain, instance, "/c");
}

}  // namespace e2e
