// KERNEL: the profile file on Windows, with the rules of the POSIX form. The
// new text goes into a copy beside the file, written through to the disk,
// which then replaces the file in one step (MoveFileEx, a rename within the
// folder) under a lock on a file of its own. Windows has no unnamed files, so
// the copy has its name from the start: a save killed before the rename
// leaves it, and the next save, or the next run that finds the lock free,
// removes it. Paths are UTF-8 here and wide towards the system.
#include "platform/kernel/profile_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

// As on POSIX: a profile file is a few KiB; past 4 MiB it is not one.
const DWORD kMaxFile = 4u << 20;

constexpr wchar_t kCopyTag[] = L".molvane-save-";
constexpr size_t kCopyLetters = 6;

std::wstring to_wide(const std::string& utf8)
{
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring out((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), out.data(), n);
    return out;
}

std::string to_utf8(const std::wstring& wide)
{
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), out.data(), n, nullptr, nullptr);
    return out;
}

// The system's words for an error, without the line break it ends them with.
std::string reason_of(DWORD err)
{
    wchar_t* text = nullptr;
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, err, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPWSTR)&text, 0, nullptr);
    std::wstring w = n && text ? std::wstring(text, n) : L"";
    if (text) LocalFree(text);
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
    return w.empty() ? "error " + std::to_string(err) : to_utf8(w);
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder a path's file is in ("" for a bare name).
std::wstring folder_of(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring name_of(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file a path names at the end of its links (symbolic links and
// junctions alike), so that a linked file is replaced where it lives; the
// path itself when it cannot be told.
std::wstring final_path(HANDLE file, const std::wstring& path)
{
    wchar_t buf[MAX_PATH + 8];
    DWORD n = GetFinalPathNameByHandleW(file, buf, MAX_PATH + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    std::wstring out;
    if (n == 0) return path;
    if (n >= MAX_PATH + 8) {
        out.assign(n, L'\0');
        n = GetFinalPathNameByHandleW(file, out.data(), n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n >= out.size()) return path;
        out.resize(n);
    } else {
        out.assign(buf, n);
    }
    // \\?\C:\... names the same file as C:\...; keep the form the caller used.
    if (out.compare(0, 4, L"\\\\?\\") == 0 && out.compare(4, 4, L"UNC\\") != 0) out.erase(0, 4);
    return out;
}

struct Found {
    ProfileFileText::Kind kind = ProfileFileText::Missing;
    std::wstring target;
    std::string data;
    DWORD attributes = 0;
    std::string why;
};

// Reads the file at path. A folder, a device or a pipe standing there is
// unusable, as is a file too large to be a profile file.
Found load(const std::wstring& path)
{
    Found f;
    f.target = path;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
            // A link whose end is missing is not a missing file: replacing it
            // would lose the link.
            DWORD attrs = GetFileAttributesW(path.c_str());
            if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
                f.kind = ProfileFileText::Unusable;
                f.why = "it is a link to a file that does not exist";
            }
            return f;
        }
        f.kind = ProfileFileText::Unusable;
        DWORD attrs = GetFileAttributesW(path.c_str());
        f.why =
            attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) ? "it is a folder" : reason_of(err);
        return f;
    }
    f.kind = ProfileFileText::Unusable;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK) {
        f.why = "it is not a regular file";
    } else if (!GetFileInformationByHandle(h, &info)) {
        f.why = reason_of(GetLastError());
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        f.why = "it is a folder";
    } else if (info.nFileSizeHigh != 0 || info.nFileSizeLow > kMaxFile) {
        f.why = "it is larger than 4 MiB";
    } else {
        f.target = final_path(h, path);
        f.attributes = info.dwFileAttributes;
        f.kind = ProfileFileText::Present;
        char chunk[16384];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
                f.kind = ProfileFileText::Unusable;
                f.why = reason_of(GetLastError());
                break;
            }
            if (got == 0) break;
            if (f.data.size() + got > kMaxFile) {
                f.kind = ProfileFileText::Unusable;
                f.why = "it is larger than 4 MiB";
                break;
            }
            f.data.append(chunk, got);
        }
    }
    CloseHandle(h);
    if (f.kind != ProfileFileText::Present) f.data.clear();
    return f;
}

// Whether a directory entry is a plain file: no folder, no link.
bool is_plain_file(DWORD attributes)
{
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// What a killed save left: only the lock's holder writes a copy, so every
// copy of this file standing now is stale. Nothing but a plain file under
// such a name is touched.
void remove_stale_copies(const std::wstring& target)
{
    const std::wstring dir = folder_of(target);
    const std::wstring prefix = name_of(target) + kCopyTag;
    WIN32_FIND_DATAW e;
    HANDLE find = FindFirstFileW(((dir.empty() ? L"" : dir + L"\\") + prefix + L"*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring_view name = e.cFileName;
        // FindFirstFile also matches the short 8.3 names; only the long one counts.
        if (name.size() == prefix.size() + kCopyLetters && name.substr(0, prefix.size()) == prefix &&
            is_plain_file(e.dwFileAttributes))
            DeleteFileW(((dir.empty() ? L"" : dir + L"\\") + std::wstring(name)).c_str());
    } while (FindNextFileW(find, &e));
    FindClose(find);
}

// The lock file beside the profile file, opened (and created when create is
// true) as itself: a link planted there is refused, not followed.
HANDLE open_lock(const std::wstring& path, bool create, std::string* why)
{
    const std::wstring lock = path + L".lock";
    HANDLE h = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (why) *why = to_utf8(lock) + ": " + reason_of(GetLastError());
        return h;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        !is_plain_file(info.dwFileAttributes)) {
        CloseHandle(h);
        if (why)
            *why = to_utf8(lock) + (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? " is a symbolic link"
                                                                                         : " is not a regular file");
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Locks the whole lock file (its first byte stands for it), waiting when
// wait is true. The system lets the lock go when the process ends, however
// it ends.
bool take_lock(HANDLE h, bool wait)
{
    OVERLAPPED at{};
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY), 0, 1, 0, &at) != 0;
}

// Once a run for each file, by a reader that finds the lock free (it never
// waits for it): a saver that only reads would otherwise keep for ever what
// a killed save of the settings left.
void remove_stale_copies_once(const std::wstring& path, const std::wstring& target)
{
    static std::set<std::wstring> done;
    if (!done.insert(path).second) return;
    HANDLE lock = open_lock(path, false, nullptr);
    if (lock == INVALID_HANDLE_VALUE) return;  // no save has been made here
    if (take_lock(lock, false)) remove_stale_copies(target);
    CloseHandle(lock);
}

// Six letters or digits that no other save of this file is using now.
std::wstring copy_name(const std::wstring& path, unsigned attempt)
{
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    uint64_t mix = ((uint64_t)GetCurrentProcessId() << 32 ^ (uint64_t)t.QuadPart ^ attempt) * 0x9E3779B97F4A7C15ull;
    std::wstring name = path + kCopyTag;
    for (size_t i = 0; i < kCopyLetters; ++i) {
        name += letters[(mix >> 58) % (sizeof letters / sizeof *letters - 1)];
        mix *= 0x9E3779B97F4A7C15ull;
        mix ^= mix >> 29;
    }
    return name;
}

// Writes text into a new copy beside the file, through to the disk, with the
// file's attributes (hidden, say); "" or the reason, and then no copy is left.
std::string write_copy(const std::wstring& path, const std::string& text, DWORD attributes, std::wstring* copy)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD err = 0;
    for (unsigned attempt = 0; attempt < 10 && h == INVALID_HANDLE_VALUE; ++attempt) {
        *copy = copy_name(path, attempt);
        h = CreateFileW(copy->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        (attributes ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (h == INVALID_HANDLE_VALUE && (err = GetLastError()) != ERROR_FILE_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        copy->clear();
        return reason_of(err);
    }
    size_t done = 0;
    while (done < text.size() && !err) {
        DWORD put = 0;
        DWORD want = (DWORD)std::min<size_t>(text.size() - done, 1u << 20);
        if (!WriteFile(h, text.data() + done, want, &put, nullptr)) err = GetLastError();
        done += put;
    }
    if (!err && !FlushFileBuffers(h)) err = GetLastError();
    CloseHandle(h);
    if (err) {
        DeleteFileW(copy->c_str());
        copy->clear();
        return reason_of(err);
    }
    return {};
}

}  // namespace

bool profile_file_path(const std::string& windows_directory, const char* file, std::string* path)
{
    // C:\..., \\server\..., \... and /... name their folder themselves.
    std::wstring w = to_wide(file);
    if ((w.size() >= 2 && w[1] == L':') || (!w.empty() && is_separator(w[0]))) {
        *path = file;
        return true;
    }
    if (windows_directory.empty()) return false;
    *path = windows_directory;
    if (!is_separator((wchar_t)path->back())) *path += '\\';
    *path += file;
    return true;
}

ProfileFileText read_profile_file(const std::string& path)
{
    const std::wstring wide = to_wide(path);
    Found f = load(wide);
    if (f.kind == ProfileFileText::Present) remove_stale_copies_once(wide, f.target);
    return {f.kind, std::move(f.data), f.why};
}

std::string rewrite_profile_file(const std::string& utf8_path,
                                 const std::function<std::string(const std::string&)>& edit)
{
    const std::wstring path = to_wide(utf8_path);
    // The folders on the way, as mkdir -p; in the user's own profile they
    // take its folder's access rights, which keep other users out.
    const std::wstring dir = folder_of(path);
    for (size_t at = 0; at != std::wstring::npos && !dir.empty();) {
        at = dir.find_first_of(L"\\/", at + 1);
        std::wstring part = dir.substr(0, at);
        if (part.empty() || part.back() == L':' || part == L"\\" || part == L"\\\\") continue;
        DWORD attrs = GetFileAttributesW(part.c_str());
        if (attrs != INVALID_FILE_ATTRIBUTES) {
            if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return to_utf8(part) + " is not a folder";
            continue;
        }
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return to_utf8(part) + ": " + reason_of(GetLastError());
    }

    std::string why;
    HANDLE lock = open_lock(path, true, &why);
    if (lock == INVALID_HANDLE_VALUE) return why;
    if (!take_lock(lock, true)) {
        why = reason_of(GetLastError());
        CloseHandle(lock);
        return why;
    }

    Found f = load(path);
    remove_stale_copies(f.target);
    if (f.kind == ProfileFileText::Unusable) {
        why = f.why;
    } else {
        const bool exists = f.kind == ProfileFileText::Present;
        std::string text = edit(f.data);
        if (exists ? text == f.data : text.empty()) {
        } else if (exists && (f.attributes & FILE_ATTRIBUTE_READONLY)) {
            why = "the file is read-only";
        } else {
            std::wstring copy;
            why = write_copy(f.target, text, exists ? f.attributes & ~FILE_ATTRIBUTE_NORMAL : 0, &copy);
            if (why.empty() &&
                !MoveFileExW(copy.c_str(), f.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                why = reason_of(GetLastError());
                DeleteFileW(copy.c_str());
            }
        }
    }
    CloseHandle(lock);
    return why;
}
