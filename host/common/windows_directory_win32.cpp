// Where control.ini lives on Windows: the user's roaming application data,
// %APPDATA%\Molvane, in UTF-8 as the platform's file work takes its paths.
#include "host/common/options.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>

#include <cstdlib>

namespace {

std::string utf8(const wchar_t* wide)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.resize((size_t)n - 1);
    return out;
}

}  // namespace

std::string resolve_windows_directory(const HostOptions& options)
{
    if (!options.windir.empty()) return options.windir;
    if (const wchar_t* env = _wgetenv(L"MOLVANE_WINDIR"); env && *env) return utf8(env);
    wchar_t* folder = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder))) out = utf8(folder);
    CoTaskMemFree(folder);
    if (out.empty()) {
        const wchar_t* appdata = _wgetenv(L"APPDATA");
        if (appdata) out = utf8(appdata);
    }
    return out.empty() ? out : out + "\\Molvane";
}
