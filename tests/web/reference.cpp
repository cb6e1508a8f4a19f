// What the page's tests compare the page with: the program run natively on
// the headless host, as the molvane executable runs it.
//
//   reference frame W H SECONDS.MMM T FOLDER COMMAND OUT.ppm
//       the screen at T ms of a run of COMMAND ("/s", "/c") with control.ini
//       in FOLDER (none: the defaults) and the time of day pinned
//   reference typed FOLDER
//       the settings with 77 balls and a speed of 345 typed in and saved
//       (Alt+N 7 7, Alt+B 3 4 5, Enter), leaving control.ini in FOLDER
//   reference protect PASSWORD FOLDER
//       a control.ini in FOLDER with protection on and PASSWORD stored as the
//       change-password dialog stores it
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "host/common/program_run.h"
#include "program/password.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: reference frame W H SECONDS.MMM T FOLDER COMMAND OUT.ppm\n"
                         "       reference typed FOLDER\n"
                         "       reference protect PASSWORD FOLDER\n");
    return 2;
}

int frame(int width, int height, const char* clock, uint64_t t, const char* folder, const char* command,
          const char* out)
{
    HeadlessHost::Options o;
    o.width = width;
    o.height = height;
    o.windows_directory = folder;
    o.time_of_day_sec = uint32_t(std::strtoul(clock, nullptr, 10));
    const char* dot = std::strchr(clock, '.');
    o.time_of_day_ms = dot ? uint16_t(std::atoi((std::string(dot + 1) + "00").substr(0, 3).c_str())) : 0;
    HeadlessHost host(o);
    std::vector<uint32_t> shot;
    // After all the work up to T, as the page shows it with its clock stopped there.
    host.at(t + 1, [&] {
        shot = host.screenshot();
        platform_end_program();
    });
    program_run(false, command);
    std::ofstream f(out, std::ios::binary);
    f << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t p : shot) f << char(p >> 16) << char(p >> 8) << char(p);
    return f ? 0 : 1;
}

int typed(const char* folder)
{
    HeadlessHost::Options o;
    o.windows_directory = folder;
    HeadlessHost host(o);
    uint64_t t = 100;
    const auto alt = [&](WORD vk) {
        host.key_down_at(t, VK_MENU);
        host.key_at(t + 10, vk);
        host.key_up_at(t + 20, VK_MENU);
        t += 50;
    };
    const auto keys = [&](const char* s) {
        for (; *s; s++, t += 50) host.key_at(t, WORD(*s));
    };
    alt('N');
    keys("77");
    alt('B');
    keys("345");
    host.key_at(t, VK_RETURN);
    host.stop_at(t + 1000);
    return program_run(false, "/c") == 1 ? 0 : 1;
}

int protect(const char* password, const char* folder)
{
    std::string scrambled = password;
    ConvertString(scrambled.data());
    std::ofstream(std::string(folder) + "/control.ini", std::ios::binary)
        << "[ScreenSaver.Molvane]\nPWProtected=1\n[ScreenSaver]\nPassword=" << scrambled << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "frame" && argc == 9)
        return frame(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::strtoull(argv[5], nullptr, 10), argv[6],
                     argv[7], argv[8]);
    if (mode == "typed" && argc == 3) return typed(argv[2]);
    if (mode == "protect" && argc == 4) return protect(argv[2], argv[3]);
    return usage();
}
