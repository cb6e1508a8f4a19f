// A fresh folder under /tmp for one test, removed with all it holds.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
public:
    // The path stays empty when the folder could not be made.
    explicit TempDir(const std::string& tag)
    {
        std::string pattern = "/tmp/molvane-" + tag + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir() { remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Whether the folder and everything in it are gone.
    bool remove()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
        return !error;
    }

    std::string path;
};
