// Windows only: a program started by a test, with one variable of its
// environment set, to be waited for or ended at any moment (TerminateProcess,
// as a crash or the task manager would end it). In a file of its own, as
// <windows.h> cannot share a unit with the platform's headers.
#pragma once

#include <string>

// UTF-8 and the system's wide strings, both ways.
std::wstring win32_wide(const std::string& utf8);
std::string win32_utf8(const wchar_t* wide);

class Win32Process {
public:
    // program: a path as the system takes it, or "" for this test executable;
    // arguments follow its quoted name.
    Win32Process(const std::string& program, const std::string& arguments, const std::string& variable = "",
                 const std::string& value = "");
    ~Win32Process();  // ends it when it still runs
    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    bool started() const { return process_ != nullptr; }
    unsigned long id() const { return id_; }
    // Whether it ended within ms, its exit code then in *code; between looks
    // serve(0) runs, when given (a test's own windows want their messages).
    bool ended_within(unsigned ms, int* code = nullptr, void (*serve)(unsigned) = nullptr);
    void kill();

private:
    void* process_ = nullptr;
    unsigned long id_ = 0;
};
