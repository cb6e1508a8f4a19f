// What the fuzz targets share: a scratch folder per process and a check that
// stops the run with the failed condition (libFuzzer then saves the input).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                              \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// In memory where the machine has it: every write syncs file and folder.
inline std::string fuzz_scratch_folder(const char* name)
{
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / ("molvane-fuzz-" + std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Removed when the process ends normally; a crash leaves it for a look.
    static std::string keep;
    keep = dir.string();
    std::atexit([] { std::filesystem::remove_all(keep); });
    return keep;
}

#include <fstream>

#include "host/headless/headless.h"
#include "platform/probe.h"
#include "program/molvane_module.h"

// The program on a headless platform, set up once per process: runs of a
// dialog cost milliseconds, a new platform far more.
struct FuzzProgram {
    HeadlessHost* host;
    HINSTANCE instance;
    std::string windir;

    static FuzzProgram& get(const char* name)
    {
        static FuzzProgram p = [name] {
            FuzzProgram f;
            f.windir = fuzz_scratch_folder(name);
            HeadlessHost::Options o;
            o.windows_directory = f.windir;
            f.host = new HeadlessHost(o);  // lives as long as the process
            f.instance = platform_load_module(molvane_module);
            return f;
        }();
        return p;
    }

    void put_ini(const std::string& text) const
    {
        std::ofstream(windir + "/control.ini", std::ios::binary | std::ios::trunc) << text;
    }
};
