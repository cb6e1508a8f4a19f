// The settings' bounds and defaults as CMake variables, for the files made
// from them at build time (the manual page, xscreensaver's molvane.xml):
//
//   settings_values FILE
//
// writes FILE only when what it holds changed.
#include <cstdio>
#include <string>

#include "platform/host.h"
#include "program/molvane_program.h"
#include "tools/write_if_changed.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_values FILE\n");
        return 2;
    }
    const struct {
        const char* name;
        long value;
    } values[] = {
        {"MOLVANE_MAX_BALLS", kMaxBalls},
        {"MOLVANE_DEFAULT_BALLS", kDefaultBalls},
        {"MOLVANE_MAX_SPEED", kMaxSpeed},
        {"MOLVANE_DEFAULT_SPEED", kDefaultSpeed},
        {"MOLVANE_MIN_INTERVAL", long(kMinTimerInterval)},
        {"MOLVANE_MAX_INTERVAL", kMaxInterval},
        {"MOLVANE_DEFAULT_INTERVAL", kDefaultInterval},
    };
    std::string out = "# Made by tools/settings_values from the program's constants.\n";
    for (const auto& v : values) out += std::string("set(") + v.name + " " + std::to_string(v.value) + ")\n";

    return tools::write_if_changed(argv[1], out, "settings_values");
}
