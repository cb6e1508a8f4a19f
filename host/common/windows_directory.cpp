// Where control.ini lives on a POSIX system.
#include "host/common/options.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string resolve_windows_directory(const HostOptions& options)
{
    if (!options.windir.empty()) return options.windir;
    const char* env = std::getenv("MOLVANE_WINDIR");
    if (env && *env) return env;
    // A relative XDG_CONFIG_HOME is to be ignored, as its convention says.
    env = std::getenv("XDG_CONFIG_HOME");
    if (env && env[0] == '/') return std::string(env) + "/molvane";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        struct passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) return {};
    return std::string(home) + "/.config/molvane";
}
