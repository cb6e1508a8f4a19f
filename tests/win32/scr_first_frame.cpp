// How long molvane.scr /s takes from its start to its first frame on the
// screen, under the system's windows (wine's, in bench/windows.sh): the time
// from CreateProcess to the saver's window, and to the first lit pixel of
// the gas read back from the screen. Prints one line a run, in milliseconds:
//
//   scr_first_frame.exe RUNS WINDOWS_DIRECTORY
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/win32/scr_system.h"

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string windir = argc > 2 ? argv[2] : ".";
    using clock = std::chrono::steady_clock;
    const ScrRect all = virtual_screen();
    for (int run = 0; run < runs; ++run) {
        move_pointer(all.left + 10, all.top + 10);
        pump_for(300);
        const auto start = clock::now();
        ScrProcess saver("/s", windir);
        const uint64_t w = saver.window_within(20000);
        const auto window = clock::now();
        bool lit = false;
        while (w && !lit && clock::now() - start < std::chrono::seconds(20)) {
            for (uint32_t p : screen_pixels(all))
                if (p) {
                    lit = true;
                    break;
                }
        }
        const auto frame = clock::now();
        auto ms = [&](clock::time_point t) {
            return (long)std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count();
        };
        std::printf("window %ld first_frame %ld\n", w ? ms(window) : -1L, lit ? ms(frame) : -1L);
        std::fflush(stdout);
        move_pointer(all.left + 200, all.top + 200);
        saver.ended_within(10000);
    }
    return 0;
}
