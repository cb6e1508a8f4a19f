// The one-instance lock on Windows: one saver for each session, held as a
// named mutex in the session's own namespace ("Local\"), which the system
// lets go when the process ends, however it ends. No folder is needed for
// it; the other functions keep their POSIX meaning.
#include "host/common/instance_lock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <string>

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::held() const { return mutex_ != nullptr; }

void InstanceLock::release()
{
    if (mutex_) {
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
}

InstanceLock::Result InstanceLock::acquire(const std::string&, const std::string& display_key, std::string* error)
{
    release();
    std::string name = "Local\\Molvane-";
    for (char c : display_key) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
    if (!m) {
        DWORD err = GetLastError();
        // A same-named object of another kind, or one the user may not open,
        // was put there by someone else: no lock to take, but no other saver
        // either, as far as can be told.
        *error = "cannot make the mutex " + name + " (error " + std::to_string(err) + ")";
        return Result::Failed;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m);
        return Result::Taken;
    }
    mutex_ = m;
    return Result::Acquired;
}

std::string instance_lock_display(const std::string& driver) { return driver; }

// The mutex needs no folder; a name that stands for the session's namespace.
std::string instance_lock_folder(std::string*) { return "Local"; }

bool is_private_folder(const std::string& path, std::string* why)
{
    DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        *why = path + " does not exist";
    else if (attrs & FILE_ATTRIBUTE_REPARSE_POINT)
        *why = path + " is a link";
    else if (!(attrs & FILE_ATTRIBUTE_DIRECTORY))
        *why = path + " is not a folder";
    else
        return true;  // its access rights are the profile's, the user's own
    return false;
}

bool make_private_folder(const std::string& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':' &&
        !make_private_folder(path.substr(0, slash)))
        return false;
    if (CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    errno = EACCES;
    return false;
}
