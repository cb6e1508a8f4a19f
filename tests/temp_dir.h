// A fresh folder under /tmp (on Windows the user's temporary folder) for one
// test, removed with all it holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

class TempDir {
public:
    // The path stays empty when the folder could not be made.
    explicit TempDir(const std::string& tag)
    {
#ifdef _WIN32
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::random_device random;
        for (int tries = 0; tries < 100 && path.empty() && !error; ++tries) {
            std::filesystem::path p = base / ("molvane-" + tag + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(p, error)) path = p.string();
        }
#else
        std::string pattern = "/tmp/molvane-" + tag + "-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
#endif
    }
    ~TempDir() { remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Whether the folder and everything in it are gone.
    bool remove()
    {
        std::error_code error;
        if (!path.empty() && !kept_) std::filesystem::remove_all(path, error);
        return !error;
    }

    // Leaves the folder where it is, for a look after a failure.
    void keep() { kept_ = true; }

    std::string path;

private:
    bool kept_ = false;
};

// A test that runs in a fresh folder of its own, `dir`, gone after it.
class InTempDir : public testing::Test {
protected:
    explicit InTempDir(const std::string& tag) : tmp(tag), dir(tmp.path) {}
    void SetUp() override { ASSERT_FALSE(dir.empty()) << "no temporary folder"; }
    void TearDown() override { EXPECT_TRUE(tmp.remove()); }

    TempDir tmp;
    std::string dir;
};

// A file's whole text, byte for byte; "" when it cannot be read.
inline std::string file_text(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
