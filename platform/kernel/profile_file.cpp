// KERNEL: the profile file on a POSIX system. A copy of the new text is
// written beside the file, synced, and renamed over it under a lock file; a
// killed write leaves no copy behind (the copy holds the scrambled password),
// or, where the copy must be named from the start, one that the next save or
// run removes.
#include "platform/kernel/profile_file.h"

#include "platform/host.h"
#include "platform/kernel/kernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <string_view>

namespace {

// Why the write under way failed.
std::string g_failure;

BOOL fail(const std::string&, const std::string& reason)
{
    g_failure = reason;
    return FALSE;
}

// A profile file is a few KiB. Anything past 4 MiB is not one, and a bound
// keeps a link to /dev/zero or a file that keeps growing from filling the
// memory; it is also far above any file a desktop would keep.
const size_t kMaxFile = 4u << 20;

// 0, or the errno of the failed read; EFBIG past kMaxFile.
int read_all(int fd, std::string& out)
{
    char chunk[16384];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (out.size() + (size_t)got > kMaxFile) return EFBIG;
        out.append(chunk, (size_t)got);
    }
}

// The profile file as found: its text, or why there is none to use.
struct Found {
    ProfileFileText::Kind kind = ProfileFileText::Missing;
    std::string target;  // the file itself, at the end of any links
    std::string data;
    struct stat st {};
    std::string why;  // for Unusable
};

// Reads the file at the end of path's links. Only a regular file of at most
// kMaxFile is a profile file: a FIFO would block every start, a device could
// be read for ever. Whatever else stands there is unusable: reads give the
// defaults and writes refuse, since replacing it would lose what it is.
Found load(const std::string& path)
{
    Found f;
    int err = platform_follow_links(path, &f.target);
    // Not there, or a folder on the way is not one: there is no file yet.
    if ((err == ENOENT || err == ENOTDIR) && f.target == path) return f;
    if (err == ENOENT) {
        f.kind = ProfileFileText::Unusable;
        f.why = "it is a link to " + f.target + ", which does not exist";
        return f;
    }
    f.kind = ProfileFileText::Unusable;
    if (err) {
        f.why = std::strerror(err);
        return f;
    }
    // O_NONBLOCK: a FIFO put there since platform_follow_links looked must not block
    // the open; O_NOFOLLOW: nor may a link put there.
    int fd = open(f.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        f.why = std::strerror(err);
        if (err == ENOENT && f.target == path) f.kind = ProfileFileText::Missing;
        return f;
    }
    if (fstat(fd, &f.st) < 0) {
        f.why = std::strerror(errno);
    } else if (!S_ISREG(f.st.st_mode)) {
        f.why = S_ISDIR(f.st.st_mode) ? "it is a folder" : "it is not a regular file";
    } else if ((size_t)f.st.st_size > kMaxFile) {
        f.why = "it is larger than 4 MiB";
    } else if ((err = read_all(fd, f.data))) {
        f.why = err == EFBIG ? "it is larger than 4 MiB" : std::strerror(err);
    } else {
        f.kind = ProfileFileText::Present;
    }
    close(fd);
    if (f.kind != ProfileFileText::Present) f.data.clear();
    return f;
}

int write_all(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t put = write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        done += (size_t)put;
    }
    return 0;
}

// A copy of the file being written has a name only under the lock, and
// this one: the file's name, the tag and six letters or digits, in its folder.
constexpr char kCopyTag[] = ".molvane-save-";
constexpr size_t kCopyLetters = 6;

// The folder an absolute path's file is in.
std::string folder_of(const std::string& path)
{
    std::string dir = path.substr(0, path.rfind('/'));
    return dir.empty() ? "/" : dir;
}

std::string copy_name(const std::string& path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kCopyLetters] = {};
    if (getentropy(random, sizeof random) != 0) {
        const uint64_t mix = (uint64_t)getpid() * 0x9E3779B97F4A7C15ull ^ (uint64_t)clock();
        for (size_t i = 0; i < kCopyLetters; ++i) random[i] = (unsigned char)(mix >> (8 * i));
    }
    std::string name = path + kCopyTag;
    for (unsigned char r : random) name += letters[r % (sizeof letters - 1)];
    return name;
}

// What a save killed while its copy had a name left behind. Only the holder
// of the lock writes a copy, so any copy there now is stale; nothing but a
// regular file under such a name is touched.
void remove_stale_copies(const std::string& target)
{
    const std::string dir = folder_of(target);
    const std::string prefix = target.substr(target.rfind('/') + 1) + kCopyTag;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        struct stat st;
        if (name.size() == prefix.size() + kCopyLetters && name.substr(0, prefix.size()) == prefix &&
            fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

// The same, once a run for each file, by a reader that finds the lock free
// (it never waits for it): a saver that only reads would otherwise keep for
// ever what a killed save of the settings left.
void remove_stale_copies_once(const std::string& path, const std::string& target)
{
    static std::set<std::string> done;
    if (!done.insert(path).second) return;
    int lock = open((path + ".lock").c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lock < 0) return;  // no save has been made here
    struct stat st;
    if (fstat(lock, &st) == 0 && S_ISREG(st.st_mode) && flock(lock, LOCK_EX | LOCK_NB) == 0)
        remove_stale_copies(target);
    close(lock);
}

// mkdir -p, private to the user: the file holds the scrambled password.
int make_folders(const std::string& dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    for (size_t slash = 1;; ++slash) {
        slash = dir.find('/', slash);
        std::string part = dir.substr(0, slash);
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        } else if (errno != ENOENT) {
            return errno;
        } else if (mkdir(part.c_str(), 0700) < 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) return 0;
    }
}

int sync_folder(const std::string& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (fsync(fd) < 0 && errno != EINVAL) err = errno;  // EINVAL: folders cannot be synced here
    close(fd);
    return err;
}

// Writes the new text into a copy in the file's folder, synced and closed,
// named *copy; 0, or the errno, and then no copy is left. An unnamed copy
// gets its name only once it is whole, just before it is moved into place,
// so a save killed while it writes leaves nothing; a named one has it from
// the start, and the next save removes it. A replaced file keeps its mode
// and owner, a new one is 0600.
int write_copy(const std::string& path, const std::string& dir, const std::string& text, const struct stat* old,
               bool unnamed, std::string* copy)
{
    copy->clear();
    int fd;
    if (unnamed) {
        fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } else {
        *copy = path + kCopyTag + std::string(kCopyLetters, 'X');
        fd = mkostemp(copy->data(), O_CLOEXEC);
        if (fd < 0) copy->clear();
    }
    if (fd < 0) return errno;
    int err = 0;
    // Best effort only: when root rewrites a user's file it should stay the user's.
    if (old && (old->st_uid != geteuid() || old->st_gid != getegid()) && fchown(fd, old->st_uid, old->st_gid) < 0) {}
    if (fchmod(fd, old ? old->st_mode & 07777 : 0600) < 0) err = errno;
    if (!err) err = write_all(fd, text);
    if (!err && fsync(fd) < 0) err = errno;
    if (!err && unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int tries = 0; tries < 10; ++tries) {
            *copy = copy_name(path);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, copy->c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            err = errno;
            copy->clear();
            if (err != EEXIST) break;
        }
        if (!copy->empty()) err = 0;
    }
    if (close(fd) < 0 && !err) err = errno;
    if (err && !copy->empty()) {
        unlink(copy->c_str());
        copy->clear();
    }
    return err;
}

// Writes the new text beside the file and renames it over the file. Where
// the file system has no unnamed files (or no /proc to name one by), the
// copy is a named one.
BOOL replace_file(const std::string& path, const std::string& dir, const std::string& text, const struct stat* old)
{
    std::string copy;
    int err = plat::fault(PlatformFault::UnnamedFile) ? EOPNOTSUPP : write_copy(path, dir, text, old, true, &copy);
    if (err) err = write_copy(path, dir, text, old, false, &copy);
    if (err) return fail(path, std::strerror(err));
    if (rename(copy.c_str(), path.c_str()) < 0) {
        err = errno;
        unlink(copy.c_str());
        return fail(path, std::strerror(err));
    }
    if ((err = sync_folder(dir))) return fail(path, std::strerror(err));
    return TRUE;
}

// Reads, edits and replaces the file, at the end of its links and in its own
// folder; the caller holds the lock.
BOOL rewrite(const std::string& path, const std::function<std::string(const std::string&)>& edit)
{
    // Rewriting a file we could not read would throw its entries away.
    Found f = load(path);
    if (!f.target.empty()) remove_stale_copies(f.target);
    if (f.kind == ProfileFileText::Unusable) return fail(path, f.why);
    const bool exists = f.kind == ProfileFileText::Present;

    std::string text = edit(f.data);
    if (exists ? text == f.data : text.empty()) return TRUE;
    if (exists && !platform_may_replace(f.target, f.st)) return fail(path, "the file is read-only");
    return replace_file(f.target, folder_of(f.target), text, exists ? &f.st : nullptr);
}

}  // namespace

bool profile_file_path(const std::string& windows_directory, const char* file, std::string* path)
{
    if (file[0] == '/') {
        *path = file;
        return true;
    }
    if (windows_directory.empty()) return false;
    *path = windows_directory;
    if (path->back() != '/') *path += '/';
    *path += file;
    return true;
}

ProfileFileText read_profile_file(const std::string& path)
{
    Found f = load(path);
    if (f.kind == ProfileFileText::Present) remove_stale_copies_once(path, f.target);
    return {f.kind, std::move(f.data), f.why};
}

std::string rewrite_profile_file(const std::string& path, const std::function<std::string(const std::string&)>& edit)
{
    // A link on the way that is not to be followed is refused before
    // anything is made: no folder and no lock file where someone else's
    // link points (the kernel would follow a folder's link to make them).
    std::string target;
    const int way = platform_follow_links(path, &target);
    if (way == EACCES || way == ELOOP) return std::strerror(way);
    if (int err = make_folders(folder_of(path))) return std::strerror(err);

    // The lock lives on a file of its own: the profile file itself is replaced
    // by every write, so a lock on it would not keep out a writer that opened
    // the old one. O_NOFOLLOW: a link planted there would make us create
    // whatever file it names.
    std::string lockPath = path + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (lock < 0) {
        int err = errno;
        return err == ELOOP ? lockPath + " is a symbolic link" : lockPath + ": " + std::strerror(err);
    }
    struct stat st;
    if (fstat(lock, &st) < 0 || !S_ISREG(st.st_mode)) {
        close(lock);
        return lockPath + " is not a regular file";
    }
    while (flock(lock, LOCK_EX) < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        close(lock);
        return std::strerror(err);
    }
    g_failure.clear();
    BOOL ok = rewrite(path, edit);
    close(lock);
    return ok ? std::string() : g_failure;
}
