// What the end-to-end tests of molvane.scr do through the system, in a file
// of their own, as <windows.h> cannot share a unit with the platform's
// headers: molvane.scr started and watched, its windows found, the pointer
// moved, the pixels on the screen read, and a window of the test's own for
// the preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/win32_process.h"

struct ScrRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

class ScrProcess {
public:
    // molvane.scr with those arguments, control.ini in windows_directory.
    ScrProcess(const std::string& arguments, const std::string& windows_directory);
    bool started() const { return process_.started(); }
    // Whether it ended within ms, serving the test's windows meanwhile; its
    // exit code then in *code.
    bool ended_within(unsigned ms, int* code = nullptr);
    // Its first visible top-level window within ms, or 0.
    uint64_t window_within(unsigned ms) const;

private:
    Win32Process process_;
};

// A window's place on the screen (its whole rectangle), and whether it
// stands above every window that is not top-most.
ScrRect window_rect(uint64_t window);
bool window_topmost(uint64_t window);
bool window_exists(uint64_t window);
// A window's first child window, or 0.
uint64_t first_child(uint64_t window);
void close_window(uint64_t window);  // WM_CLOSE

// The whole virtual screen; the primary monitor's work area.
ScrRect virtual_screen();
ScrRect work_area();
// Moves the pointer there, as the user would.
void move_pointer(int x, int y);
// The screen's pixels in r, 0x00RRGGBB, row after row.
std::vector<uint32_t> screen_pixels(const ScrRect& r);

// A plain top-level window of the test's own, with a client area of that
// size, as the desktop's preview gives one; its messages are served by
// pump() while the test waits.
class TestWindow {
public:
    TestWindow(int client_width, int client_height);
    ~TestWindow();
    uint64_t handle() const { return hwnd_; }
    void destroy();
    ScrRect client() const;

private:
    uint64_t hwnd_ = 0;
};

// Runs a program of the system's kind to its end; its exit code, -1 when it
// could not be started or did not end within a minute.
int run_to_end(const std::string& program, const std::string& arguments);
// The user's local application data (%LOCALAPPDATA%), and Program Files.
std::string local_app_data();
std::string program_files();
// A string value of the registry (of HKEY_CURRENT_USER, else of
// HKEY_LOCAL_MACHINE), or nullopt-like "" with *found false.
std::string registry_string(bool current_user, const std::string& key, const std::string& name, bool* found);
void set_registry_string(const std::string& key, const std::string& name, const std::string& value);  // HKCU
bool path_exists(const std::string& path);

// What a program file holds as resources, read without running it: string
// id (empty when missing), whether icon group id is there, the version
// information's FileVersion and ProductName, and the manifest's text.
struct ScrResources {
    bool loaded = false;
    std::string string1;
    bool icon100 = false;
    std::string file_version, product_name;
    std::string manifest;
};
ScrResources program_resources(const std::string& program);
void resize_client(uint64_t window, int client_width, int client_height);

// Serves the test's own windows for ms.
void pump_for(unsigned ms);
// A path of this machine as the system's programs take it (Z:\... under wine).
std::string system_path(const std::string& path);
