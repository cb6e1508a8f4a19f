// The profile file under any contents and any names: reads never crash and
// stay inside their buffer; a write changes only what it owns (its key's
// line, the lines it adds, or the section or key it removes) and reads back.
//
// Input: a flag byte, then section, key and value as length-prefixed strings
// (FuzzedDataProvider), and what is left is the file.
#include <fuzzer/FuzzedDataProvider.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/win16.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string g_windir, g_path;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Lines with their own line ends; a lone CR is part of its line's text.
std::vector<std::string> lines_of(const std::string& s)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t nl = s.find('\n', pos);
        size_t end = nl == std::string::npos ? s.size() : nl + 1;
        out.push_back(s.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

std::string trim(std::string s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// Only an LF, or the CR LF pair, ends a line.
std::string without_eol(std::string s)
{
    if (!s.empty() && s.back() == '\n') {
        s.pop_back();
        if (!s.empty() && s.back() == '\r') s.pop_back();
    }
    return s;
}

bool same_name(std::string a, std::string b)
{
    a = trim(a);
    b = trim(b);
    AnsiUpperBuff(a.data(), (UINT)a.size());
    AnsiUpperBuff(b.data(), (UINT)b.size());
    return a == b;
}

// The text of a line as the reader sees it: without its line end, trimmed.
std::string text_of(const std::string& line) { return trim(without_eol(line)); }

bool is_entry_for(const std::string& line, const std::string& key)
{
    std::string s = text_of(line);
    if (s.empty() || s[0] == ';' || s[0] == '[') return false;
    size_t eq = s.find('=');
    return eq != std::string::npos && same_name(s.substr(0, eq), key);
}

bool is_section(const std::string& line, const std::string* name = nullptr)
{
    std::string s = text_of(line);
    if (s.empty() || s[0] != '[') return false;
    size_t close = s.find(']');
    return close != std::string::npos && (!name || same_name(s.substr(1, close - 1), *name));
}

// A line that was the file's last and gained a line end, nothing else.
bool gained_eol(const std::string& before, const std::string& after)
{
    if (after.compare(0, before.size(), before) != 0) return false;
    for (size_t i = before.size(); i < after.size(); ++i)
        if (after[i] != '\r' && after[i] != '\n') return false;
    return after.size() > before.size();
}

// The block of lines [k, k + d) of `lines` is what the write may take away
// or add; repeated lines can leave more than one place where it fits.
template <class Owned>
bool block_fits(const std::vector<std::string>& longer, const std::vector<std::string>& shorter, Owned owned)
{
    const size_t d = longer.size() - shorter.size();
    for (size_t k = 0; k <= shorter.size(); ++k) {
        if (!std::equal(shorter.begin(), shorter.begin() + k, longer.begin())) break;
        if (std::equal(shorter.begin() + k, shorter.end(), longer.begin() + k + d) && owned(k, d)) return true;
    }
    return false;
}

// A UTF-8 byte order mark is no part of the first line, and it stays.
std::string without_bom(const std::string& s) { return s.compare(0, 3, "\xEF\xBB\xBF") == 0 ? s.substr(3) : s; }

void check_write(const std::string& before, const std::string& after, const char* section, const char* key,
                 const char* value)
{
    if (before == after) return;
    FUZZ_CHECK((without_bom(before) != before) == (without_bom(after) != after));
    const std::vector<std::string> b = lines_of(without_bom(before)), a = lines_of(without_bom(after));
    const std::string sec = section;

    if (!key) {
        // A whole section goes, the first of its name: its header, then every
        // line up to the next header or the end.
        FUZZ_CHECK(a.size() < b.size());
        FUZZ_CHECK(block_fits(b, a, [&](size_t k, size_t d) {
            if (!is_section(b[k], &sec)) return false;
            for (size_t i = 0; i < k; ++i)
                if (is_section(b[i], &sec)) return false;
            for (size_t i = k + 1; i < k + d; ++i)
                if (is_section(b[i])) return false;
            return k + d == b.size() || is_section(b[k + d]);
        }));
        return;
    }
    if (!value) {
        FUZZ_CHECK(a.size() + 1 == b.size());
        FUZZ_CHECK(block_fits(b, a, [&](size_t k, size_t) { return is_entry_for(b[k], key); }));
        return;
    }
    const std::string entry = trim(key) + "=" + value;
    if (a.size() == b.size()) {
        // Replaced in place, with the line's own line end.
        size_t diff = 0, at = 0;
        for (size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) ++diff, at = i;
        FUZZ_CHECK(diff == 1 && is_entry_for(b[at], key));
        FUZZ_CHECK(without_eol(a[at]) == entry);
        FUZZ_CHECK(a[at].substr(without_eol(a[at]).size()) == b[at].substr(without_eol(b[at]).size()));
        return;
    }
    // Added: the entry, perhaps after a new section header; a last line
    // without a line end first gains one.
    FUZZ_CHECK(a.size() > b.size());
    auto added = [&](size_t k, size_t d) {
        if (d == 1) return without_eol(a[k]) == entry;
        return d == 2 && without_eol(a[k]) == std::string("[").append(trim(sec)).append("]") &&
               without_eol(a[k + 1]) == entry;
    };
    if (block_fits(a, b, added)) return;
    std::vector<std::string> base = b;
    FUZZ_CHECK(!b.empty() && b.back().back() != '\n' && gained_eol(b.back(), a[b.size() - 1]));
    base.back() = a[b.size() - 1];
    FUZZ_CHECK(block_fits(a, base, added));
}

// The profile code says on standard error why a write failed: thousands of
// lines a second here, and none of them news.
struct Quiet {
    int saved = dup(2);
    Quiet()
    {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~Quiet()
    {
        dup2(saved, 2);
        close(saved);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_windir = fuzz_scratch_folder("profile");
    platform_set_windows_directory(g_windir.c_str());
    g_path = g_windir + "/control.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t flags = in.ConsumeIntegral<uint8_t>();
    const std::string section = in.ConsumeRandomLengthString(64);
    const std::string key = in.ConsumeRandomLengthString(64);
    const std::string value = in.ConsumeRandomLengthString(128);
    const std::string file = in.ConsumeRemainingBytesAsString();
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out << file;
    }

    // Reads, into buffers of every size up to a little past the value.
    const int cb = 1 + flags % 32;
    std::vector<char> buf((size_t)cb + 1, '\x7E');
    const int n = GetPrivateProfileString(section.c_str(), key.c_str(), "dflt", buf.data(), cb, "control.ini");
    FUZZ_CHECK(n >= 0 && n < cb && buf[(size_t)n] == '\0' && buf[(size_t)cb] == '\x7E');
    (void)GetPrivateProfileInt(section.c_str(), key.c_str(), -1, "control.ini");
    FUZZ_CHECK(slurp(g_path) == file);

    // One write: a value, a key taken out, or a section taken out.
    const char* k = (flags & 0x40) ? nullptr : key.c_str();
    const char* v = (flags & 0x80) ? nullptr : value.c_str();
    BOOL ok;
    {
        Quiet quiet;
        ok = WritePrivateProfileString(section.c_str(), k, v, "control.ini");
    }
    const std::string after = slurp(g_path);
    if (!ok) {
        FUZZ_CHECK(after == file);
        return 0;
    }
    check_write(file, after, section.c_str(), k, v);
    if (k && v) {
        std::vector<char> back(value.size() + 2);
        GetPrivateProfileString(section.c_str(), k, "(missing)", back.data(), (int)back.size(), "control.ini");
        FUZZ_CHECK(std::string(back.data()) == trim(v));
    } else if (k) {
        // The first line of the key went; a second one may now answer.
        (void)GetPrivateProfileInt(section.c_str(), k, 0, "control.ini");
    }
    return 0;
}
