// The profile file: reads, in-place edits, atomic replacement and its refusals.
#include "platform/host.h"
#include "platform/win16.h"
#include "platform/kernel/profile.h"
#include "platform/probe.h"
#include "tests/rows.h"
#include "tests/planted_links.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// The platform's Windows directory, here a folder of the running test.
std::string g_windir;
// Drives the profile calls against real files in a temporary folder, then checks the values read,
// the exact bytes, names and modes left on disk, and the lines on standard error. SetWindir tells
// the platform its Windows directory and keeps the same path in g_windir, from which the fixture
// builds its own paths, so a test changes folder through it alone. Tables of rows feed the
// parameterised tests. Where saves must overlap or be killed halfway, child processes are forked,
// and they share nothing with the parent but the files.
void SetWindir(const std::string& dir)
{
    g_windir = dir;
    platform_set_windows_directory(g_windir.c_str());
}

// A bare name, which the platform looks up in its Windows directory.
const char kIni[] = "control.ini";

// Gives a test its folder and the helpers that make files and look at them without going through
// the profile calls, so that what the calls report can be held against what is on disk.
class ProfileFile : public InTempDir {
protected:
    ProfileFile() : InTempDir("profile") {}
    void SetUp() override
    {
        InTempDir::SetUp();
        // The folder is named but not made. It appears with the first Put or the first successful
        // write, and tests of a missing file rely on that.
        SetWindir(dir + "/windows");
    }

    // Built anew at each call, so it follows a later SetWindir.
    std::string Path() const { return g_windir + "/" + kIni; }

    // Makes a file with exactly these bytes, over an old one if there is one, and any parent
    // folders it lacks. An empty path means the profile file itself.
    void Put(const std::string& text, const std::string& path = "")
    {
        std::string target = path.empty() ? Path() : path;
        fs::create_directories(fs::path(target).parent_path());
        // Binary mode keeps line endings as given, and the temporary stream closes at the end of
        // the statement, so the next call reads the whole text.
        std::ofstream(target, std::ios::binary) << text;
    }

    // Lists one level of a folder, which is how a test sees a lock file or a leftover copy.
    static std::set<std::string> Names(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    static unsigned Mode(const std::string& path)
    {
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        // Keeps the permission bits with setuid, setgid and sticky, and drops the file type. As
        // stat follows links, a link gives the mode of its target.
        return st.st_mode & 07777;
    }

    // Reads through the profile call and checks on the way that the returned count is the length
    // of the text. Null names and defaults go through untouched, so tests can pass them. Values
    // must be shorter than 256 bytes, or they come back cut.
    static std::string Str(LPCSTR section, LPCSTR key, LPCSTR def = "", LPCSTR file = kIni)
    {
        char buf[256];
        int n = GetPrivateProfileString(section, key, def, buf, sizeof buf, file);
        EXPECT_EQ((size_t)n, std::strlen(buf));
        return buf;
    }

    // A failed write says so in exactly one line that names the file.
    static void ExpectOneLine(const std::string& err, const std::string& path)
    {
        // With a start of 0, rfind can match at the front only, so this asks whether the line
        // begins with the prefix.
        EXPECT_EQ(err.rfind("molvane: cannot write " + path + ": ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.back(), '\n');
    }

    // Everything under a folder as it stands, links and special files included,
    // without following any: what a refused or a followed write must keep.
    static std::map<std::string, std::string> Tree(const std::string& root)
    {
        std::map<std::string, std::string> tree;
        // By default the iterator lists a link to a folder but does not enter it, so a loop of
        // links cannot trap it.
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            // Names are relative and start with a slash, as in "/windows/control.ini"; the tables
            // of expected changes use the same form.
            std::string name = e.path().string().substr(root.size());
            // The entry's own type is taken, not its target's: a dangling link or a loop raises no
            // error, and a FIFO is never opened, which would block.
            fs::file_status st = e.symlink_status();
            // Our own lock file may appear beside the profile file.
            if (name.ends_with("/control.ini.lock") && fs::is_regular_file(st)) continue;
            // Links are told apart first, so a link is recorded by where it points and not by what
            // it leads to. A regular file carries its mode in decimal: 0600 is written 384 and
            // 0640 is 416.
            if (fs::is_symlink(st))
                tree[name] = "link " + fs::read_symlink(e.path()).string();
            else if (fs::is_regular_file(st))
                tree[name] = "file " + std::to_string(Mode(e.path().string())) + " " + file_text(e.path().string());
            else if (fs::is_fifo(st))
                tree[name] = "fifo";
            else
                tree[name] = "folder";
        }
        return tree;
    }
};

// Two names for one fixture, so that reads and writes form suites that can be run apart.
class ProfileRead : public ProfileFile {};
class ProfileWrite : public ProfileFile {};

TEST_F(ProfileRead, MissingFileSectionOrKeyGivesTheDefault)
{
    // Captured over the whole test, because a missing file, section or key is an ordinary case and
    // must print nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "TimerInteval", 10, kIni), 10);
    EXPECT_EQ(Str("ScreenSaver", "Password", "dflt"), "dflt");

    // The first line stands before any header and so belongs to no section; the second section
    // lacks a key that the first one has.
    Put("NumberOfBalls=9\n"
        "[Other]\nTimerInteval=3\n"
        "[ScreenSaver.Molvane]\nBallSpeed=7\n");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "BallSpeed", 201, kIni), 7);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "TimerInteval", 10, kIni), 10);   // only in [Other]
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "NumberOfBalls", 50, kIni), 50);  // before any section
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver", "BallSpeed", 201, kIni), 201);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "BallSpeed", 201, "other.ini"), 201);
    EXPECT_EQ(Str("ScreenSaver", "Password"), "");
    // A null default counts as an empty one, and a null section or key on the next lines gives the
    // default.
    EXPECT_EQ(Str("ScreenSaver", "Password", nullptr), "");
    EXPECT_EQ(Str(nullptr, "Password", "d"), "d");
    EXPECT_EQ(Str("ScreenSaver.Molvane", nullptr, "d"), "d");
    // The result is 16 bits wide, so a default of -1 comes back as 65535.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver", "Password", -1, kIni), 65535);

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ProfileRead, NamesIgnoreCaseAndSurroundingBlanks)
{
    // Blanks may stand around the header, inside its brackets and on both sides of the equals
    // sign. The third line is the upper-case form of a name that is asked for below in lower case.
    Put("  [  screensaver.MOLVANE ]\t\n"
        "\tballspeed \t=\t 321 \t\n"
        "[\xC9T\xC9 \x8A\x8C\x8E\x9F]\n"
        "\xE9t\xE9=1\n"
        "[\xD7]\n"
        "k=2\n");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Molvane", "BallSpeed", 0, kIni), 321);
    EXPECT_EQ(GetPrivateProfileInt(" \tSCREENSAVER.molvane ", " BALLSPEED\t", 0, kIni), 321);
    EXPECT_EQ(GetPrivateProfileInt("\xE9t\xE9 \x9A\x9C\x9E\xFF", "\xC9T\xC9", 0, kIni), 1);
    EXPECT_EQ(GetPrivateProfileInt("\xD7", "K", 0, kIni), 2);
    // A fold that just took 0x20 off every high byte would turn 0xF7 into 0xD7, find that section
    // and return 2.
    EXPECT_EQ(GetPrivateProfileInt("\xF7", "k", 0, kIni), 0);  // the division sign has no upper case
}

TEST_F(ProfileRead, NumbersAreLeadingDecimalDigitsUpTo65535)
{
    // Reading skips leading blanks and stops at the first byte that is not a digit, so "0x10"
    // gives 0 and "1.9" gives 1. With no digit in front, a sign or a quote included, the default
    // of 9 comes back. Larger numbers stop at 65535 and do not wrap: 65536 would otherwise read as
    // 0.
    const struct {
        const char* text;
        UINT value;
    } rows[] = {
        {"10", 10}, {" 42abc", 42}, {"12 34", 12},    {"1.9", 1},       {"007", 7},
        {"0", 0},   {"0x10", 0},    {"65535", 65535}, {"65536", 65535}, {"99999999999999999999", 65535},
        {"abc", 9}, {"-5", 9},      {"+5", 9},        {"", 9},          {"\"5\"", 9},
    };
    // Row i becomes key ki in a single section, so the row's place in the table is its key in both
    // loops.
    std::string file = "[S]\n";
    for (size_t i = 0; i < std::size(rows); ++i)
        file.append("k").append(std::to_string(i)).append("=").append(rows[i].text).append("\n");
    Put(file);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << '"' << rows[i].text << '"');
        EXPECT_EQ(GetPrivateProfileInt("S", std::string("k").append(std::to_string(i)).c_str(), 9, kIni), rows[i].value)
            << '"' << rows[i].text << '"';
    }
}

TEST_F(ProfileRead, StringIsCutToTheBuffer)
{
    Put("[ScreenSaver]\nPassword=ABCDEFGHIJKLMNOPQRSTUVWXY\n");
    // Three bytes more than the size of 21 passed below; they must keep their '#' after the call.
    char buf[24];
    std::memset(buf, '#', sizeof buf);
    // The size counts the NUL, so 21 takes 20 letters of the 25, and the count returned is that of
    // the letters.
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "", buf, 21, kIni), 20);
    EXPECT_STREQ(buf, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(std::string(buf + 21, 3), "###");

    std::memset(buf, '#', sizeof buf);
    // The default is cut by the same rule as a value from the file.
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Missing", "abcdefghijklmnopqrstuvwxy", buf, 21, kIni), 20);
    EXPECT_STREQ(buf, "abcdefghijklmnopqrst");

    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "", buf, 1, kIni), 0);
    EXPECT_EQ(buf[0], '\0');
    std::memset(buf, '#', sizeof buf);
    // With a size of 0 or less there is no room even for the NUL, so nothing may be written; a
    // size of 1 above still gets its NUL.
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "", buf, 0, kIni), 0);
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "", buf, -1, kIni), 0);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "", nullptr, 21, kIni), 0);
}

struct Written {
    const char* name;
    const char* value;
};

// Values that a parser could take for syntax: quotes it might strip, a second equals sign, a
// comment mark, a header. An empty value is a key that exists, not a missing one.
const Written kWritten[] = {
    {"double quotes", "\"quoted\""},
    {"single quotes", "'single'"},
    {"an equals sign and a semicolon", "a = b ; c"},
    {"brackets", "[x]"},
    {"an equals sign alone", "="},
    {"bytes above 127 and a control character", "\xA9\xFF\x80\x9F\x01"},
    {"nothing", ""},
};

using ProfileValue = Rows<ProfileFile, Written>;

// Writes the value, a second key after it and a name of high bytes, then reads all three back.
// Reading with the default "missing" tells an empty value from a key that was lost.
TEST_P(ProfileValue, WrittenReadsBackByteForByte)
{
    const char* value = GetParam().value;
    ASSERT_EQ(WritePrivateProfileString("S", "k0", value, kIni), TRUE);
    ASSERT_EQ(WritePrivateProfileString("S", "k1", "after", kIni), TRUE);
    ASSERT_EQ(WritePrivateProfileString("\xE9t\xE9", "\xFF", "x", kIni), TRUE);
    EXPECT_EQ(Str("S", "k0", "missing"), value);
    EXPECT_EQ(Str("S", "k1", "missing"), "after");  // the value took no line but its own
    EXPECT_EQ(Str("\xC9T\xC9", "\x9F"), "x");
}

INSTANTIATE_TEST_SUITE_P(, ProfileValue, testing::ValuesIn(kWritten), row_name);

TEST_F(ProfileRead, AWrittenValueStandsInTheFileAsItIs)
{
    ASSERT_EQ(WritePrivateProfileString("S", "k0", "\"quoted\"", kIni), TRUE);
    // The newline in front shows that the key starts its own line after the header, and the one
    // behind that nothing was added to the value.
    EXPECT_NE(file_text(Path()).find("\nk0=\"quoted\"\n"), std::string::npos);
}

struct LineEnd {
    const char* name;
    const char* eol;
};

const LineEnd kLineEnds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}};

using ProfileLineEnd = Rows<ProfileFile, LineEnd>;

TEST_P(ProfileLineEnd, FilesReadTheSame)
{
    const std::string eol = GetParam().eol;
    std::string path = dir + "/abs.ini";  // a name with a folder is taken as it is
    // The last line has no ending and must be read all the same. In the CR LF row a CR kept by
    // mistake would show at the end of "one".
    Put("[S]" + eol + "a=one" + eol + "b=two", path);
    EXPECT_EQ(Str("S", "a", "", path.c_str()), "one");
    EXPECT_EQ(Str("S", "b", "", path.c_str()), "two");
    // The bare name leads to the Windows directory, where no file was made, so the two paths do
    // not mix.
    EXPECT_EQ(Str("S", "a"), "");
}

INSTANTIATE_TEST_SUITE_P(, ProfileLineEnd, testing::ValuesIn(kLineEnds), row_name);

TEST_F(ProfileWrite, CreatesFolderFileSectionAndKey)
{
    // None of the three folders exists yet, so the write has to make the whole chain.
    SetWindir(dir + "/a/b/windows");
    ASSERT_EQ(WritePrivateProfileString("ScreenSaver", "Password", "XYZ", kIni), TRUE);
    EXPECT_EQ(file_text(Path()), "[ScreenSaver]\nPassword=XYZ\n");
    // Each folder made on the way is for its owner alone, not just the last one, and so is the new
    // file with 0600.
    EXPECT_EQ(Mode(dir + "/a"), 0700u);
    EXPECT_EQ(Mode(dir + "/a/b"), 0700u);
    EXPECT_EQ(Mode(g_windir), 0700u);
    EXPECT_EQ(Mode(Path()), 0600u);
    // The lock file stays after a save; a temporary copy does not.
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
    EXPECT_EQ(Str("SCREENSAVER", "password"), "XYZ");
}

// A file as someone wrote it by hand.
const std::string kHand = "; written by hand\r\n"
                          "[ScreenSaver]\r\n"
                          "Password=old\r\n"
                          "\r\n"
                          "[ScreenSaver.Molvane]\r\n"
                          "  TimerInteval = 10 ; note\n"
                          "garbage \xB0 line\r\n"
                          "NumberOfBalls=50\r\n"
                          "\tBallSpeed\t=\t201\r\n"
                          "PWProtected=0";

// One edit with the whole file before and after it. A null value removes the key, and a null key
// removes the section.
struct Edit {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Rows copy kHand while static objects are being set up, in order of definition within the file,
// so kHand must stay above this table.
const Edit kEdits[] = {
    // replaced in place, each line keeping its own ending
    {"a key replaced in place", kHand, "ScreenSaver.Molvane", "NumberOfBalls", "77",
     "; written by hand\r\n[ScreenSaver]\r\nPassword=old\r\n\r\n[ScreenSaver.Molvane]\r\n"
     "  TimerInteval = 10 ; note\ngarbage \xB0 line\r\nNumberOfBalls=77\r\n\tBallSpeed\t=\t201\r\nPWProtected=0"},
    {"a key in other letters and blanks replaced", kHand, "screensaver.molvane", " timerinteval ", "25",
     "; written by hand\r\n[ScreenSaver]\r\nPassword=old\r\n\r\n[ScreenSaver.Molvane]\r\n"
     "timerinteval=25\ngarbage \xB0 line\r\nNumberOfBalls=50\r\n\tBallSpeed\t=\t201\r\nPWProtected=0"},
    // added after the section's last key; a last line gets an ending first
    {"a key added after a last line without an ending", kHand, "ScreenSaver.Molvane", "Extra", "x",
     "; written by hand\r\n[ScreenSaver]\r\nPassword=old\r\n\r\n[ScreenSaver.Molvane]\r\n"
     "  TimerInteval = 10 ; note\ngarbage \xB0 line\r\nNumberOfBalls=50\r\n\tBallSpeed\t=\t201\r\n"
     "PWProtected=0\r\nExtra=x\r\n"},
    {"a key added after the sections last key", "[A]\nx=1\n; comment\n\n[B]\ny=2\n", "A", "z", "3",
     "[A]\nx=1\nz=3\n; comment\n\n[B]\ny=2\n"},
    {"a key added to an empty section", "[A]\n\n[B]\ny=2\n", "A", "z", "3", "[A]\nz=3\n\n[B]\ny=2\n"},
    // a new section goes at the end, in the first line's ending
    {"a new section in CR LF", "[B]\r\ny=2", "C", "k", "v", "[B]\r\ny=2\r\n[C]\r\nk=v\r\n"},
    {"a new section in the first lines ending", "[B]\ny=2\r\n", " C ", "k", "v", "[B]\ny=2\r\n[C]\nk=v\n"},
    // the first of two sections or keys of one name
    {"the first of two keys of one name", "[S]\nk=1\nk=2\n[S]\nk=3\nj=4\n", "S", "k", "9",
     "[S]\nk=9\nk=2\n[S]\nk=3\nj=4\n"},
    {"a key added to the first of two sections", "[S]\nk=1\nk=2\n[S]\nk=3\nj=4\n", "S", "j", "5",
     "[S]\nk=1\nk=2\nj=5\n[S]\nk=3\nj=4\n"},
    // no value takes the key's line out, no key the whole section
    {"a key taken out", kHand, "ScreenSaver", "Password", nullptr,
     "; written by hand\r\n[ScreenSaver]\r\n\r\n[ScreenSaver.Molvane]\r\n"
     "  TimerInteval = 10 ; note\ngarbage \xB0 line\r\nNumberOfBalls=50\r\n\tBallSpeed\t=\t201\r\nPWProtected=0"},
    {"a section taken out", kHand, "ScreenSaver", nullptr, nullptr,
     "; written by hand\r\n[ScreenSaver.Molvane]\r\n"
     "  TimerInteval = 10 ; note\ngarbage \xB0 line\r\nNumberOfBalls=50\r\n\tBallSpeed\t=\t201\r\nPWProtected=0"},
    {"a missing key taken out", kHand, "ScreenSaver", "Missing", nullptr, kHand},
};

using ProfileEdit = Rows<ProfileFile, Edit>;

TEST_P(ProfileEdit, ChangesOnlyItsOwnLine)
{
    const Edit& row = GetParam();
    Put(row.before);
    EXPECT_EQ(WritePrivateProfileString(row.section, row.key, row.value, kIni), TRUE);
    // The whole text is compared and not just the key, so a changed ending, comment or blank line
    // elsewhere fails the row.
    EXPECT_EQ(file_text(Path()), row.after) << row.section << " / " << (row.key ? row.key : "(null)");
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
}

INSTANTIATE_TEST_SUITE_P(, ProfileEdit, testing::ValuesIn(kEdits), row_name);

TEST_F(ProfileWrite, ReplacedFileKeepsItsMode)
{
    Put("[S]\nk=1\n");
    // A mode other than the 0600 of new files: a save puts a new file in the old one's place, and
    // would lose the mode if it did not carry it over.
    ASSERT_EQ(chmod(Path().c_str(), 0644), 0);
    ASSERT_EQ(WritePrivateProfileString("S", "k", "2", kIni), TRUE);
    EXPECT_EQ(file_text(Path()), "[S]\nk=2\n");
    EXPECT_EQ(Mode(Path()), 0644u);
}

TEST_F(ProfileWrite, RefusesWhatWouldBreakTheFile)
{
    // Each row would read back as something else. "a]b" closes its header early, "a=b" splits at
    // the wrong sign, "[T]" as a key looks like a header and " ;k" like a comment, and a CR or LF
    // starts a new line, so the value "\n[T]" would open a section of its own. Names of blanks
    // alone are empty once trimmed.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } rows[] = {
        {nullptr, "k", "v"}, {"", "k", "v"},     {" \t", "k", "v"}, {"a]b", "k", "v"},
        {"a\nb", "k", "v"},  {"a\rb", "k", "v"}, {"S", "", "v"},    {"S", "\t ", "v"},
        {"S", "a=b", "v"},   {"S", "a\nb", "v"}, {"S", "a\r", "v"}, {"S", "[T]", "v"},
        {"S", " ;k", "v"},   {"S", "k", "a\nb"}, {"S", "k", "a\r"}, {"S", "k", "\n[T]"},
    };
    const std::string before = "[S]\nk=v\n";
    Put(before);
    for (const auto& row : rows) {
        // Keys and values are streamed as they are, so a row must not hold a null in either; a
        // null value would also ask for a removal and not a write.
        SCOPED_TRACE(testing::Message() << (row.section ? row.section : "(null)") << " / " << row.key << " = "
                                        << row.value);
        testing::internal::CaptureStderr();
        EXPECT_EQ(WritePrivateProfileString(row.section, row.key, row.value, kIni), FALSE);
        ExpectOneLine(testing::internal::GetCapturedStderr(), Path());
    }
    EXPECT_EQ(file_text(Path()), before);
    // No lock file either: the names are refused before anything is made on disk.
    EXPECT_EQ(Names(g_windir), std::set<std::string>{"control.ini"});
}

TEST_F(ProfileWrite, FolderThatCannotBeMadeFailsCleanly)
{
    // A regular file takes the place of the Windows directory, so no folder can be made there and
    // no file opened below it.
    std::ofstream(g_windir) << "not a folder";
    testing::internal::CaptureStderr();
    EXPECT_EQ(WritePrivateProfileString("ScreenSaver", "Password", "XYZ", kIni), FALSE);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver", "Password", 3, kIni), 3);
    // The read in between gave its default and printed nothing, so the write's line is all there
    // is.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "molvane: cannot write " + Path() + ": Not a directory\n");
    EXPECT_EQ(Names(dir), std::set<std::string>{"windows"});
    EXPECT_EQ(file_text(g_windir), "not a folder");
}

TEST_F(ProfileWrite, FullDiskKeepsTheOldFile)
{
    // The file is 2494 bytes: 4 for the header, then 10 keys of 11 bytes, 90 of 12 and 100 of 13.
    // Half of that, 1247, is the limit below, so a full copy cannot be written.
    std::string before = "[S]\n";
    for (int i = 0; i < 200; ++i) before += "key" + std::to_string(i) + "=value\n";
    Put(before);

    // A file size limit makes every write past it fail, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so that the process may raise it again
    // afterwards without privileges.
    small.rlim_cur = before.size() / 2;
    // Going past the limit sends SIGXFSZ, which kills the process by default. When it is ignored,
    // the write fails with EFBIG and the save gets to handle it.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    testing::internal::CaptureStderr();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BOOL ok = WritePrivateProfileString("S", "key7", "changed", kIni);
    // Lifted at once after the save, before anything can fail or return: the limit holds for the
    // whole process, the test's own output files included.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::string err = testing::internal::GetCapturedStderr();
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ok, FALSE);
    ExpectOneLine(err, Path());
    EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
    // The old file is whole, and the half-written copy is gone from the folder.
    EXPECT_EQ(file_text(Path()), before);
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
}

// Two processes add keys to one section at the same time. A save reads the file, changes it and
// puts it back, so without a lock held over all three steps one process would put back a text that
// lacks the other's latest key.
TEST_F(ProfileWrite, TwoWritersAtOnceLoseNothing)
{
    const int kKeys = 200;
    pid_t children[2];
    // Both children are started before either is waited for, so that their saves overlap.
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int failed = 0;
            for (int i = 0; i < kKeys; ++i) {
                std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
                // Counts writes that failed; the child can report no more than its exit status, as
                // failed checks in it would not reach the parent.
                failed += WritePrivateProfileString("S", key.c_str(), std::to_string(i).c_str(), kIni) != TRUE;
            }
            // Leaves without running exit handlers or flushing output buffers, both inherited from
            // the parent, and without returning into the test runner.
            _exit(failed ? 1 : 0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kKeys; ++i) {
            std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
            EXPECT_EQ(GetPrivateProfileInt("S", key.c_str(), 65535, kIni), i) << key;
        }
    std::string text = file_text(Path());
    // One header and 400 keys make 401 lines. More would mean a second header or a key written
    // twice.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * kKeys);
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
}

// Saves killed at random moments, over a file of a megabyte and more so that
// a save takes a while: the file is always whole, old or new, and a copy
// that a killed save left (only a named one can be left) is gone after the
// next save. Both ways of making the copy: unnamed until it is whole, and
// named from the start, as on a file system without unnamed files.
struct CopyWay {
    const char* name;
    bool unnamed;
};

const CopyWay kCopyWays[] = {{"unnamed copies", true}, {"named copies", false}};

using KilledSave = Rows<ProfileFile, CopyWay>;

TEST_P(KilledSave, LeavesNothingBehind)
{
    const bool unnamed = GetParam().unnamed;
    // The lines are named after the size of the text so far, starting with "Pattern10". The size
    // only grows, so no name comes twice.
    std::string filler = "[Desktop]\n";
    while (filler.size() < (1u << 20) + 12345) filler += "Pattern" + std::to_string(filler.size()) + "=(filler)\n";
    const int kKills = 40;
    // Set before the forks, so the children inherit it. With 0 unnamed files work as usual; in the
    // other row making one fails, and the save falls back to a named copy.
    platform_fail(PlatformFault::UnnamedFile, unnamed ? 0 : -1);
    // The counter's section stands last, so a save leaves the filler in front of it byte for byte,
    // and that is checked after each kill.
    Put(filler + "[S]\nCounter=start\n");
    // A fixed seed gives the same delays in every run, though not the same moments within a save.
    unsigned seed = 19;
    int left = 0;  // kills after which a named copy stood beside the file, for the record
    for (int kill_no = 0; kill_no < kKills; ++kill_no) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves without end; the kill is the only way out, so the child never returns into the
            // test runner.
            for (unsigned i = 0;; ++i) WritePrivateProfileString("S", "Counter", std::to_string(i).c_str(), kIni);
        }
        // Waits between 2 ms and just under 42 ms, so a kill may fall before, inside or between
        // saves.
        usleep(2000 + rand_r(&seed) % 40000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must have died by a signal, not ended by itself.
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string text = file_text(Path());
        // The filler must be there from the first byte on; a short file or one written halfway
        // fails here.
        ASSERT_EQ(text.compare(0, filler.size(), filler), 0) << "kill " << kill_no << ": the file is torn";
        // The search runs backwards from the end of the filler, so a match at exactly that place
        // means that the section follows the filler directly.
        ASSERT_EQ(text.rfind("[S]\nCounter=", filler.size()), filler.size()) << "kill " << kill_no;
        // The last line has its ending, so the counter was not cut off.
        ASSERT_EQ(text.back(), '\n') << "kill " << kill_no;
        // The profile file and its lock file make two names; a third is a copy that the killed
        // save had no time to remove.
        left += Names(g_windir).size() > 2;
    }
    // The fault is lifted in the parent, so the reader and the last save below run as usual.
    platform_fail(PlatformFault::UnnamedFile, 0);
    // A run that only reads removes them too: a saver started afresh.
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    // Reads in a process of its own and hands the result back as its status. The names are checked
    // straight afterwards, before any save, so the read itself must have removed the leftover.
    if (reader == 0) _exit(Str("S", "Counter").empty() ? 1 : 0);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
    EXPECT_EQ(WritePrivateProfileString("S", "Counter", "end", kIni), TRUE);
    EXPECT_EQ(Names(g_windir), (std::set<std::string>{"control.ini", "control.ini.lock"}));
    EXPECT_NE(file_text(Path()).find("\n[S]\nCounter=end\n"), std::string::npos);
    // Printed and not checked: how many kills leave a copy depends on timing.
    std::printf("%s: %d saves killed, %d left a copy until the next save\n", unnamed ? "unnamed" : "named", kKills,
                left);
}

INSTANTIATE_TEST_SUITE_P(, KilledSave, testing::ValuesIn(kCopyWays), row_name);

// What the next save removes, or the first read of a run when no save holds
// the lock: a copy of our own, under our name, a regular file; whatever else
// stands beside the file stays as it is.
struct Tidier {
    // The name also serves as the name of the row's Windows directory.
    const char* name;
    // Must leave the file's text as it is; the call carries its own check.
    std::function<void()> tidy;
};

const Tidier kTidiers[] = {
    {"a save", [] { EXPECT_EQ(WritePrivateProfileString("S", "k", "v", kIni), TRUE); }},  // nothing to change
    {"a read", [] { EXPECT_EQ(GetPrivateProfileInt("S", "n", 0, kIni), 5u); }},
};

using ProfileCopies = Rows<ProfileFile, Tidier>;

TEST_P(ProfileCopies, TheNextSaveOrRunRemovesOnlyCopiesOfItsOwn)
{
    const Tidier& way = GetParam();
    SetWindir(dir + "/" + way.name);
    Put("[S]\nk=v\nn=5\n");
    Put("", Path() + ".lock");  // left by an earlier save
    // The one file that must go: the profile file's full name, the marker and six characters, as a
    // killed save leaves it.
    Put("[S]\nk=old\n", Path() + ".molvane-save-Ab3xY9");
    // Near misses that belong to someone else: a tail of five characters instead of six, a name
    // without the marker, and a copy of another profile file.
    const std::set<std::string> others = {"control.ini.backup", "control.ini.molvane-save-short", "control.ini.Xy12Ab",
                                          "other.ini.molvane-save-Ab3xY9"};
    for (const std::string& name : others) Put("mine", g_windir + "/" + name);
    // This link and the folder below have names of the right form, so only their type keeps them
    // from being removed.
    ASSERT_EQ(symlink("control.ini", (Path() + ".molvane-save-link00").c_str()), 0);
    ASSERT_EQ(mkdir((Path() + ".molvane-save-fold00").c_str(), 0700), 0);

    way.tidy();
    std::set<std::string> want = others;
    want.insert(
        {"control.ini", "control.ini.lock", "control.ini.molvane-save-link00", "control.ini.molvane-save-fold00"});
    EXPECT_EQ(Names(g_windir), want);
    // The contents are checked as well, as a file emptied or written over would still have its
    // name.
    for (const std::string& name : others) EXPECT_EQ(file_text(g_windir + "/" + name), "mine") << name;
}

INSTANTIATE_TEST_SUITE_P(, ProfileCopies, testing::ValuesIn(kTidiers), row_name);

// control.ini as nobody meant it to be, and as editors and dotfile managers
// leave it. A file that cannot be used reads as the defaults with one line
// on standard error and is never replaced; one that can be is edited where
// it lives, and nothing else changes. A row: how the file is made, what
// reading and writing it do.
struct OddFile {
    // A row's name tells what stands at the profile file's path.
    const char* name;
    // Gets the test's root folder and the path of the profile file. The Windows directory exists
    // by then, but nothing is in it.
    std::function<void(const std::string& root, const std::string& ini)> make;
    std::string read;       // k of [S], or "default"
    const char* readLine;   // what the line on reading says, or null for none
    const char* writeLine;  // what a write of k=2 fails with, or null when it works
    // The files that change when the write works (from the root), and their text.
    std::map<std::string, std::string> changed;
};
// In the last two rows the final CR belongs to the value and the line has no ending. The save adds
// CR LF, giving "j=v\r\r\n": a reader takes off one CR LF and keeps the first CR. A lone LF would
// have joined with that CR into an ordinary ending and shortened the value.
const OddFile kOddFiles[] = {
    {"a FIFO",
     [](auto&, auto& ini) { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); },
     "default",
     "it is not a regular file",
     "it is not a regular file",
     {}},
    {"a link to /dev/zero",
     [](auto&, auto& ini) { fs::create_symlink("/dev/zero", ini); },
     "default",
     "it is not a regular file",
     "it is not a regular file",
     {}},
    {"a folder",
     [](auto&, auto& ini) { fs::create_directory(ini); },
     "default",
     "it is a folder",
     "it is a folder",
     {}},
    {"larger than 4 MiB",
     [](auto&, auto& ini) { std::ofstream(ini, std::ios::binary) << "[S]\nk=1\n" + std::string(4 << 20, ';'); },
     "default",
     "larger than 4 MiB",
     "larger than 4 MiB",
     {}},
    {"a link to a file in another folder",
     [](auto& root, auto& ini) {
         // The link is relative to the folder it stands in, so it leads from windows to the dots
         // folder beside it. The target's mode of 0640 must outlast the edit.
         fs::create_directories(root + "/dots");
         std::ofstream(root + "/dots/control.ini") << "[S]\nk=1\n";
         fs::permissions(root + "/dots/control.ini", fs::perms(0640));
         fs::create_symlink("../dots/control.ini", ini);
     },
     "1",
     nullptr,
     nullptr,
     {{"/dots/control.ini", "file 416 [S]\nk=2\n"}}},
    {"a chain of two links",
     [](auto& root, auto& ini) {
         // The first link is absolute and the second relative, so "deep/real.ini" has to be
         // resolved from the dots folder and not from the Windows directory. Both links must still
         // be there after the write.
         fs::create_directories(root + "/dots/deep");
         std::ofstream(root + "/dots/deep/real.ini") << "[S]\nk=1\n";
         fs::permissions(root + "/dots/deep/real.ini", fs::perms(0600));
         fs::create_symlink("deep/real.ini", root + "/dots/hop.ini");
         fs::create_symlink(root + "/dots/hop.ini", ini);
     },
     "1",
     nullptr,
     nullptr,
     {{"/dots/deep/real.ini", "file 384 [S]\nk=2\n"}}},
    {"a dangling link",
     [](auto& root, auto& ini) { fs::create_symlink(root + "/gone.ini", ini); },
     "default",
     "which does not exist",
     "which does not exist",
     {}},
    {"a loop of links",
     [](auto& root, auto& ini) {
         // Each link points at the other, so following them never ends at a file.
         fs::create_symlink(ini, root + "/other.ini");
         fs::create_symlink(root + "/other.ini", ini);
     },
     "default",
     "Too many levels of symbolic links",
     "Too many levels of symbolic links",
     {}},
    {"a planted link as its lock file",
     [](auto& root, auto& ini) {
         std::ofstream(ini) << "[S]\nk=1\n";
         // The link's target does not exist. Opening the lock file through it would create
         // "victim", which the comparison of the trees would show.
         fs::create_symlink(root + "/victim", ini + ".lock");
     },
     "1",
     nullptr,
     "control.ini.lock is a symbolic link",
     {}},
    {"read-only in a writable folder",
     [](auto&, auto& ini) {
         std::ofstream(ini) << "[S]\nk=1\n";
         // A writable folder would allow the file to be replaced in spite of its mode, so the save
         // has to look at the mode itself.
         fs::permissions(ini, fs::perms(0444));
     },
     "1",
     nullptr,
     "the file is read-only",
     {}},
    {"a byte order mark",
     [](auto&, auto& ini) { std::ofstream(ini) << "\xEF\xBB\xBF[S]\r\nk=1\r\n"; },
     "1",
     nullptr,
     nullptr,
     {{"/windows/control.ini", "file 384 \xEF\xBB\xBF[S]\r\nk=2\r\n"}}},
    {"a byte order mark alone",
     [](auto&, auto& ini) { std::ofstream(ini) << "\xEF\xBB\xBF"; },
     "default",
     nullptr,
     nullptr,
     {{"/windows/control.ini", "file 384 \xEF\xBB\xBF[S]\nk=2\n"}}},
    {"a last line that ends in a lone CR",
     [](auto&, auto& ini) { std::ofstream(ini) << "[S]\nj=v\r"; },
     "default",
     nullptr,
     nullptr,
     {{"/windows/control.ini", "file 384 [S]\nj=v\r\r\nk=2\n"}}},
    {"another section last, ending in a lone CR",
     [](auto&, auto& ini) { std::ofstream(ini) << "[T]\nj=v\r"; },
     "default",
     nullptr,
     nullptr,
     {{"/windows/control.ini", "file 384 [T]\nj=v\r\r\n[S]\nk=2\n"}}},
};
using BrokenOrOddFile = Rows<ProfileWrite, OddFile>;

// Makes the odd file, reads it, writes to it and compares the whole folder with what the row
// allows to change. The order counts: the snapshot comes before the first profile call, and the
// lines of the read and of the write are captured apart.
TEST_P(BrokenOrOddFile, KeepsEveryByteItDoesNotOwn)
{
    const OddFile& row = GetParam();
    fs::create_directories(g_windir);
    row.make(dir, Path());
    // Sets a known mode whatever the umask was, so that the expected "file 384" holds. Links are
    // left out, since permissions would go through to their targets, and so is the read-only row,
    // which needs its 0444.
    if (fs::is_regular_file(fs::symlink_status(Path())) && Mode(Path()) != 0444)
        fs::permissions(Path(), fs::perms(0600));
    const std::map<std::string, std::string> before = Tree(dir);
    // Read ahead only for rows that can be written. The three reads below must print one line
    // between them, so an unreadable file is told of once, and a read here would use that line up
    // before the capture starts.
    const std::string j = row.changed.empty() ? "" : Str("T", "j", "none") + Str("S", "j", "none");

    testing::internal::CaptureStderr();
    EXPECT_EQ(Str("S", "k", "default"), row.read);
    // A default of 7 appears nowhere in the files, so it shows that the number did not come from
    // one.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, kIni), row.read == "default" ? 7u : 1u);
    EXPECT_EQ(Str("S", "k", "default"), row.read);
    std::string err = testing::internal::GetCapturedStderr();
    if (row.readLine) {
        EXPECT_EQ(err.rfind("molvane: cannot read " + Path() + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(row.readLine), std::string::npos) << err;
        // One line for all three reads, not one for each.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
        EXPECT_EQ(err, "");
    }

    testing::internal::CaptureStderr();
    BOOL ok = WritePrivateProfileString("S", "k", "2", kIni);
    err = testing::internal::GetCapturedStderr();
    // Starts from the snapshot and lays the row's changes over it; with no changes listed, the
    // write must leave the folder as it found it.
    std::map<std::string, std::string> after = before;
    for (const auto& [name, text] : row.changed) after[name] = text;
    EXPECT_EQ(Tree(dir), after);
    if (row.writeLine) {
        EXPECT_EQ(ok, FALSE);
        ExpectOneLine(err, Path());
        EXPECT_NE(err.find(row.writeLine), std::string::npos) << err;
        // The prefix "molvane: cannot write " is 22 characters long, and the newline at the end is
        // one more, hence 23. What remains, the path and the reason, is what ProfileWriteFailure
        // must return.
        EXPECT_EQ(std::string(ProfileWriteFailure()), err.substr(22, err.size() - 23));
    } else {
        EXPECT_EQ(ok, TRUE) << err;
        EXPECT_EQ(Str("S", "k"), "2");
        EXPECT_EQ(Str("T", "j", "none") + Str("S", "j", "none"), j);  // a lone CR stays in its value
        // A write that succeeds leaves no failure text behind.
        EXPECT_STREQ(ProfileWriteFailure(), "");
    }
}
INSTANTIATE_TEST_SUITE_P(, BrokenOrOddFile, testing::ValuesIn(kOddFiles), row_name);

// control.ini through a link that someone else could have planted reads
// as the defaults, with one line, and a write is refused, keeping the bytes
// the link leads to; one through a link of our own is edited where it lives.
using ProfileThroughALink = Rows<ProfileWrite, PlantedLink>;
// Plants a link as the row describes, reads and writes through it, then looks at the target and at
// the link directly.
TEST_P(ProfileThroughALink, FollowsOnlyALinkTheKernelWould)
{
    const PlantedLink& row = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files away";
    const std::string shared = dir + "/shared";
    Planted planted;
    // A fatal failure inside a helper ends only the helper; this wrapper ends the test as well, so
    // nothing goes on with a half-made setup.
    ASSERT_NO_FATAL_FAILURE(plant_link(row, shared, kIni, dir + "/notes.ini", "[S]\nk=1\n", &planted));
    // The folder part of the planted path, so that the bare file name leads through the link.
    SetWindir(planted.path.substr(0, planted.path.rfind('/')));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Str("S", "k", "default"), row.followed ? "1" : "default");
    BOOL ok = WritePrivateProfileString("S", "k", "2", kIni);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, row.followed ? TRUE : FALSE) << err;
    // Read straight from the target, past the link and the profile calls: a refused write must
    // leave k=1 there.
    EXPECT_EQ(file_text(planted.target), row.followed ? "[S]\nk=2\n" : "[S]\nk=1\n");
    if (!row.followed) {
        EXPECT_NE(err.find(std::strerror(EACCES)), std::string::npos) << err;
        // Nothing made where a folder's link points: no lock file, no copy.
        if (row.on_the_way) {
            // The link here is a folder on the way, so a lock file or copy put beside the profile
            // file would land in the target's folder.
            const std::string there = planted.target.substr(0, planted.target.rfind('/'));
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(there)) names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{kIni}) << there;
        }
    }
    struct stat st;
    // Looks at the link itself, where stat would follow it. A save that renamed its copy onto the
    // link would have left a regular file in its place.
    ASSERT_EQ(lstat(planted.link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is gone";
}
INSTANTIATE_TEST_SUITE_P(, ProfileThroughALink, testing::ValuesIn(kPlantedLinks), row_name);

TEST_F(ProfileWrite, SettingsStandInTheOrderWritten)
{
    // A section is there already, so the first write has to add its own at the end, and the later
    // ones go below that section's last key.
    Put("[ScreenSaver]\nPassword=abc\n");
    const char* section = "ScreenSaver.Molvane";
    EXPECT_EQ(WritePrivateProfileString(section, "TimerInteval", "10", kIni), TRUE);
    EXPECT_EQ(WritePrivateProfileString(section, "NumberOfBalls", "50", kIni), TRUE);
    EXPECT_EQ(WritePrivateProfileString(section, "BallSpeed", "201", kIni), TRUE);
    EXPECT_EQ(WritePrivateProfileString(section, "PWProtected", "0", kIni), TRUE);
    // The keys stand in the order of the calls, and the section that was there before is
    // unchanged.
    EXPECT_EQ(file_text(Path()),
              "[ScreenSaver]\nPassword=abc\n"
              "[ScreenSaver.Molvane]\nTimerInteval=10\nNumberOfBalls=50\nBallSpeed=201\nPWProtected=0\n");
    EXPECT_EQ(GetPrivateProfileInt(section, "BallSpeed", 0, kIni), 201);
}

}  // namespace
