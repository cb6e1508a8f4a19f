// KERNEL: the profile file: control.ini and its kin, read and written key by key.
//
// The file is shared with the desktop and with other savers, so a write
// touches nothing but its own line and replaces the file in one step under a
// lock: a second writer, a crash or a full disk never loses an entry or leaves
// half a file, and a killed write leaves no copy behind (the copy holds the
// scrambled password). Reads take no lock; the rename makes every reader see
// either the old file or the new one.
#include "platform/kernel/profile.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_overrides.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names match in the letter case of the ANSI character set, accented
// letters included, as the rest of the window system folds them.
unsigned char Fold(unsigned char c)
{
    char ch = (char)c;
    AnsiUpperBuff(&ch, 1);
    return (unsigned char)ch;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold((unsigned char)a[i]) != Fold((unsigned char)b[i])) return false;
    return true;
}

// One line of the file: [begin, textEnd) is its text, [textEnd, end) its own
// line ending (LF, CRLF, or nothing on a last line without one).
struct Line {
    enum Kind { Other, Section, Entry };
    size_t begin, textEnd, end;
    Kind kind = Other;
    std::string_view name, value;
};

void Classify(Line& line, std::string_view text)
{
    text = Trim(text);
    if (text.empty() || text[0] == ';') return;
    if (text[0] == '[') {
        size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            line.name = Trim(text.substr(1, close - 1));
        }
        return;
    }
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) return;
    line.kind = Line::Entry;
    line.name = Trim(text.substr(0, eq));
    line.value = Trim(text.substr(eq + 1));
}

// A UTF-8 byte order mark, as some editors put at the start of a text: it is
// not part of the first line (or it would hide the first section's name), and
// it stays where it is when the file is rewritten.
size_t BomLength(const std::string& data) { return data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

std::vector<Line> SplitLines(const std::string& data)
{
    std::vector<Line> lines;
    for (size_t pos = BomLength(data); pos < data.size();) {
        Line line;
        line.begin = pos;
        size_t nl = data.find('\n', pos);
        if (nl == std::string::npos) {
            line.textEnd = line.end = data.size();
        } else {
            line.end = nl + 1;
            line.textEnd = (nl > pos && data[nl - 1] == '\r') ? nl - 1 : nl;
        }
        Classify(line, std::string_view(data).substr(line.begin, line.textEnd - line.begin));
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

// Where a section and one of its keys stand. Only the first section of that
// name counts, and within it the first line of the key.
struct Place {
    long header = -1;     // the section line
    long entry = -1;      // the key's line
    long lastEntry = -1;  // the section's last key line
    size_t end = 0;       // the line after the section
};

Place Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Section && SameName(lines[i].name, section)) {
            place.header = (long)i;
            break;
        }
    }
    if (place.header < 0) return place;
    size_t i = place.header + 1;
    for (; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        if (lines[i].kind != Line::Entry) continue;
        place.lastEntry = (long)i;
        if (place.entry < 0 && !key.empty() && SameName(lines[i].name, key)) place.entry = (long)i;
    }
    place.end = i;
    return place;
}

// A name without a folder lives in the Windows directory.
bool ResolvePath(LPCSTR file, std::string& path)
{
    if (file[0] == '/') {
        path = file;
        return true;
    }
    std::string dir(256, '\0');
    UINT n = GetWindowsDirectory(dir.data(), (UINT)dir.size());
    if (n >= dir.size()) {
        dir.assign(0xFFFF, '\0');
        n = GetWindowsDirectory(dir.data(), (UINT)dir.size());
        if (n >= dir.size()) return false;
    }
    if (n == 0) return false;
    dir.resize(n);
    path = dir;
    if (path.back() != '/') path += '/';
    path += file;
    return true;
}

// A profile file is a few KiB. Anything past 4 MiB is not one, and a bound
// keeps a link to /dev/zero or a file that keeps growing from filling the
// memory; it is also far above any file a desktop would keep.
const size_t kMaxFile = 4u << 20;

// 0, or the errno of the failed read; EFBIG past kMaxFile.
int ReadAll(int fd, std::string& out)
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
    enum Kind { Present, Missing, Unusable } kind = Missing;
    std::string target;  // the file itself, at the end of any links
    std::string data;
    struct stat st {};
    std::string why;  // for Unusable
};

// Reads the file at the end of path's links. Only a regular file of at most
// kMaxFile is a profile file: a FIFO would block every start, a device could
// be read for ever. Whatever else stands there is unusable: reads give the
// defaults and writes refuse, since replacing it would lose what it is.
Found Load(const std::string& path)
{
    Found f;
    int err = platform_follow_links(path, &f.target);
    // Not there, or a folder on the way is not one: there is no file yet.
    if ((err == ENOENT || err == ENOTDIR) && f.target == path) return f;
    if (err == ENOENT) {
        f.kind = Found::Unusable;
        f.why = "it is a link to " + f.target + ", which does not exist";
        return f;
    }
    f.kind = Found::Unusable;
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
        if (err == ENOENT && f.target == path) f.kind = Found::Missing;
        return f;
    }
    if (fstat(fd, &f.st) < 0) {
        f.why = std::strerror(errno);
    } else if (!S_ISREG(f.st.st_mode)) {
        f.why = S_ISDIR(f.st.st_mode) ? "it is a folder" : "it is not a regular file";
    } else if ((size_t)f.st.st_size > kMaxFile) {
        f.why = "it is larger than 4 MiB";
    } else if ((err = ReadAll(fd, f.data))) {
        f.why = err == EFBIG ? "it is larger than 4 MiB" : std::strerror(err);
    } else {
        f.kind = Found::Present;
    }
    close(fd);
    if (f.kind != Found::Present) f.data.clear();
    return f;
}

// A file that cannot be used says so once, not at every one of the reads
// that a start makes; it says so again after it has been fine.
void ReportUnusable(const std::string& path, const Found& f)
{
    static std::string reported;
    std::string line = f.kind == Found::Unusable ? path + ": " + f.why : "";
    if (line == reported) return;
    if (!line.empty()) std::fprintf(stderr, "molvane: cannot read %s; using the defaults\n", line.c_str());
    reported = line;
}

int WriteAll(int fd, const std::string& data)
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
std::string FolderOf(const std::string& path)
{
    std::string dir = path.substr(0, path.rfind('/'));
    return dir.empty() ? "/" : dir;
}

std::string CopyName(const std::string& path)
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
void RemoveStaleCopies(const std::string& target)
{
    const std::string dir = FolderOf(target);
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
void RemoveStaleCopiesOnce(const std::string& path, const std::string& target)
{
    static std::set<std::string> done;
    if (!done.insert(path).second) return;
    int lock = open((path + ".lock").c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lock < 0) return;  // no save has been made here
    struct stat st;
    if (fstat(lock, &st) == 0 && S_ISREG(st.st_mode) && flock(lock, LOCK_EX | LOCK_NB) == 0) RemoveStaleCopies(target);
    close(lock);
}

std::optional<std::string> ReadValue(LPCSTR section, LPCSTR key, LPCSTR file)
{
    if (!section || !key || !file || !*file) return std::nullopt;
    std::string_view sec = Trim(section), k = Trim(key);
    if (sec.empty() || k.empty()) return std::nullopt;
    // The latest one counts, also over one whose names differ only in case.
    const std::vector<ProfileOverride>& overrides = profile_overrides();
    for (auto o = overrides.rbegin(); o != overrides.rend(); ++o)
        if (SameName(o->file, file) && SameName(o->section, sec) && SameName(o->key, k)) return o->value;
    std::string path;
    if (!ResolvePath(file, path)) return std::nullopt;

    // A file that cannot be read gives the defaults, as a missing one does.
    Found f = Load(path);
    ReportUnusable(path, f);
    if (f.kind != Found::Present) return std::nullopt;
    RemoveStaleCopiesOnce(path, f.target);

    std::vector<Line> lines = SplitLines(f.data);
    Place place = Locate(lines, sec, k);
    if (place.entry < 0) return std::nullopt;
    return std::string(lines[place.entry].value);
}

std::string g_writeFailure;

BOOL Fail(const std::string& path, const std::string& reason)
{
    g_writeFailure = path + ": " + reason;
    std::fprintf(stderr, "molvane: cannot write %s\n", g_writeFailure.c_str());
    return FALSE;
}

// Why a write must not be made, or null. Each refusal keeps one entry from
// turning into lines or sections of its own.
const char* Refusal(LPCSTR section, LPCSTR key, LPCSTR value)
{
    if (!section) return "no section name";
    if (Trim(section).empty()) return "empty section name";
    if (std::strpbrk(section, "]\r\n")) return "section name holds ']' or a line break";
    if (key) {
        std::string_view k = Trim(key);
        if (k.empty()) return "empty key name";
        if (std::strpbrk(key, "=\r\n")) return "key name holds '=' or a line break";
        if (k[0] == '[' || k[0] == ';') return "key name begins with '[' or ';'";
    }
    if (value && std::strpbrk(value, "\r\n")) return "value holds a line break";
    return nullptr;
}

// What ends the file's last line before a line is added after it. A last
// line that ends in a lone CR keeps that CR as part of its text (only the
// LF of a CRLF ends a line), so it gets a CRLF: an LF alone would turn the
// CR into a line ending and change the line's value.
std::string LastLineEnd(const std::string& data, const std::string& eol)
{
    if (data.size() == BomLength(data) || data.back() == '\n') return "";
    return data.back() == '\r' ? "\r\n" : eol;
}

// The file after the write: one line changed, added or taken out (or one
// section taken out); every other byte stays.
std::string Edit(const std::string& data, std::string_view section, LPCSTR key, LPCSTR value)
{
    std::vector<Line> lines = SplitLines(data);
    // New lines end like the file's first line.
    std::string eol = (!lines.empty() && lines[0].end == lines[0].textEnd + 2) ? "\r\n" : "\n";
    Place place = Locate(lines, section, key ? Trim(key) : std::string_view());
    std::string out = data;

    if (!key) {
        if (place.header < 0) return out;
        size_t from = lines[place.header].begin;
        size_t to = place.end < lines.size() ? lines[place.end].begin : data.size();
        return out.erase(from, to - from);
    }
    if (!value) {
        if (place.entry < 0) return out;
        const Line& line = lines[place.entry];
        return out.erase(line.begin, line.end - line.begin);
    }

    std::string entry = std::string(Trim(key)) + "=" + value;
    if (place.entry >= 0) {
        const Line& line = lines[place.entry];
        return out.replace(line.begin, line.textEnd - line.begin, entry);
    }
    if (place.header >= 0) {
        const Line& after = lines[place.lastEntry >= 0 ? place.lastEntry : place.header];
        std::string added = (after.end == data.size() ? LastLineEnd(data, eol) : "") + entry + eol;
        return out.insert(after.end, added);
    }
    out += LastLineEnd(data, eol);
    out += "[" + std::string(section) + "]" + eol + entry + eol;
    return out;
}

// mkdir -p, private to the user: the file holds the scrambled password.
int MakeFolders(const std::string& dir)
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

int SyncFolder(const std::string& dir)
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
int WriteCopy(const std::string& path, const std::string& dir, const std::string& text, const struct stat* old,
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
    if (!err) err = WriteAll(fd, text);
    if (!err && fsync(fd) < 0) err = errno;
    if (!err && unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int tries = 0; tries < 10; ++tries) {
            *copy = CopyName(path);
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
BOOL ReplaceFile(const std::string& path, const std::string& dir, const std::string& text, const struct stat* old)
{
    std::string copy;
    int err = plat::fault(PlatformFault::UnnamedFile) ? EOPNOTSUPP : WriteCopy(path, dir, text, old, true, &copy);
    if (err) err = WriteCopy(path, dir, text, old, false, &copy);
    if (err) return Fail(path, std::strerror(err));
    if (rename(copy.c_str(), path.c_str()) < 0) {
        err = errno;
        unlink(copy.c_str());
        return Fail(path, std::strerror(err));
    }
    if ((err = SyncFolder(dir))) return Fail(path, std::strerror(err));
    return TRUE;
}

// Reads, edits and replaces the file, at the end of its links and in its own
// folder; the caller holds the lock.
BOOL Rewrite(const std::string& path, std::string_view section, LPCSTR key, LPCSTR value)
{
    // Rewriting a file we could not read would throw its entries away.
    Found f = Load(path);
    if (!f.target.empty()) RemoveStaleCopies(f.target);
    if (f.kind == Found::Unusable) return Fail(path, f.why);
    const bool exists = f.kind == Found::Present;

    std::string text = Edit(f.data, section, key, value);
    if (exists ? text == f.data : text.empty()) return TRUE;
    if (exists && !platform_may_replace(f.target, f.st)) return Fail(path, "the file is read-only");
    return ReplaceFile(f.target, FolderOf(f.target), text, exists ? &f.st : nullptr);
}

}  // namespace

UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename)
{
    std::optional<std::string> value = ReadValue(lpszSection, lpszEntry, lpszFilename);
    if (!value) return (UINT)nDefault;
    size_t i = 0;
    while (i < value->size() && IsBlank((*value)[i])) ++i;
    if (i == value->size() || (*value)[i] < '0' || (*value)[i] > '9') return (UINT)nDefault;
    unsigned long n = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
        n = n * 10 + (unsigned long)((*value)[i] - '0');
        if (n > 0xFFFF) n = 0xFFFF;
    }
    return (UINT)n;
}

int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer, LPCSTR lpszFilename)
{
    if (!lpszReturnBuffer || cbReturnBuffer <= 0) return 0;
    std::optional<std::string> value = ReadValue(lpszSection, lpszEntry, lpszFilename);
    std::string_view text = value ? std::string_view(*value) : std::string_view(lpszDefault ? lpszDefault : "");
    size_t n = text.size() < (size_t)cbReturnBuffer - 1 ? text.size() : (size_t)cbReturnBuffer - 1;
    std::memcpy(lpszReturnBuffer, text.data(), n);
    lpszReturnBuffer[n] = '\0';
    return (int)n;
}

BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFilename)
{
    if (!lpszFilename || !*lpszFilename) return Fail("(none)", "no file name");
    std::string path;
    if (!ResolvePath(lpszFilename, path)) return Fail(lpszFilename, "no Windows directory");
    if (const char* refusal = Refusal(lpszSection, lpszEntry, lpszString)) return Fail(path, refusal);

    if (int err = MakeFolders(FolderOf(path))) return Fail(path, std::strerror(err));

    // The lock lives on a file of its own: the profile file itself is replaced
    // by every write, so a lock on it would not keep out a writer that opened
    // the old one. O_NOFOLLOW: a link planted there would make us create
    // whatever file it names.
    std::string lockPath = path + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (lock < 0) {
        int err = errno;
        return Fail(path, err == ELOOP ? lockPath + " is a symbolic link" : lockPath + ": " + std::strerror(err));
    }
    struct stat st;
    if (fstat(lock, &st) < 0 || !S_ISREG(st.st_mode)) {
        close(lock);
        return Fail(path, lockPath + " is not a regular file");
    }
    while (flock(lock, LOCK_EX) < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        close(lock);
        return Fail(path, std::strerror(err));
    }
    BOOL ok = Rewrite(path, Trim(lpszSection), lpszEntry, lpszString);
    close(lock);
    if (ok) g_writeFailure.clear();
    return ok;
}

const char* ProfileWriteFailure(void) { return g_writeFailure.c_str(); }
