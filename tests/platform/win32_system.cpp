#include "tests/platform/win32_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

ChildProcess::ChildProcess(const std::string& filter, const std::string& role)
{
    wchar_t exe[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return;
    std::wstring command = L"\"" + std::wstring(exe, n) + L"\" --gtest_filter=" + wide(filter);
    SetEnvironmentVariableW(L"MOLVANE_CHILD", wide(role).c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
    }
    SetEnvironmentVariableW(L"MOLVANE_CHILD", nullptr);
}

ChildProcess::~ChildProcess()
{
    if (!process_) return;
    kill();
    CloseHandle(process_);
}

int ChildProcess::wait()
{
    DWORD code = 0;
    if (!process_ || WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_, &code))
        return -1;
    return (int)code;
}

void ChildProcess::kill()
{
    if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 9);
        WaitForSingleObject(process_, INFINITE);
    }
}

void sleep_ms(unsigned ms) { Sleep(ms); }

size_t committed_bytes()
{
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<const char*>(info.BaseAddress) + info.RegionSize)
        if (info.State == MEM_COMMIT) total += info.RegionSize;
    return total;
}
