// How soon a saver shows its first frame, and what it costs to be running:
// starts the command on $DISPLAY (a server with a black root), and reports
// the milliseconds from before the exec until the first pixel that is not
// black (a ball) shows in the top-left quarter of the screen, the shared libraries
// the process maps, its resident memory a while later, and whether a
// dbus-daemon appeared meanwhile. Used by bench/startup.sh.
//
//   first_frame SETTLE_SECONDS COMMAND [ARGUMENT...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

int dbus_daemons()
{
    int n = 0;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            std::ifstream comm(std::string("/proc/") + e->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "dbus-daemon") n++;
        }
        closedir(d);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame SETTLE_SECONDS COMMAND [ARGUMENT...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const int dbus_before = dbus_daemons();
    const double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double first = -1;
    while (first < 0 && now_ms() - start < 10000) {
        XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(DisplayWidth(d, DefaultScreen(d)) / 2),
                                unsigned(DisplayHeight(d, DefaultScreen(d)) / 2), AllPlanes, ZPixmap);
        for (int y = 0; img && y < img->height && first < 0; y++)
            for (int x = 0; x < img->width; x++)
                if ((XGetPixel(img, x, y) & 0xFFFFFF) != 0) {
                    first = now_ms() - start;
                    break;
                }
        if (img) XDestroyImage(img);
        if (first < 0) usleep(500);
    }
    sleep(unsigned(std::atoi(argv[1])));
    std::set<std::string> libraries;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    long rss = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
    const int dbus_after = dbus_daemons();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%.1f %zu %ld %d\n", first, libraries.size(), rss, dbus_after - dbus_before);
    return 0;
}
