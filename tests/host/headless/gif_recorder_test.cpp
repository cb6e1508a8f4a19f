#include "host/headless/gif_recorder.h"
#include "gif_decode.h"
#include "tests/planted_links.h"
#include "tests/rows.h"
#include "tests/temp_dir.h"

#include <dirent.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 8, H = 6;

class GifRecorderTest : public InTempDir {
protected:
    GifRecorderTest() : InTempDir("gif"), path(dir + "/out.gif") {}
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string path;
    std::vector<uint32_t> screen = std::vector<uint32_t>(W * H, 0);
};

TEST_F(GifRecorderTest, FramesHoldWhatChangedAtTheTimersPace)
{
    GifRecorder rec;
    std::string error;
    ASSERT_TRUE(rec.begin(path, W, H, 1000, &error)) << error;
    rec.frame(screen.data(), W, 1000);  // all black
    screen[2 * W + 3] = 0x00FFFF;       // a cyan pixel
    screen[4 * W + 6] = 0x000080;       // and a dark blue one
    rec.frame(screen.data(), W, 1020);
    rec.frame(screen.data(), W, 1040);  // no change: the previous frame lasts longer
    screen[2 * W + 3] = 0;
    screen[0] = 0x010203;  // off the palette: shown as the nearest colour, black
    rec.frame(screen.data(), W, 1060);
    ASSERT_TRUE(rec.finish(1100, &error)) << error;
    EXPECT_EQ(rec.frames_written(), 3);
    EXPECT_EQ(files(), std::vector<std::string>{"out.gif"});  // no temporary file left

    Decoded d = decode(path);
    ASSERT_EQ(d.frames, 3);
    EXPECT_TRUE(d.loops_forever);
    EXPECT_EQ(d.delays, (std::vector<int>{2, 4, 4}));
    // First frame whole; then only the box around the changes.
    EXPECT_EQ(d.boxes[0].Width, W);
    EXPECT_EQ(d.boxes[0].Height, H);
    EXPECT_EQ(d.boxes[1].Left, 3);
    EXPECT_EQ(d.boxes[1].Top, 2);
    EXPECT_EQ(d.boxes[1].Width, 4);
    EXPECT_EQ(d.boxes[1].Height, 3);
    EXPECT_EQ(d.boxes[2].Left, 3);
    EXPECT_EQ(d.boxes[2].Top, 2);
    EXPECT_EQ(d.boxes[2].Width, 1);
    EXPECT_EQ(d.boxes[2].Height, 1);
    EXPECT_EQ(d.pictures[1][2 * W + 3], 0x00FFFFu);
    EXPECT_EQ(d.pictures[1][4 * W + 6], 0x000080u);
    EXPECT_EQ(d.pictures[2][2 * W + 3], 0u);
    EXPECT_EQ(d.pictures[2][4 * W + 6], 0x000080u);  // kept: not disposed, not redrawn
}

TEST_F(GifRecorderTest, FailureLeavesNoFileAndKeepsTheOldOne)
{
    std::string error;
    {
        GifRecorder rec;
        EXPECT_FALSE(rec.begin(dir + "/missing/out.gif", W, H, 0, &error));
        EXPECT_NE(error.find("missing"), std::string::npos) << error;
    }
    // Abandoned before finish: the file already there stays as it was.
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("old", f);
    fclose(f);
    {
        GifRecorder rec;
        ASSERT_TRUE(rec.begin(path, W, H, 0, &error)) << error;
        rec.frame(screen.data(), W, 0);
    }
    EXPECT_EQ(files(), std::vector<std::string>{"out.gif"});
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
}

// The path may name a link, which is followed: the file it names is replaced
// and the link stays. Whatever else is there and is not a regular file that
// may be written is refused before anything is recorded, and stays as it was.
struct Target {
    const char* name;
    void (*make)(const std::string& path, const std::string& other);
    const char* refusal;  // null: the recording lands in other/real.gif
};
void read_only(const std::string& file)
{
    FILE* f = fopen(file.c_str(), "w");
    fclose(f);
    chmod(file.c_str(), 0444);
}
const Target kTargets[] = {
    {"a link to a file in another folder",
     [](const std::string& path, const std::string& other) {
         FILE* f = fopen((other + "/real.gif").c_str(), "w");
         fclose(f);
         EXPECT_EQ(symlink("other/real.gif", path.c_str()), 0);
     },
     nullptr},
    {"a FIFO", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0600); },
     "it is not a regular file"},
    {"a folder", [](const std::string& path, const std::string&) { mkdir(path.c_str(), 0700); },
     "it is not a regular file"},
    {"a link to a device",
     [](const std::string& path, const std::string&) { EXPECT_EQ(symlink("/dev/full", path.c_str()), 0); },
     "it is not a regular file"},
    {"a dangling link",
     [](const std::string& path, const std::string&) { EXPECT_EQ(symlink("other/gone.gif", path.c_str()), 0); },
     "which does not exist"},
    {"a loop of links",
     [](const std::string& path, const std::string&) { EXPECT_EQ(symlink("out.gif", path.c_str()), 0); },
     "Too many levels of symbolic links"},
    {"a read-only file", [](const std::string& path, const std::string&) { read_only(path); }, "it is read-only"},
    {"a link to a read-only file",
     [](const std::string& path, const std::string& other) {
         read_only(other + "/real.gif");
         EXPECT_EQ(symlink("other/real.gif", path.c_str()), 0);
     },
     "it is read-only"},
};
using GifTarget = Rows<GifRecorderTest, Target>;

TEST_P(GifTarget, ALinkIsFollowedAndOnlyARegularFileIsReplaced)
{
    const Target& row = GetParam();
    const std::string other = dir + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    row.make(path, other);
    struct stat before, after;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    std::string error;
    {
        GifRecorder rec;
        bool begun = rec.begin(path, W, H, 0, &error);
        EXPECT_EQ(begun, row.refusal == nullptr) << error;
        if (begun) {
            rec.frame(screen.data(), W, 0);
            EXPECT_TRUE(rec.finish(100, &error)) << error;
        } else {
            EXPECT_EQ(error.rfind("cannot record to " + path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(row.refusal), std::string::npos) << error;
        }
    }
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_EQ(before.st_ino, after.st_ino);
    std::vector<std::string> names = files();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other", "out.gif"}));
    struct stat real;
    if (stat((other + "/real.gif").c_str(), &real) == 0) {
        if (row.refusal) {
            EXPECT_EQ(real.st_size, 0);  // refused: as it was
            EXPECT_EQ(real.st_mode & 0777, 0444u);
        } else {
            EXPECT_EQ(decode(other + "/real.gif").frames, 1);
        }
        unlink((other + "/real.gif").c_str());
    }
    DIR* d = opendir(other.c_str());
    int left = 0;
    while (dirent* e = readdir(d)) left += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(left, 0);  // no temporary file beside the target
    if (S_ISDIR(after.st_mode))
        rmdir(path.c_str());
    else
        unlink(path.c_str());
    rmdir(other.c_str());
}
INSTANTIATE_TEST_SUITE_P(, GifTarget, testing::ValuesIn(kTargets), row_name);

// A new file in a folder reached through a link of our own (a recordings
// folder linked into place) is made there.
TEST_F(GifRecorderTest, ANewFileThroughAFoldersLinkIsMadeWhereItLeads)
{
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0700), 0);
    ASSERT_EQ(symlink("real", (dir + "/via").c_str()), 0);
    std::string error;
    {
        GifRecorder rec;
        ASSERT_TRUE(rec.begin(dir + "/via/new.gif", W, H, 0, &error)) << error;
        rec.frame(screen.data(), W, 0);
        EXPECT_TRUE(rec.finish(100, &error)) << error;
    }
    EXPECT_EQ(decode(dir + "/real/new.gif").frames, 1);
}

// A recording through a link that someone else could have planted is
// refused before anything is written, and the file it leads to keeps its
// bytes; one through a link of the recorder's own replaces that file.
using RecordingThroughALink = Rows<GifRecorderTest, PlantedLink>;
TEST_P(RecordingThroughALink, FollowsOnlyALinkTheKernelWould)
{
    const PlantedLink& row = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files away";
    const std::string shared = dir + "/shared";
    Planted planted;
    ASSERT_NO_FATAL_FAILURE(plant_link(row, shared, "demo.gif", dir + "/notes.txt", "my notes\n", &planted));
    std::string error;
    GifRecorder rec;
    const bool begun = rec.begin(planted.path, W, H, 0, &error);
    EXPECT_EQ(begun, row.followed) << error;
    if (begun) {
        rec.frame(screen.data(), W, 0);
        EXPECT_TRUE(rec.finish(100, &error)) << error;
        EXPECT_EQ(decode(planted.target).frames, 1);
    } else {
        EXPECT_EQ(error, "cannot record to " + planted.path + ": " + std::strerror(EACCES));
        EXPECT_EQ(file_text(planted.target), "my notes\n");
    }
    struct stat st;
    ASSERT_EQ(lstat(planted.link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is gone";
}
INSTANTIATE_TEST_SUITE_P(, RecordingThroughALink, testing::ValuesIn(kPlantedLinks), row_name);

}  // namespace
