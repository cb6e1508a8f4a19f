// The profile file: control.ini and its kin, read and written key by key.
//
// The file is shared with the desktop and with other savers, so a write
// touches nothing but its own line and replaces the file in one step under a
// lock: a second writer, a crash or a full disk never loses an entry or leaves
// half a file. Reads take no lock; the rename makes every reader see either
// the old file or the new one.
#include "platform/win16.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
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

std::vector<Line> SplitLines(const std::string& data)
{
    std::vector<Line> lines;
    for (size_t pos = 0; pos < data.size();) {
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

// 0, or the errno of the failed read.
int ReadAll(int fd, std::string& out)
{
    char chunk[16384];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        out.append(chunk, (size_t)got);
    }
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

std::optional<std::string> ReadValue(LPCSTR section, LPCSTR key, LPCSTR file)
{
    if (!section || !key || !file || !*file) return std::nullopt;
    std::string_view sec = Trim(section), k = Trim(key);
    if (sec.empty() || k.empty()) return std::nullopt;
    std::string path;
    if (!ResolvePath(file, path)) return std::nullopt;

    // A file that cannot be read is as good as missing.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    int err = ReadAll(fd, data);
    close(fd);
    if (err) return std::nullopt;

    std::vector<Line> lines = SplitLines(data);
    Place place = Locate(lines, sec, k);
    if (place.entry < 0) return std::nullopt;
    return std::string(lines[place.entry].value);
}

BOOL Fail(const std::string& path, const char* reason)
{
    std::fprintf(stderr, "molvane: cannot write %s: %s\n", path.c_str(), reason);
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
        std::string added = (after.end == after.textEnd ? eol : "") + entry + eol;
        return out.insert(after.end, added);
    }
    if (!out.empty() && out.back() != '\n') out += eol;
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

// Writes the new text beside the file and renames it over the file; a
// replaced file keeps its mode and owner, a new one is 0600 from mkstemp.
BOOL ReplaceFile(const std::string& path, const std::string& dir, const std::string& text, const struct stat* old)
{
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(path, std::strerror(errno));
    int err = 0;
    if (old) {
        // Best effort only: when root rewrites a user's file it should stay the user's.
        if ((old->st_uid != geteuid() || old->st_gid != getegid()) && fchown(fd, old->st_uid, old->st_gid) < 0) {
        }
        if (fchmod(fd, old->st_mode & 07777) < 0) err = errno;
    }
    if (!err) err = WriteAll(fd, text);
    if (!err && fsync(fd) < 0) err = errno;
    if (close(fd) < 0 && !err) err = errno;
    if (!err && rename(temp.c_str(), path.c_str()) < 0) err = errno;
    if (err) {
        unlink(temp.c_str());
        return Fail(path, std::strerror(err));
    }
    if ((err = SyncFolder(dir))) return Fail(path, std::strerror(err));
    return TRUE;
}

// Reads, edits and replaces the file; the caller holds the lock.
BOOL Rewrite(const std::string& path, const std::string& dir, std::string_view section, LPCSTR key, LPCSTR value)
{
    std::string data;
    struct stat st;
    bool exists = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        exists = true;
        int err = fstat(fd, &st) < 0 ? errno : 0;
        if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        if (!err) err = ReadAll(fd, data);
        close(fd);
        // Rewriting a file we could not read would throw its entries away.
        if (err) return Fail(path, std::strerror(err));
    } else if (errno != ENOENT) {
        return Fail(path, std::strerror(errno));
    }

    std::string text = Edit(data, section, key, value);
    if (exists ? text == data : text.empty()) return TRUE;
    return ReplaceFile(path, dir, text, exists ? &st : nullptr);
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

    std::string dir = path.substr(0, path.rfind('/'));
    if (dir.empty()) dir = "/";
    if (int err = MakeFolders(dir)) return Fail(path, std::strerror(err));

    // The lock lives on a file of its own: the profile file itself is replaced
    // by every write, so a lock on it would not keep out a writer that opened
    // the old one.
    std::string lockPath = path + ".lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return Fail(path, std::strerror(errno));
    while (flock(lock, LOCK_EX) < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        close(lock);
        return Fail(path, std::strerror(err));
    }
    BOOL ok = Rewrite(path, dir, Trim(lpszSection), lpszEntry, lpszString);
    close(lock);
    return ok;
}
