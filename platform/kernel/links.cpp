// KERNEL: where a chain of symbolic links ends, and whether the file there
// may be replaced (see host.h).
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.h"

int platform_follow_links(const std::string& path, std::string* target)
{
    const int kMaxLinks = 40;
    std::string at = path;
    for (int links = 0;; ++links) {
        *target = at;
        struct stat st;
        if (lstat(at.c_str(), &st) < 0) return errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (links == kMaxLinks) return ELOOP;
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
