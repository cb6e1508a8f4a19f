// KERNEL: the profile file: control.ini and its kin, read and written key by key.
//
// The file is shared with the desktop and with other savers, so a write
// touches nothing but its own line, and the file is replaced in one step
// under a lock (profile_file.h): a second writer, a crash or a full disk
// never loses an entry or leaves half a file. Reads take no lock; the
// replace makes every reader see either the old file or the new one.
#include "platform/kernel/profile.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_file.h"
#include "platform/kernel/profile_overrides.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Names match in the letter case of the ANSI character set, accented
// letters included, as the rest of the window system folds them.
unsigned char fold(unsigned char c)
{
    char ch = (char)c;
    AnsiUpperBuff(&ch, 1);
    return (unsigned char)ch;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold((unsigned char)a[i]) != fold((unsigned char)b[i])) return false;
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

void classify(Line& line, std::string_view text)
{
    text = trim(text);
    if (text.empty() || text[0] == ';') return;
    if (text[0] == '[') {
        size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            line.name = trim(text.substr(1, close - 1));
        }
        return;
    }
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) return;
    line.kind = Line::Entry;
    line.name = trim(text.substr(0, eq));
    line.value = trim(text.substr(eq + 1));
}

// A UTF-8 byte order mark, as some editors put at the start of a text: it is
// not part of the first line (or it would hide the first section's name), and
// it stays where it is when the file is rewritten.
size_t bom_length(const std::string& data) { return data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

std::vector<Line> split_lines(const std::string& data)
{
    std::vector<Line> lines;
    for (size_t pos = bom_length(data); pos < data.size();) {
        Line line;
        line.begin = pos;
        size_t nl = data.find('\n', pos);
        if (nl == std::string::npos) {
            line.textEnd = line.end = data.size();
        } else {
            line.end = nl + 1;
            line.textEnd = (nl > pos && data[nl - 1] == '\r') ? nl - 1 : nl;
        }
        classify(line, std::string_view(data).substr(line.begin, line.textEnd - line.begin));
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

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Section && same_name(lines[i].name, section)) {
            place.header = (long)i;
            break;
        }
    }
    if (place.header < 0) return place;
    size_t i = place.header + 1;
    for (; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        if (lines[i].kind != Line::Entry) continue;
        place.lastEntry = (long)i;
        if (place.entry < 0 && !key.empty() && same_name(lines[i].name, key)) place.entry = (long)i;
    }
    place.end = i;
    return place;
}

// The Windows directory, where a file name without a folder lives; "" when
// there is none.
std::string windows_directory()
{
    std::string dir(256, '\0');
    UINT n = GetWindowsDirectory(dir.data(), (UINT)dir.size());
    if (n >= dir.size()) {
        dir.assign(0xFFFF, '\0');
        n = GetWindowsDirectory(dir.data(), (UINT)dir.size());
        if (n >= dir.size()) return {};
    }
    dir.resize(n);
    return dir;
}

// A file that cannot be used says so once, not at every one of the reads
// that a start makes; it says so again after it has been fine.
void report_unusable(const std::string& path, const ProfileFileText& f)
{
    static std::string reported;
    std::string line = f.kind == ProfileFileText::Unusable ? path + ": " + f.why : "";
    if (line == reported) return;
    if (!line.empty()) std::fprintf(stderr, "molvane: cannot read %s; using the defaults\n", line.c_str());
    reported = line;
}

std::optional<std::string> read_value(LPCSTR section, LPCSTR key, LPCSTR file)
{
    if (!section || !key || !file || !*file) return std::nullopt;
    std::string_view sec = trim(section), k = trim(key);
    if (sec.empty() || k.empty()) return std::nullopt;
    // The latest one counts, also over one whose names differ only in case.
    const std::vector<ProfileOverride>& overrides = profile_overrides();
    for (auto o = overrides.rbegin(); o != overrides.rend(); ++o)
        if (same_name(o->file, file) && same_name(o->section, sec) && same_name(o->key, k)) return o->value;
    std::string path;
    if (!profile_file_path(windows_directory(), file, &path)) return std::nullopt;

    // A file that cannot be read gives the defaults, as a missing one does.
    ProfileFileText f = read_profile_file(path);
    report_unusable(path, f);
    if (f.kind != ProfileFileText::Present) return std::nullopt;

    std::vector<Line> lines = split_lines(f.data);
    Place place = locate(lines, sec, k);
    if (place.entry < 0) return std::nullopt;
    return std::string(lines[place.entry].value);
}

std::string g_writeFailure;

BOOL fail(const std::string& path, const std::string& reason)
{
    g_writeFailure = path + ": " + reason;
    std::fprintf(stderr, "molvane: cannot write %s\n", g_writeFailure.c_str());
    return FALSE;
}

// Why a write must not be made, or null. Each refusal keeps one entry from
// turning into lines or sections of its own.
const char* refusal_of(LPCSTR section, LPCSTR key, LPCSTR value)
{
    if (!section) return "no section name";
    if (trim(section).empty()) return "empty section name";
    if (std::strpbrk(section, "]\r\n")) return "section name holds ']' or a line break";
    if (key) {
        std::string_view k = trim(key);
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
std::string last_line_end(const std::string& data, const std::string& eol)
{
    if (data.size() == bom_length(data) || data.back() == '\n') return "";
    return data.back() == '\r' ? "\r\n" : eol;
}

// The file after the write: one line changed, added or taken out (or one
// section taken out); every other byte stays.
std::string edit_text(const std::string& data, std::string_view section, LPCSTR key, LPCSTR value)
{
    std::vector<Line> lines = split_lines(data);
    // New lines end like the file's first line.
    std::string eol = (!lines.empty() && lines[0].end == lines[0].textEnd + 2) ? "\r\n" : "\n";
    Place place = locate(lines, section, key ? trim(key) : std::string_view());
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

    std::string entry = std::string(trim(key)) + "=" + value;
    if (place.entry >= 0) {
        const Line& line = lines[place.entry];
        return out.replace(line.begin, line.textEnd - line.begin, entry);
    }
    if (place.header >= 0) {
        const Line& after = lines[place.lastEntry >= 0 ? place.lastEntry : place.header];
        std::string added = (after.end == data.size() ? last_line_end(data, eol) : "") + entry + eol;
        return out.insert(after.end, added);
    }
    // Appended piece by piece: GCC 12 at -O3 takes a chain of operator+ here
    // for an overlapping copy inside std::string (a false -Wrestrict).
    out += last_line_end(data, eol);
    out.append("[").append(section).append("]").append(eol).append(entry).append(eol);
    return out;
}

}  // namespace

UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename)
{
    std::optional<std::string> value = read_value(lpszSection, lpszEntry, lpszFilename);
    if (!value) return (UINT)nDefault;
    size_t i = 0;
    while (i < value->size() && is_blank((*value)[i])) ++i;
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
    std::optional<std::string> value = read_value(lpszSection, lpszEntry, lpszFilename);
    std::string_view text = value ? std::string_view(*value) : std::string_view(lpszDefault ? lpszDefault : "");
    size_t n = text.size() < (size_t)cbReturnBuffer - 1 ? text.size() : (size_t)cbReturnBuffer - 1;
    std::memcpy(lpszReturnBuffer, text.data(), n);
    lpszReturnBuffer[n] = '\0';
    return (int)n;
}

BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFilename)
{
    if (!lpszFilename || !*lpszFilename) return fail("(none)", "no file name");
    std::string path;
    if (!profile_file_path(windows_directory(), lpszFilename, &path)) return fail(lpszFilename, "no Windows directory");
    if (const char* refusal = refusal_of(lpszSection, lpszEntry, lpszString)) return fail(path, refusal);

    const std::string_view section = trim(lpszSection);
    std::string failure = rewrite_profile_file(
        path, [&](const std::string& data) { return edit_text(data, section, lpszEntry, lpszString); });
    if (!failure.empty()) return fail(path, failure);
    g_writeFailure.clear();
    return TRUE;
}

const char* ProfileWriteFailure(void) { return g_writeFailure.c_str(); }
