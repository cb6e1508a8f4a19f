/*
 * Keeps one saver per display by holding an flock on a file named after the display. The caller
 * gets a folder from instance_lock_folder and a key from instance_lock_display, then passes both
 * to acquire. The lock lives as long as the open descriptor in fd_, so the object must last as
 * long as the saver. The file stays behind on release: its presence alone doesn't mean that a
 * saver runs.
 */
#include "host/common/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::held() const { return fd_ >= 0; }

void InstanceLock::release()
{
    if (fd_ >= 0) {
        close(fd_);  // closing the only descriptor drops the flock
        fd_ = -1;
    }
}

InstanceLock::Result InstanceLock::acquire(const std::string& folder, const std::string& display_key,
                                           std::string* error)
{
    // A second open of the same file would conflict with our own flock and report Taken, so the
    // old descriptor goes first.
    release();
    if (!make_private_folder(folder)) {
        *error = "cannot create " + folder + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // The key becomes part of a file name: nothing in it may climb out of
    // the folder or hide the name.
    std::string name = display_key;
    // For example, "x11-a/b:0" becomes "x11-a_b:0".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ':' && c != '-' && c != '_') c = '_';
    std::string path = folder + "/molvane-" + name + ".lock";
    // O_NOFOLLOW: a symbolic link planted under our name is refused, not followed.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int rc;
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved before close, which may overwrite errno.
        int e = errno;
        close(fd);
        if (e == EWOULDBLOCK) return Result::Taken;
        *error = "cannot lock " + path + ": " + std::strerror(e);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

std::string instance_lock_display(const std::string& driver)
{
    if (driver == "x11") {
        const char* env = std::getenv("DISPLAY");
        std::string display = env ? env : "";
        // The last colon splits host from number, as a host may hold colons itself. "unix:0.1"
        // gives host "unix", which is cleared, and number "0", hence "x11-:0".
        const size_t colon = display.rfind(':');
        if (colon == std::string::npos) return "x11-" + display;
        std::string host = display.substr(0, colon), number = display.substr(colon + 1);
        if (host == "unix") host.clear();  // the local socket, as an empty host is
        number = number.substr(0, number.find('.'));
        return "x11-" + host + ":" + number;
    }
    if (driver == "wayland") {
        const char* env = std::getenv("WAYLAND_DISPLAY");
        return "wayland-" + std::string(env && *env ? env : "wayland-0");
    }
    return driver;
}

bool is_private_folder(const std::string& path, std::string* why)
{
    // lstat looks at the link itself; stat would follow it and hide it from the check below. Any
    // group or other bit fails: mode 0750 leaves 050 under the mask.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        *why = path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode))
        *why = path + " is a link";
    else if (!S_ISDIR(st.st_mode))
        *why = path + " is not a folder";
    else if (st.st_uid != geteuid())
        *why = path + " belongs to another user";
    else if (st.st_mode & 077)
        *why = path + " is open to other users";
    else
        return true;
    return false;
}

std::string instance_lock_folder(std::string* error)
{
    std::string why;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && is_private_folder(runtime, &why)) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/molvane-" + std::to_string(geteuid());
    // Not made with its parents: the temporary folder is the system's.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot create " + folder + ": " + std::strerror(errno);
        return "";
    }
    // Needed after EEXIST too, when the name may be another user's folder or a link.
    if (!is_private_folder(folder, &why)) {
        *error = why;
        return "";
    }
    return folder;
}

// Works up to the first existing parent, then creates downwards. On failure errno holds the
// reason, which acquire prints.
bool make_private_folder(const std::string& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_private_folder(path.substr(0, slash))) return false;
    // EEXIST is success: another start may have made the folder since the stat.
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    return false;
}
