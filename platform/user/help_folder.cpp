// USER: the help files of a POSIX install, in the share/molvane folder of the
// prefix the program runs from.
#include "platform/user/help_folder.h"

#include <unistd.h>

namespace plat {

std::string help_folder_beside_program()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::string path(exe, (size_t)n);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash) + "/../share/molvane";
}

}  // namespace plat
