// One lock for the full-screen saver of each display: a start that cannot
// take it knows another saver covers that display already.
#pragma once

#include <string>

class InstanceLock {
public:
    enum class Result { Acquired, Taken, Failed };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Takes the lock of the display named by display_key (see
    // instance_lock_display) on a file of its own in folder, creating both
    // when missing (the folder 0700, the file 0600). Failed leaves *error set.
    Result acquire(const std::string& folder, const std::string& display_key, std::string* error);
    void release();
    bool held() const;

private:
#ifdef _WIN32
    void* mutex_ = nullptr;  // a named mutex of the session (instance_lock_win32.cpp)
#else
    int fd_ = -1;
#endif
};

// The folder for the lock: $XDG_RUNTIME_DIR, which belongs to the user alone,
// or else the Windows directory; never a shared folder such as /tmp, where
// anyone could take a predictable name first.
std::string instance_lock_folder(const std::string& windows_directory);

// What names the display that a saver of the front end ("x11", "wayland"...)
// covers: for X the server, host and number from
// $DISPLAY without the screen, since the saver covers every screen of it
// (":0", ":0.1" and "unix:0" are one); for Wayland the socket in
// $WAYLAND_DISPLAY ("wayland-0" when unset); else the driver alone.
std::string instance_lock_display(const std::string& driver);

// Creates path and its missing parents with mode 0700; true when it exists.
bool make_private_folder(const std::string& path);
