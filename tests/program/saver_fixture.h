// Runs the real program headless: its module loaded into a fresh platform, a
// control.ini of the test's own, and input scripted on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/molvane.h"
#include "host/headless/headless.h"
#include "platform/probe.h"
#include "program/molvane_module.h"
#include "program/gasgraph.h"
#include "program/gasmain.h"
#include "program/password.h"
#include "program/skeleton.h"
#include "tests/temp_dir.h"

class SaverTest : public InTempDir {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    SaverTest() : InTempDir("saver"), windir_(dir) {}

    void SetUp() override
    {
        InTempDir::SetUp();
        // The program's own state lives for the process; a new run of the
        // program starts from nothing.
        ResetProgramGlobals();
    }

    void TearDown() override
    {
        host_.reset();
        InTempDir::TearDown();
    }

    // The saver's section of control.ini, e.g. "NumberOfBalls=0\nBallSpeed=0".
    void settings(const std::string& lines)
    {
        std::ofstream(windir_ / "control.ini", std::ios::binary) << "[ScreenSaver.Molvane]\n" << lines << "\n";
    }

    // A password as the dialogs store it.
    static std::string converted(std::string s)
    {
        ConvertString(s.data());
        return s;
    }
    // Protection on and, unless empty, a password stored as the dialogs store it.
    void protect(const std::string& password, const std::string& extra = "")
    {
        settings("PWProtected=1\nNumberOfBalls=10\n" + extra + "[ScreenSaver]\nPassword=" + converted(password));
    }

    HeadlessHost& host(int width = kWidth, int height = kHeight)
    {
        if (!host_) {
            HeadlessHost::Options o;
            o.width = width;
            o.height = height;
            o.windows_directory = windir_.string();
            host_ = std::make_unique<HeadlessHost>(o);
            instance_ = platform_load_module(molvane_module);
        }
        return *host_;
    }

    // Where the pointer stands when the program starts; the saver window
    // takes its baseline there when it appears under it.
    void pointer_at(int x, int y)
    {
        host();
        platform_place_pointer(x, y);
    }

    // Runs "molvane <cmdline>" until it ends by itself or `stop` ms have
    // passed (then its owner ends it); returns the exit code and leaves the
    // time of the end in ended_at.
    int run(const char* cmdline, uint64_t stop = 5000, HINSTANCE previous = 0)
    {
        HeadlessHost& h = host();
        h.stop_at(stop);
        const int code = h.run_winmain(WinMain, instance_, cmdline, previous);
        ended_at = h.now();
        return code;
    }

    std::filesystem::path windir_;
    std::unique_ptr<HeadlessHost> host_;
    HINSTANCE instance_ = 0;
    uint64_t ended_at = 0;
};
