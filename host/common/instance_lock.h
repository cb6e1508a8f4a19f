// One lock for every running instance of the program, in either mode: a start
// that cannot take it knows another instance runs.
#pragma once

#include <string>

class InstanceLock {
public:
    enum class Result { Acquired, Taken, Failed };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Takes the lock on the file "molvane.lock" in folder, creating both when
    // missing (the folder 0700, the file 0600). Failed leaves *error set.
    Result acquire(const std::string& folder, std::string* error);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The folder for the lock: $XDG_RUNTIME_DIR, which belongs to the user alone,
// or else the Windows directory; never a shared folder such as /tmp, where
// anyone could take a predictable name first.
std::string instance_lock_folder(const std::string& windows_directory);

// Creates path and its missing parents with mode 0700; true when it exists.
bool make_private_folder(const std::string& path);
