// KERNEL: where a chain of symbolic links ends, and whether the file there
// may be replaced (see host.h).
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.h"

namespace {

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the link at `at` (link its lstat) is one to follow, as the kernel
// decides for a path it resolves itself (fs.protected_symlinks): in a sticky
// folder that anyone may write to, only a link of our own or of the folder's
// owner, since anyone could have put one there. Root follows only links of
// its own: one that another user made (in a folder of theirs, too) could
// point root at any file of the system.
bool may_follow(const std::string& at, const struct stat& link)
{
    const uid_t me = geteuid();
    if (me == 0) return link.st_uid == 0;
    struct stat folder;
    if (stat(folder_of(at).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == me || link.st_uid == folder.st_uid;
}

}  // namespace

int platform_follow_links(const std::string& path, std::string* target)
{
    const int kMaxLinks = 40;
    std::string at = path;
    for (int links = 0;; ++links) {
        *target = at;
        struct stat st;
        if (lstat(at.c_str(), &st) < 0) return errno;
        // Root replaces no other user's file through a link: whoever owns
        // the file could write it without root.
        if (!S_ISLNK(st.st_mode)) return links > 0 && geteuid() == 0 && st.st_uid != 0 ? EACCES : 0;
        if (links == kMaxLinks) return ELOOP;
        if (!may_follow(at, st)) return EACCES;
        char to[PATH_MAX];
        ssize_t n = readlink(at.c_str(), to, sizeof to);
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        if ((size_t)n == sizeof to) return ENAMETOOLONG;
        std::string next(to, (size_t)n);
        size_t slash = at.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = at.substr(0, slash + 1) + next;
        at = next;
    }
}

bool platform_may_replace(const std::string& target, const struct stat& st)
{
    if (geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}
