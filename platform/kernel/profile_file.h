// KERNEL: the profile file's life on disk, beneath the text rules of
// profile.cpp: where a file name points, reading it whole, and replacing it
// in one step under its lock file, so that a second writer, a crash or a
// full disk never loses an entry or leaves half a file. Each system has its
// own form (profile_file.cpp for POSIX, profile_file_win32.cpp for Windows);
// both keep the same bytes and the same rules.
#pragma once

#include <functional>
#include <string>

// The profile file as found: its text, or why there is none to use.
struct ProfileFileText {
    enum Kind { Present, Missing, Unusable } kind = Missing;
    std::string data;
    std::string why;  // for Unusable
};

// The path of a profile file name: one without a folder lives in the
// Windows directory (windows_directory). False when it names none and there
// is no Windows directory to put it in.
bool profile_file_path(const std::string& windows_directory, const char* file, std::string* path);

// Reads the file at path (at the end of any links). Only a regular file of
// at most 4 MiB is a profile file; whatever else stands there is unusable.
// Once a run for each file, when no save holds its lock, the copies that a
// killed save left beside it are removed.
ProfileFileText read_profile_file(const std::string& path);

// Under the file's lock: reads it, gives its text to edit (empty for a
// missing file), and replaces it with what edit returns, unless that is the
// same text (or, for a missing file, empty). "" on success, else the reason.
// A file that cannot be read is never replaced: that would throw its entries
// away.
std::string rewrite_profile_file(const std::string& path, const std::function<std::string(const std::string&)>& edit);
