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

// The folder for the locks, the same for every saver of the user whatever
// its Windows directory, and one that no other user can put a file in:
// $XDG_RUNTIME_DIR when it is a folder (not a link) of the user's own that no
// one else may enter, which is never made; else "molvane-UID" in $TMPDIR (an
// absolute one) or /tmp, made 0700 when missing and checked the same way.
// Empty, with the reason in *error, when that one is not the user's alone
// (another user made it first).
std::string instance_lock_folder(std::string* error);

// Whether path is a folder, not a link, owned by the effective user, with no
// access for anyone else; false with the reason otherwise.
bool is_private_folder(const std::string& path, std::string* why);

// What names the display that a saver of the front end ("x11", "wayland"...)
// covers: for X the server, host and number from
// $DISPLAY without the screen, since the saver covers every screen of it
// (":0", ":0.1" and "unix:0" are one); for Wayland the socket in
// $WAYLAND_DISPLAY ("wayland-0" when unset); else the driver alone.
std::string instance_lock_display(const std::string& driver);

// Creates path and its missing parents with mode 0700; true when it exists.
bool make_private_folder(const std::string& path);
