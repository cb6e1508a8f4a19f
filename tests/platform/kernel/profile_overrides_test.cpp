// This run's settings over the profile: the profile calls hand them out in
// place of the file's, for their own names only, and nothing is written.
#include "platform/host.h"
#include "platform/win16.h"
#include "platform/kernel/profile_overrides.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Lays settings for one run over real profile files in a temporary Windows directory and checks
// what the profile calls then return. An override goes in through profile_override and is held in
// the process, apart from the file, so reads see it first and fall back to the file, then to the
// caller's default. The fixture points the platform at windir_ before a test and clears the
// overrides after it. Snapshots of the folder show that reading with overrides leaves the disk as
// it was.
class ProfileOverrides : public InTempDir {
protected:
    // The folder is only named here, not made; a test that wants a profile file makes it first,
    // and one test relies on its absence.
    ProfileOverrides() : InTempDir("overrides"), windir_(dir + "/windows") {}
    void SetUp() override
    {
        InTempDir::SetUp();
        platform_set_windows_directory(windir_.c_str());
    }
    void TearDown() override
    {
        // Overrides belong to the process and not to the fixture, so any left here would answer
        // the reads of the next test.
        profile_overrides_clear();
        InTempDir::TearDown();
    }

    // Every path under the test's folder with its bytes.
    std::set<std::string> everything() const
    {
        // Path and bytes go into one entry, so a file added, removed or changed makes two
        // snapshots differ.
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            out.insert(e.path().string() + "=" + (e.is_regular_file() ? file_text(e.path().string()) : ""));
        return out;
    }

    static std::string text(const char* section, const char* key, const char* file = "control.ini")
    {
        char buf[64];
        // The default is a text that no row expects, so a key that was not found cannot pass for a
        // value.
        GetPrivateProfileString(section, key, "<default>", buf, sizeof buf, file);
        return buf;
    }

    const std::string windir_;
};

TEST_F(ProfileOverrides, OnlyTheirOwnNamesAreOverriddenAndNothingIsWritten)
{
    fs::create_directories(windir_);
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the snapshot is taken. Binary mode keeps the CR LF endings.
    std::ofstream(windir_ + "/control.ini", std::ios::binary)
        << "[ScreenSaver.Molvane]\r\nNumberOfBalls=20\r\nBallSpeed=300\r\nTimerInteval=25\r\n"
        << "[Other]\r\nNumberOfBalls=5\r\n";
    std::ofstream(windir_ + "/other.ini", std::ios::binary) << "[ScreenSaver.Molvane]\nNumberOfBalls=3\n";
    const std::set<std::string> before = everything();

    profile_override("control.ini", "ScreenSaver.Molvane", "NumberOfBalls", "7");
    profile_override("control.ini", "ScreenSaver.Molvane", "BallSpeed", "1");
    profile_override("control.ini", "ScreenSaver.Molvane", "BallSpeed", "0");  // the last one counts

    struct Case {
        const char *section, *key, *file;
        UINT number;
    } cases[] = {
        {"ScreenSaver.Molvane", "NumberOfBalls", "control.ini", 7},
        {"screensaver.molvane", "NUMBEROFBALLS", "CONTROL.INI", 7},  // names fold their case
        {"  ScreenSaver.Molvane ", " NumberOfBalls", "control.ini", 7},
        {"ScreenSaver.Molvane", "BallSpeed", "control.ini", 0},
        {"ScreenSaver.Molvane", "TimerInteval", "control.ini", 25},  // not overridden: the file's
        {"Other", "NumberOfBalls", "control.ini", 5},                // another section
        {"ScreenSaver.Molvane", "NumberOfBalls", "other.ini", 3},    // another file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ": " << c.section << "/" << c.key);
        // The default of 99 is in no row either. The number and the text are read by separate
        // calls, and both must see the override.
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, 99, c.file), c.number) << c.section << "/" << c.key;
        EXPECT_EQ(text(c.section, c.key, c.file), std::to_string(c.number)) << c.section << "/" << c.key;
    }
    EXPECT_EQ(everything(), before);

    profile_overrides_clear();
    // The file's own 20 comes back, so the 7 lay over the file and had not replaced it.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "NumberOfBalls", 99, "control.ini"), 20u);
}

TEST_F(ProfileOverrides, TheLatestCountsWhateverTheCaseOfItsNames)
{
    profile_override("control.ini", "ScreenSaver.Molvane", "BallSpeed", "1");
    // Both spellings must land on one entry. Were they kept apart, the exact spelling asked for
    // first would still find the old 1.
    profile_override("CONTROL.INI", "screensaver.molvane", "BALLSPEED", "4");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "BallSpeed", 99, "control.ini"), 4u);
    EXPECT_EQ(GetPrivateProfileInt("SCREENSAVER.MOLVANE", "ballspeed", 99, "Control.ini"), 4u);
}

TEST_F(ProfileOverrides, WithoutAFileTheyAreServedAndNoFileAppears)
{
    profile_override("control.ini", "ScreenSaver.Molvane", "TimerInteval", "50");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "TimerInteval", 10, "control.ini"), 50u);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "NumberOfBalls", 50, "control.ini"), 50u);
    // Neither setting an override nor reading through it may make the Windows directory.
    EXPECT_FALSE(fs::exists(windir_));
}

TEST_F(ProfileOverrides, AWriteGoesToTheFileWhileTheRunKeepsItsOverride)
{
    profile_override("control.ini", "ScreenSaver.Molvane", "NumberOfBalls", "7");
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Molvane", "NumberOfBalls", "30", "control.ini"));
    // The file now says 30, yet the read still gives 7: a write changes what later runs find, not
    // what this run sees.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "NumberOfBalls", 0, "control.ini"), 7u);
    const std::string ini = file_text(windir_ + "/control.ini");
    EXPECT_NE(ini.find("NumberOfBalls=30"), std::string::npos) << ini;
}

}  // namespace
