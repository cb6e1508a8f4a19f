// The profile file's Windows form: the same bytes and rules as on POSIX
// (the lock, the replace that never tears the file, stale copies removed,
// odd files left alone), with the system's own processes, kills and files.
#include "platform/host.h"
#include "platform/kernel/profile.h"
#include "platform/win16.h"
#include "tests/platform/win32_system.h"
#include "tests/win32_process.h"
#include "tests/rows.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kIni[] = "control.ini";

std::string g_windir;
void SetWindir(const std::string& dir)
{
    g_windir = dir;
    platform_set_windows_directory(g_windir.c_str());
}

std::string Str(LPCSTR section, LPCSTR key, LPCSTR def = "")
{
    char buf[256];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, kIni);
    return buf;
}

class ProfileOnWindows : public InTempDir {
protected:
    ProfileOnWindows() : InTempDir("profile") {}
    void SetUp() override
    {
        InTempDir::SetUp();
        SetWindir(dir + "\\windows");
    }
    void TearDown() override
    {
        // Read-only files must be writable again to be removed.
        std::error_code error;
        for (const auto& e : fs::recursive_directory_iterator(dir, error))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, error);
        InTempDir::TearDown();
    }

    std::string Path() const { return g_windir + "\\" + kIni; }

    static void Put(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::set<std::string> Names(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    // This executable again, running the child test in the same folder.
    static std::unique_ptr<Win32Process> Child(const std::string& role)
    {
        return std::make_unique<Win32Process>("", "--gtest_filter=ProfileChild.Runs", "MOLVANE_CHILD",
                                              role + "|" + g_windir);
    }
    static int Wait(Win32Process& p)
    {
        int code = -1;
        return p.ended_within(60000, &code) ? code : -1;
    }
};

}  // namespace

// What a child started by the tests below does, named by MOLVANE_CHILD as
// "ROLE|WINDOWS DIRECTORY"; skipped in an ordinary run.
TEST(ProfileChild, Runs)
{
    const char* env = std::getenv("MOLVANE_CHILD");
    if (!env) GTEST_SKIP() << "only as a child of the profile tests";
    const std::string given = env;
    const std::string role = given.substr(0, given.find('|'));
    SetWindir(given.substr(given.find('|') + 1));
    if (role == "saver") {
        for (unsigned i = 0;; ++i) WritePrivateProfileString("S", "Counter", std::to_string(i).c_str(), kIni);
    }
    if (role == "reader") {
        std::exit(Str("S", "Counter").empty() ? 1 : 0);
    }
    // "writer N": 100 keys of its own.
    int failed = 0;
    for (int i = 0; i < 100; ++i) {
        std::string key = role + "k" + std::to_string(i);
        failed += WritePrivateProfileString("S", key.c_str(), std::to_string(i).c_str(), kIni) != TRUE;
    }
    std::exit(failed ? 1 : 0);
}

TEST_F(ProfileOnWindows, ANameWithoutAFolderLivesInTheWindowsDirectoryByteForByte)
{
    Put(Path(), "; kept\r\n[Desktop]\r\nWallpaper=(None)\r\n\r\n[S]\r\nk = old \r\n");
    EXPECT_EQ(Str("s", "K"), "old");
    ASSERT_EQ(WritePrivateProfileString("S", "k", "new", kIni), TRUE);
    ASSERT_EQ(WritePrivateProfileString("S", "added", "1", kIni), TRUE);
    EXPECT_EQ(file_text(Path()), "; kept\r\n[Desktop]\r\nWallpaper=(None)\r\n\r\n[S]\r\nk=new\r\nadded=1\r\n");
    // A path of its own is taken as it is, with either kind of slash.
    const std::string other = dir + "/elsewhere\\other.ini";
    ASSERT_EQ(WritePrivateProfileString("T", "x", "y", other.c_str()), TRUE);
    EXPECT_EQ(file_text(other), "[T]\nx=y\n");
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
}

TEST_F(ProfileOnWindows, TwoWritersAtOnceLoseNothing)
{
    ASSERT_EQ(WritePrivateProfileString("S", "start", "1", kIni), TRUE);
    auto a = Child("w0"), b = Child("w1");
    ASSERT_TRUE(a->started() && b->started());
    EXPECT_EQ(Wait(*a), 0);
    EXPECT_EQ(Wait(*b), 0);
    for (const char* w : {"w0", "w1"})
        for (int i = 0; i < 100; ++i) {
            std::string key = w + std::string("k") + std::to_string(i);
            EXPECT_EQ(GetPrivateProfileInt("S", key.c_str(), 65535, kIni), (UINT)i) << key;
        }
    std::string text = file_text(Path());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 200);
}

// Saves killed at random moments over a file of a megabyte and more, so that
// a save takes a while: the file is always whole, the old one or the new;
// a copy that a killed save left is gone after a run that only reads.
TEST_F(ProfileOnWindows, AKilledSaveNeverTearsTheFile)
{
    std::string filler = "[Desktop]\n";
    while (filler.size() < (1u << 20) + 12345) filler += "Pattern" + std::to_string(filler.size()) + "=(filler)\n";
    Put(Path(), filler + "[S]\nCounter=start\n");
    unsigned seed = 19;
    for (int kill_no = 0; kill_no < 12; ++kill_no) {
        auto saver = Child("saver");
        ASSERT_TRUE(saver->started());
        seed = seed * 1103515245u + 12345u;
        sleep_ms(150 + (seed >> 16) % 200);
        saver->kill();
        const std::string text = file_text(Path());
        ASSERT_EQ(text.compare(0, filler.size(), filler), 0) << "kill " << kill_no << ": the file is torn";
        ASSERT_EQ(text.rfind("[S]\nCounter=", filler.size()), filler.size()) << "kill " << kill_no;
        ASSERT_EQ(text.back(), '\n') << "kill " << kill_no;
    }
    auto reader = Child("reader");
    EXPECT_EQ(Wait(*reader), 0);
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
    EXPECT_EQ(WritePrivateProfileString("S", "Counter", "end", kIni), TRUE);
    EXPECT_NE(file_text(Path()).find("\n[S]\nCounter=end\n"), std::string::npos);
}

// What the next save removes: a copy of our own, under our name, a plain
// file; whatever else stands beside the file stays.
TEST_F(ProfileOnWindows, TheNextSaveRemovesOnlyCopiesOfItsOwn)
{
    Put(Path(), "[S]\nk=v\n");
    Put(Path() + ".molvane-save-Ab3xY9", "[S]\nk=old\n");
    const std::set<std::string> others = {"control.ini.backup", "control.ini.molvane-save-short", "control.ini.Xy12Ab",
                                          "other.ini.molvane-save-Ab3xY9"};
    for (const std::string& name : others) Put(g_windir + "\\" + name, "mine");
    fs::create_directory(Path() + ".molvane-save-fold00");
    EXPECT_EQ(WritePrivateProfileString("S", "k", "v", kIni), TRUE);  // nothing to change
    std::set<std::string> want = others;
    want.insert({"control.ini", "control.ini.lock", "control.ini.molvane-save-fold00"});
    EXPECT_EQ(Names(g_windir), want);
    for (const std::string& name : others) EXPECT_EQ(file_text(g_windir + "\\" + name), "mine") << name;
}

namespace {

// control.ini as nobody meant it to be: it reads as the defaults and is
// never replaced, and what stands there stays.
struct OddFile {
    const char* name;
    std::function<void(const std::string& ini)> make;
    const char* read;  // k of [S]
    const char* why;   // in the reason of the refused write
};

const OddFile kOddFiles[] = {
    {"a folder", [](const std::string& ini) { fs::create_directories(ini + "\\inside"); }, "default", "folder"},
    {"a read-only file",
     [](const std::string& ini) {
         std::ofstream(ini, std::ios::binary) << "[S]\nk=1\n";
         fs::permissions(ini, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
     },
     "1", "read-only"},
    {"a file past 4 MiB",
     [](const std::string& ini) { std::ofstream(ini, std::ios::binary) << "[S]\nk=1\n"
                                                                       << std::string(5 << 20, ';'); },
     "default", "4 MiB"},
    {"a folder in place of the lock",
     [](const std::string& ini) {
         std::ofstream(ini, std::ios::binary) << "[S]\nk=1\n";
         fs::create_directories(ini + ".lock");
     },
     "1", ".lock"},
};

using OddFiles = Rows<ProfileOnWindows, OddFile>;

}  // namespace

TEST_P(OddFiles, ReadAsFoundAndNeverReplaced)
{
    const OddFile& row = GetParam();
    fs::create_directories(g_windir);
    row.make(Path());
    auto before = [&] {
        std::vector<std::string> tree;
        for (const auto& e : fs::recursive_directory_iterator(g_windir))
            if (e.path().filename() != "control.ini.lock" || !e.is_regular_file())
                tree.push_back(e.path().string() + (e.is_regular_file() ? " " + file_text(e.path().string()) : ""));
        return tree;
    };
    const std::vector<std::string> tree = before();
    EXPECT_EQ(Str("S", "k", "default"), row.read);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "2", kIni), FALSE);
    EXPECT_NE(std::string(ProfileWriteFailure()).find(row.why), std::string::npos) << ProfileWriteFailure();
    EXPECT_EQ(before(), tree);
}

INSTANTIATE_TEST_SUITE_P(, OddFiles, testing::ValuesIn(kOddFiles), row_name);
