// What front ends ask of the program: the saver's command line, its
// protection and the settings a run overrides, each as the program itself
// then sees it.
#include "program/molvane_program.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/host.h"
#include "platform/kernel/profile_overrides.h"
#include "program/gasmain.h"
#include "tests/rows.h"
#include "tests/temp_dir.h"

namespace {

TEST(ProgramInterface, SaverRunIsTheWholeTextWithoutRegardToCase)
{
    // The text must be one letter s in either case with at most one '-' or '/' before it; a blank
    // on either side or a second letter makes it something else.
    for (const char* text : {"/s", "/S", "-s", "-S", "s", "S"}) EXPECT_TRUE(program_saver_run(text)) << text;
    for (const char* text : {"", "/s ", " /s", "/c", "c", "--s", "/s/s", "/ss"})
        EXPECT_FALSE(program_saver_run(text)) << "[" << text << "]";
}

class ProgramSettings : public InTempDir {
protected:
    ProgramSettings() : InTempDir("program") {}
    void TearDown() override
    {
        profile_overrides_clear();
        InTempDir::TearDown();
    }
    void ini(const std::string& lines) { std::ofstream(dir + "/control.ini", std::ios::binary) << lines; }
};

struct ProtectedCase {
    const char* name;
    const char* file;
    bool expect;
};
const ProtectedCase kProtected[] = {
    {"no file", "", false},
    {"on", "[ScreenSaver.Molvane]\nPWProtected=1\n", true},
    {"any case and blanks, 3", "[screensaver.molvane]\n pwprotected = 3 \n", true},
    {"off", "[ScreenSaver.Molvane]\nPWProtected=0\n", false},
    {"in the shared section", "[ScreenSaver]\nPWProtected=1\n", false},  // not the saver's
};
using ProgramProtected = Rows<ProgramSettings, ProtectedCase>;

TEST_P(ProgramProtected, IsTheSaversOwnSwitchReadAfresh)
{
    const ProtectedCase& c = GetParam();
    ini(c.file);
    platform_set_windows_directory(dir.c_str());
    EXPECT_EQ(program_protected(), c.expect) << c.file;
}
INSTANTIATE_TEST_SUITE_P(, ProgramProtected, testing::ValuesIn(kProtected), row_name);

TEST_F(ProgramSettings, OverridesReachTheProgramsKeysAndOnlyThoseGiven)
{
    ini("[ScreenSaver.Molvane]\nNumberOfBalls=20\nBallSpeed=300\nTimerInteval=40\n");
    // The -1 stands for a value not given: the speed stays at the file's 300, while 7 and 15
    // replace 20 and 40.
    program_override_settings(7, -1, 15);
    platform_set_windows_directory(dir.c_str());
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", szNrBallsName, 0, "control.ini"), 7);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", szBallSpeedName, 0, "control.ini"), 300);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", szTimerIntevalName, 0, "control.ini"), 15);
}

}  // namespace
