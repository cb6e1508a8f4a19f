/*
 * Gives the tests plain C++ access to the Windows desktop: processes and their windows, the
 * pointer, pixels on the screen, the registry and a program's resources. Window handles pass
 * through the interface as uint64_t and text as std::string, and are turned into HWND and wide
 * strings here. Searching for a window polls through pump_for, which also dispatches this thread's
 * messages, so a TestWindow keeps answering while another process works with it.
 */
#include "tests/win32/scr_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <cstring>

namespace {

HWND hwnd_of(uint64_t w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w)); }

std::wstring wide(const std::string& s) { return win32_wide(s); }

// Travels through EnumWindows as its LPARAM: process goes in, and found stays null unless a window
// matches.
struct Search {
    DWORD process;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match. EnumWindows then returns FALSE too, so
// the caller goes by found and not by that result.
BOOL CALLBACK find_visible(HWND w, LPARAM lp)
{
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t name[64];
    if (pid == s->process && IsWindowVisible(w) && GetClassNameW(w, name, 64) && !wcscmp(name, L"MolvaneScreen")) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

ScrProcess::ScrProcess(const std::string& arguments, const std::string& windows_directory)
    : process_(system_path(MOLVANE_SCR), arguments, "MOLVANE_WINDIR", windows_directory)
{
}

bool ScrProcess::ended_within(unsigned ms, int* code) { return process_.ended_within(ms, code, pump_for); }

// Searches at least once, even with ms at 0, then about every 20 ms; 0 means that the time ran
// out.
uint64_t ScrProcess::window_within(unsigned ms) const
{
    const ULONGLONG end = GetTickCount64() + ms;
    do {
        Search s{process_.id(), nullptr};
        EnumWindows(find_visible, reinterpret_cast<LPARAM>(&s));
        if (s.found) return reinterpret_cast<uintptr_t>(s.found);
        pump_for(20);
    } while (GetTickCount64() < end);
    return 0;
}

ScrRect window_rect(uint64_t window)
{
    RECT r{};
    GetWindowRect(hwnd_of(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

bool window_topmost(uint64_t window) { return (GetWindowLongW(hwnd_of(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

bool window_exists(uint64_t window) { return IsWindow(hwnd_of(window)) != 0; }

// Null for class and title matches any direct child, and the search starts at the top of the
// z-order. The result is 0 when there is none.
uint64_t first_child(uint64_t window)
{
    return reinterpret_cast<uintptr_t>(FindWindowExW(hwnd_of(window), nullptr, nullptr, nullptr));
}

// Posted and not sent, so this returns before the window has closed; a caller that needs the end
// must wait for it.
void close_window(uint64_t window) { PostMessageW(hwnd_of(window), WM_CLOSE, 0, 0); }

// The origin is negative when a monitor lies left of or above the primary one, so the far edges
// are origin plus size: x = -1280 and a width of 3200 give right = 1920.
ScrRect virtual_screen()
{
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

ScrRect work_area()
{
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return {r.left, r.top, r.right, r.bottom};
}

void move_pointer(int x, int y) { SetCursorPos(x, y); }

// Pixels come row by row from the top as 0x00RRGGBB, so (x, y) within r is at y * width + x.
std::vector<uint32_t> screen_pixels(const ScrRect& r)
{
    std::vector<uint32_t> px((size_t)r.width() * (size_t)r.height());
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = r.width();
    // A negative height makes the bitmap top-down; a positive one would put the bottom row first.
    bi.bmiHeader.biHeight = -r.height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, r.width(), r.height(), screen, r.left, r.top, SRCCOPY);
    // GDI may batch its drawing, so the blit must be flushed before the bits are read directly.
    GdiFlush();
    const uint32_t* src = static_cast<const uint32_t*>(bits);
    // The fourth byte carries no colour. Clearing it makes black exactly 0 and lets pixels be
    // compared as whole numbers.
    for (size_t i = 0; i < px.size(); ++i) px[i] = src[i] & 0xFFFFFF;
    // A bitmap must be out of its DC before it is deleted, and its bits go with it, hence the copy
    // in px.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return px;
}

TestWindow::TestWindow(int client_width, int client_height)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    wc.lpszClassName = L"MolvaneTestPreview";
    // A second TestWindow finds the class already registered; this call then fails, and the window
    // is made from the existing class.
    RegisterClassW(&wc);
    RECT r{0, 0, client_width, client_height};
    // The size asked for is that of the client area, so the frame and caption are added around it.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND w = CreateWindowW(L"MolvaneTestPreview", L"Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    hwnd_ = reinterpret_cast<uintptr_t>(w);
}

TestWindow::~TestWindow() { destroy(); }

// Clearing the handle lets the destructor run after an explicit destroy without destroying twice.
void TestWindow::destroy()
{
    if (hwnd_) DestroyWindow(hwnd_of(hwnd_));
    hwnd_ = 0;
}

ScrRect TestWindow::client() const
{
    RECT r{};
    GetClientRect(hwnd_of(hwnd_), &r);
    return {r.left, r.top, r.right, r.bottom};
}

// With ms at 0 this empties the queue once and returns.
void pump_for(unsigned ms)
{
    const ULONGLONG end = GetTickCount64() + ms;
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        // Sleeps for at most 10 ms but wakes early for new messages, so the loop neither spins nor
        // leaves them waiting.
        if (ms) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount64() < end);
}

// Wine maps the Unix root to drive Z:, so "/tmp/a.scr" becomes "Z:\tmp\a.scr". A path without a
// leading slash is returned unchanged.
std::string system_path(const std::string& path)
{
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// Gives -1 when the program has not ended within a minute, which a caller can't tell from an exit
// code of -1.
int run_to_end(const std::string& program, const std::string& arguments)
{
    Win32Process p(system_path(program), arguments);
    int code = -1;
    return p.ended_within(60000, &code) ? code : -1;
}

namespace {

std::string known_folder(REFKNOWNFOLDERID id)
{
    wchar_t* folder = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder))) out = win32_utf8(folder);
    // The buffer has to be freed whether or not the call succeeded; null is accepted.
    CoTaskMemFree(folder);
    return out;
}

}  // namespace

std::string local_app_data() { return known_folder(FOLDERID_LocalAppData); }
std::string program_files() { return known_folder(FOLDERID_ProgramFiles); }

// A missing value, one that isn't REG_SZ and one too long for the buffer all report not found,
// with an empty string. RegGetValueW ends the string with a null itself, so buf can be read as it
// is.
std::string registry_string(bool current_user, const std::string& key, const std::string& name, bool* found)
{
    wchar_t buf[1024];
    DWORD size = sizeof buf;
    *found = RegGetValueW(current_user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, wide(key).c_str(), wide(name).c_str(),
                          RRF_RT_REG_SZ, nullptr, buf, &size) == ERROR_SUCCESS;
    return *found ? win32_utf8(buf) : std::string();
}

bool path_exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void set_registry_string(const std::string& key, const std::string& name, const std::string& value)
{
    const std::wstring v = wide(value);
    // The size is in bytes and counts the terminator: "0" takes 4.
    RegSetKeyValueW(HKEY_CURRENT_USER, wide(key).c_str(), wide(name).c_str(), REG_SZ, v.c_str(),
                    DWORD((v.size() + 1) * sizeof(wchar_t)));
}

namespace {

// Version strings are filed under language and code page, so the first translation listed builds
// the path: 0x0409 and 0x04b0 give \StringFileInfo\040904b0\FileVersion. Both pointers point into
// data.
std::string version_string(const std::vector<char>& data, const wchar_t* name)
{
    struct Translation {
        WORD language, codepage;
    }* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", (void**)&translation, &size) || !size) return {};
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codepage, name);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(data.data(), path, (void**)&value, &size) || !size) return {};
    std::wstring w(value);
    // Narrows each character by itself, which keeps ASCII text only.
    return std::string(w.begin(), w.end());
}

}  // namespace

ScrResources program_resources(const std::string& program)
{
    ScrResources out;
    const std::wstring file = wide(system_path(program));
    // Mapped as data, so none of the program's code runs.
    HMODULE m = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!m) return out;
    out.loaded = true;
    wchar_t text[64];
    int n = LoadStringW(m, 1, text, 64);
    out.string1 = std::string(text, text + n);
    out.icon100 = FindResourceW(m, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(14)) != nullptr;  // RT_GROUP_ICON
    if (HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {             // RT_MANIFEST
        HGLOBAL g = LoadResource(m, r);
        // Copied here because the resource memory is gone after FreeLibrary.
        out.manifest.assign(static_cast<const char*>(LockResource(g)), SizeofResource(m, r));
    }
    FreeLibrary(m);
    // Read from the file by name, apart from the module above. A size of 0 means no version
    // resource, and both strings stay empty.
    DWORD handle = 0, size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    std::vector<char> data(size);
    if (size && GetFileVersionInfoW(file.c_str(), 0, size, data.data())) {
        out.file_version = version_string(data, L"FileVersion");
        out.product_name = version_string(data, L"ProductName");
    }
    return out;
}

void resize_client(uint64_t window, int client_width, int client_height)
{
    RECT r{0, 0, client_width, client_height};
    // The frame is worked out for the style TestWindow creates, without a menu; another style
    // would get a different client size.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(hwnd_of(window), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}
