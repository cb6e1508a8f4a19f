// KERNEL: where a chain of symbolic links ends, and whether the file there
// may be replaced (see host.h).
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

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

// Pushes the names of path's parts onto todo, the first one last, for the
// walk to take from its back.
void push_parts(const std::string& path, std::vector<std::string>* todo)
{
    std::vector<std::string> parts;
    for (size_t i = 0; i < path.size();) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        if (end > i) parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    todo->insert(todo->end(), parts.rbegin(), parts.rend());
}

std::string joined(const std::string& at, const std::string& name)
{
    if (at.empty()) return name;
    return at == "/" ? "/" + name : at + "/" + name;
}

}  // namespace

int platform_follow_links(const std::string& path, std::string* target)
{
    const int kMaxLinks = 40;
    // The path is walked a part at a time, as the kernel resolves it, so
    // that a link on the way (a folder of the path) meets the same rule as
    // one at its end: with fs.protected_symlinks off the kernel would follow
    // a folder's link that another user planted in a sticky folder.
    std::vector<std::string> todo;
    push_parts(path, &todo);
    std::string at = !path.empty() && path[0] == '/' ? "/" : "";  // walked so far, no link in it
    int links = 0;
    bool at_the_end = false;  // a link was the path's last part
    // Where the walk stands with what is still to walk; the path as given
    // while only folders' links were followed, which the kernel follows
    // the same way when the path is opened.
    auto where = [&] {
        if (!at_the_end) return path;
        std::string rest = at;
        for (auto part = todo.rbegin(); part != todo.rend(); ++part) rest = joined(rest, *part);
        return rest.empty() ? std::string(".") : rest;
    };
    struct stat st {};
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        if (name == ".") continue;
        const std::string next = joined(at, name);
        if (lstat(next.c_str(), &st) < 0) {
            const int err = errno;
            at = next;
            *target = where();
            return err;
        }
        if (!S_ISLNK(st.st_mode)) {
            // No part of at is a link, so the folder over it is the one its
            // name gives (and over the root is the root).
            const size_t slash = at.rfind('/');
            const bool named = !at.empty() && at != "/" && at.compare(slash + 1, std::string::npos, "..") != 0;
            if (name == ".." && named)
                at = slash == std::string::npos ? "" : slash == 0 ? "/" : at.substr(0, slash);
            else if (name != ".." || at != "/")
                at = next;
            continue;
        }
        *target = next;
        if (links == kMaxLinks) return ELOOP;
        if (!may_follow(next, st)) return EACCES;
        char to[PATH_MAX];
        const ssize_t n = readlink(next.c_str(), to, sizeof to);
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        if ((size_t)n == sizeof to) return ENAMETOOLONG;
        ++links;
        at_the_end = at_the_end || todo.empty();
        if (to[0] == '/') at.assign(1, '/');
        push_parts(std::string(to, (size_t)n), &todo);
    }
    *target = where();
    // Root replaces no other user's file through a link: whoever owns the
    // file could write it without root.
    return at_the_end && geteuid() == 0 && st.st_uid != 0 ? EACCES : 0;
}

bool platform_may_replace(const std::string& target, const struct stat& st)
{
    if (geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}
