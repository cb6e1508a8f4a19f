// USER: the help files on Windows, in the program's own folder, where the
// installer and the zip put control.hlp beside molvane.scr.
#include "platform/user/help_folder.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace plat {

std::string help_folder_beside_program()
{
    // The ANSI form: the help file is opened by a narrow path.
    char exe[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe) return {};
    std::string path(exe, n);
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return {};
    return path.substr(0, slash);
}

}  // namespace plat
