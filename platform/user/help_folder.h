// USER: where the help files are installed beside the running program. Each
// system has its own form (help_folder.cpp, help_folder_win32.cpp).
#pragma once

#include <string>

namespace plat {

// The folder, or "" when the program's own path cannot be found.
std::string help_folder_beside_program();

}  // namespace plat
