/*
 * Starts a child process, waits for it in short slices and ends it by force if need be, with UTF-8
 * converted to wide strings for the system calls. The process handle is held from construction to
 * destruction; a failed start leaves it null, which the other methods check first.
 */
#include "tests/win32_process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstring>

std::wstring win32_wide(const std::string& s)
{
    // With length -1 the count includes the terminating null. On failure it is 0, and the
    // one-element minimum below then yields an empty string.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w((size_t)std::max(n, 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(wcslen(w.c_str()));
    return w;
}

std::string win32_utf8(const wchar_t* w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string out((size_t)std::max(n, 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

Win32Process::Win32Process(const std::string& program, const std::string& arguments, const std::string& variable,
                           const std::string& value)
{
    std::wstring exe = win32_wide(program);
    if (exe.empty()) {
        wchar_t self[MAX_PATH * 2];
        DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
        if (n == 0 || n >= MAX_PATH * 2) return;
        exe.assign(self, n);
    }
    std::wstring command = L"\"" + exe + L"\" " + win32_wide(arguments);
    // Set in this process because the child inherits its environment, then deleted below whether
    // or not the start succeeded.
    if (!variable.empty()) SetEnvironmentVariableW(win32_wide(variable).c_str(), win32_wide(value).c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        id_ = pi.dwProcessId;
    }
    if (!variable.empty()) SetEnvironmentVariableW(win32_wide(variable).c_str(), nullptr);
}

Win32Process::~Win32Process()
{
    if (!process_) return;
    kill();
    CloseHandle(process_);
}

bool Win32Process::ended_within(unsigned ms, int* code, void (*serve)(unsigned))
{
    if (!process_) return false;
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        // Looking before checking the deadline means that even ms = 0 notices a process that has
        // already ended.
        if (WaitForSingleObject(process_, 10) == WAIT_OBJECT_0) {
            DWORD c = 0;
            GetExitCodeProcess(process_, &c);
            if (code) *code = (int)c;
            return true;
        }
        if (GetTickCount64() >= end) return false;
        if (serve) serve(0);
    }
}

void Win32Process::kill()
{
    // Termination is asynchronous, hence the second wait, of at most ten seconds.
    if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 9);
        WaitForSingleObject(process_, 10000);
    }
}
