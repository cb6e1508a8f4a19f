// The molvane executable's headless recordings, read back.
#include "gif_decode.h"
#include "tests/rows.h"
#include "tests/temp_dir.h"
#include "host/common/scale.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class Recording : public InTempDir {
protected:
    Recording() : InTempDir("rec") {}

    // The saver for a second of virtual time on a pinned clock, so that two
    // runs move the same balls.
    Decoded record(const std::string& name, const std::string& options)
    {
        const std::string gif = dir + "/" + name + ".gif";
        const std::string command = std::string("'") + MOLVANE_EXE + "' --windir '" + dir + "' --record '" + gif +
                                    "' --seconds 1 --clock 700000000 " + options + " /s";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return decode(gif);
    }
};

struct Scale {
    const char* name;
    int n;
};
const Scale kScales[] = {{"scale 2", 2}, {"scale 3", 3}};
using RecordingScale = Rows<Recording, Scale>;

TEST_P(RecordingScale, ShowsEveryPixelAsABlock)
{
    const int w = 160, h = 120, n = GetParam().n;
    Decoded plain = record("plain", "--screen 160x120");
    ASSERT_EQ(plain.width, w);
    ASSERT_EQ(plain.height, h);
    ASSERT_GT(plain.frames, 1);
    bool balls = false;
    for (uint32_t p : plain.pictures.back()) balls |= p == 0x00FFFF;
    EXPECT_TRUE(balls) << "no cyan of the balls in the last frame";

    Decoded big = record(std::string("x").append(std::to_string(n)),
                         std::string("--screen 160x120 --scale ").append(std::to_string(n)));
    ASSERT_EQ(big.width, w * n);
    ASSERT_EQ(big.height, h * n);
    ASSERT_EQ(big.frames, plain.frames);
    std::vector<uint32_t> expect(size_t(w) * n * h * n);
    for (int i = 0; i < plain.frames; i++) {
        scale_pixels(plain.pictures[i].data(), w, w, h, n, expect.data(), w * n);
        ASSERT_EQ(big.pictures[i], expect) << "frame " << i;
    }
}
INSTANTIATE_TEST_SUITE_P(, RecordingScale, testing::ValuesIn(kScales), row_name);

// A target the recorder refuses ends the run with status 1 and the reason,
// before anything is written.
TEST_F(Recording, ARefusedTargetEndsWithStatusOneAndStaysAsItWas)
{
    const std::string gif = dir + "/read-only.gif", err = dir + "/err";
    FILE* f = fopen(gif.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("mine", f);
    fclose(f);
    ASSERT_EQ(chmod(gif.c_str(), 0444), 0);
    const std::string command = std::string("'") + MOLVANE_EXE + "' --windir '" + dir + "' --record '" + gif +
                                "' --seconds 1 --screen 64x48 /s 2>'" + err + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
    std::ifstream in(err);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "molvane: cannot record to " + gif + ": it is read-only\n");
    struct stat st;
    ASSERT_EQ(stat(gif.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(st.st_size, 4);
}

// A run that finds too little memory says so in one line and ends with 1,
// whatever it runs: here a screen of 8192x8192 (64 MiB) in fifty megabytes
// of address space, where a run of a common size fits.
struct Starved {
    const char* name;
    const char* options;
};
const Starved kStarved[] = {
    {"the saver", "--headless /s"},
    {"a recording", "--record starved.gif /s"},
    {"the settings", "--headless /c"},
};
using OutOfMemory = Rows<Recording, Starved>;
TEST_P(OutOfMemory, IsOneLineAndStatusOne)
{
#ifdef MOLVANE_SANITIZED
    GTEST_SKIP() << "a sanitizer keeps its own account of memory";
#endif
    const Starved& c = GetParam();
    const std::string err = dir + "/err";
    const std::string command = "cd '" + dir + "' && ulimit -v 50000 && '" + std::string(MOLVANE_EXE) + "' --windir '" +
                                dir + "' --screen 8192x8192 --seconds 1 " + c.options + " 2>'" + err + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command << ": " << status;
    std::ifstream in(err);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "molvane: out of memory\n");
}
INSTANTIATE_TEST_SUITE_P(, OutOfMemory, testing::ValuesIn(kStarved), row_name);

}  // namespace
