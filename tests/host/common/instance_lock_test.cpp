/*
 * Checks that a lock taken for a display keeps a second process out, which folder the lock files
 * go to, and how a display's name becomes a key. The first test takes a lock here and forks
 * children that try for one. The two tables build one state of a folder on disk, steer
 * XDG_RUNTIME_DIR and TMPDIR, then ask instance_lock_folder() for its choice. All of this works on
 * the process's own environment, so the variables are put back afterwards. Rows that give a folder
 * to another user need root and are skipped without it.
 */
#include "host/common/instance_lock.h"
#include "tests/rows.h"
#include "tests/temp_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Paths are built below dir, the temporary folder of the base class; nothing creates folder
// itself, so the first acquire() has to make both of its levels.
class InstanceLockTest : public InTempDir {
protected:
    InstanceLockTest() : InTempDir("lock"), folder(dir + "/a/b") {}  // missing: made on the way

    // What another process finds when it tries the display's lock now.
    InstanceLock::Result try_in_child(const std::string& display = "x11-:0")
    {
        // The child builds an InstanceLock of its own, so the answer is what a separate process
        // would get and not a second call on the parent's object.
        pid_t pid = fork();
        if (pid == 0) {
            InstanceLock other;
            std::string error;
            // _exit runs no destructors and no exit handlers, so the child cannot clean up the
            // fixture's folder under the parent or go on with the test run. The result travels as
            // the exit status, which keeps only the low 8 bits: the enum's values must fit in 0 to
            // 255.
            _exit(int(other.acquire(folder, display, &error)));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status; it counts as Failed, so a crash cannot
        // pass for Acquired or Taken.
        return WIFEXITED(status) ? InstanceLock::Result(WEXITSTATUS(status)) : InstanceLock::Result::Failed;
    }

    std::string folder;
};

TEST_F(InstanceLockTest, AnotherProcessFindsItTakenUntilReleased)
{
    InstanceLock lock;
    std::string error;
    ASSERT_EQ(lock.acquire(folder, "x11-:0", &error), InstanceLock::Result::Acquired) << error;
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The folder must come out private, and the lock file below it readable and writable by its
    // owner only; the mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/molvane-x11-:0.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(try_in_child(), InstanceLock::Result::Taken);
    EXPECT_EQ(try_in_child("x11-:1"), InstanceLock::Result::Acquired);  // another display: its own lock
    // The same question gives Taken before this call and Acquired after it, while the object still
    // exists: release() alone has to free the lock.
    lock.release();
    EXPECT_EQ(try_in_child(), InstanceLock::Result::Acquired);
}

// Sets a variable for one test and puts back what it was.
class EnvSaved {
public:
    // Only the pointer to the name is kept, so it has to outlive the object; the callers pass
    // literals.
    explicit EnvSaved(const char* name) : name_(name)
    {
        const char* v = std::getenv(name);
        // An unset variable and one set to an empty string differ: the destructor removes the
        // first and sets the second again.
        had_ = v != nullptr;
        // Copied, because a later setenv or unsetenv may invalidate what getenv returned.
        if (v) value_ = v;
    }
    ~EnvSaved()
    {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }
    void set(const std::string& value) { setenv(name_, value.c_str(), 1); }
    void unset() { unsetenv(name_); }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

// Any id other than the running user's would do; the rows that use it run as root, which is 0.
constexpr uid_t kOtherUser = 65534;

// What $XDG_RUNTIME_DIR holds, made in the test's folder, and where the lock
// then lives: there, or in the user's own folder in $TMPDIR.
struct RuntimeRow {
    const char* name;
    enum Kind { Ours, Sticky, Others, Open, Link, Missing, Relative, Unset } kind;
    // True expects $XDG_RUNTIME_DIR itself, false the fallback molvane-<effective user id> in
    // $TMPDIR.
    bool used;
};
const RuntimeRow kRuntimeRows[] = {
    {"a private folder of ours", RuntimeRow::Ours, true},
    {"a 1777 folder", RuntimeRow::Sticky, false},
    {"another user's private folder", RuntimeRow::Others, false},
    {"a folder of ours that others may enter", RuntimeRow::Open, false},
    {"a link to a private folder of ours", RuntimeRow::Link, false},
    {"a missing folder, which is not made", RuntimeRow::Missing, false},
    {"a relative name", RuntimeRow::Relative, false},
    {"unset", RuntimeRow::Unset, false},
};
using LockFolder = Rows<InstanceLockTest, RuntimeRow>;
TEST_P(LockFolder, IsTheRuntimeFolderOnlyWhenItIsOursAlone)
{
    const RuntimeRow& c = GetParam();
    if (c.kind == RuntimeRow::Others && geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder away";
    // Restored by the destructors, also when a failed ASSERT returns from the test early.
    EnvSaved runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    const std::string xdg = dir + "/run";
    switch (c.kind) {
    case RuntimeRow::Ours: ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0); break;
    case RuntimeRow::Sticky:
        ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
        // mkdir's mode is cut by the umask, chmod's is not, so the mode is set exactly in a second
        // step.
        ASSERT_EQ(chmod(xdg.c_str(), 01777), 0);
        break;
    case RuntimeRow::Others:
        ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
        ASSERT_EQ(chown(xdg.c_str(), kOtherUser, kOtherUser), 0);
        break;
    case RuntimeRow::Open: ASSERT_EQ(mkdir(xdg.c_str(), 0755), 0); break;
    case RuntimeRow::Link:
        ASSERT_EQ(mkdir((dir + "/real").c_str(), 0700), 0);
        // The link's target is relative and so resolves beside the link, to the private folder
        // just made: being a link is the only thing wrong with it.
        ASSERT_EQ(symlink("real", xdg.c_str()), 0);
        break;
    case RuntimeRow::Missing:
    case RuntimeRow::Relative:
    case RuntimeRow::Unset: break;
    }
    if (c.kind == RuntimeRow::Relative)
        runtime.set("run");
    else if (c.kind == RuntimeRow::Unset)
        runtime.unset();
    else
        runtime.set(xdg);
    ASSERT_EQ(mkdir((dir + "/tmp").c_str(), 0700), 0);
    tmpdir.set(dir + "/tmp");
    // For user 1000 this is dir/tmp/molvane-1000. The test does not make it;
    // instance_lock_folder() must.
    const std::string own = dir + "/tmp/molvane-" + std::to_string(geteuid());

    std::string error;
    const std::string folder = instance_lock_folder(&error);
    EXPECT_EQ(folder, c.used ? xdg : own) << error;
    struct stat st;
    if (c.kind == RuntimeRow::Missing) {
        EXPECT_NE(lstat(xdg.c_str(), &st), 0) << "the runtime folder was made";
    }
    if (!c.used) {
        // lstat does not follow links, so a link to a folder would fail the next check.
        ASSERT_EQ(lstat(own.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}
INSTANTIATE_TEST_SUITE_P(, LockFolder, testing::ValuesIn(kRuntimeRows), row_name);

// The user's own folder in the temporary folder is checked as the runtime
// folder is: one that another user made first, or a link there, is refused
// with the reason (the saver then runs without the lock, and says so).
struct OwnRow {
    const char* name;
    enum Kind { Others, Link, Open, File } kind;
    // The expected error is the folder's path, a blank and this text, compared as a whole.
    const char* why;  // the end of the reason
};
const OwnRow kOwnRows[] = {
    {"made first by another user", OwnRow::Others, "belongs to another user"},
    {"a link planted there", OwnRow::Link, "is a link"},
    {"open to others", OwnRow::Open, "is open to other users"},
    {"a file", OwnRow::File, "is not a folder"},
};
using OwnLockFolder = Rows<InstanceLockTest, OwnRow>;
TEST_P(OwnLockFolder, IsRefusedUnlessItIsOursAlone)
{
    const OwnRow& c = GetParam();
    if (c.kind == OwnRow::Others && geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder away";
    EnvSaved runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    // Without a runtime folder the choice falls to the one in $TMPDIR, which is what these rows
    // spoil.
    runtime.unset();
    const std::string tmp = dir + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);
    tmpdir.set(tmp);
    const std::string own = tmp + "/molvane-" + std::to_string(geteuid());
    switch (c.kind) {
    case OwnRow::Others:
        ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
        ASSERT_EQ(chown(own.c_str(), kOtherUser, kOtherUser), 0);
        break;
    case OwnRow::Link:
        ASSERT_EQ(mkdir((dir + "/elsewhere").c_str(), 0700), 0);
        ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), own.c_str()), 0);
        break;
    case OwnRow::Open:
        ASSERT_EQ(mkdir(own.c_str(), 0777), 0);
        // Under a umask of 022 mkdir alone would leave 0755; chmod makes it writable for others
        // too.
        ASSERT_EQ(chmod(own.c_str(), 0777), 0);
        break;
    case OwnRow::File: std::ofstream(own) << "x"; break;
    }
    std::string error;
    // An empty name is the refusal, and the reason comes through error.
    EXPECT_EQ(instance_lock_folder(&error), "");
    EXPECT_EQ(error, own + " " + c.why);
}
INSTANTIATE_TEST_SUITE_P(, OwnLockFolder, testing::ValuesIn(kOwnRows), row_name);

// A saver covers every screen of its X server, so the server is the display;
// the key is only ever part of a file name in the lock's folder.
TEST_F(InstanceLockTest, OneDisplayOneKey)
{
    const char* saved_x = std::getenv("DISPLAY");
    const char* saved_w = std::getenv("WAYLAND_DISPLAY");
    // Copies of the values, as the loop below overwrites both variables; the two pointers are only
    // tested for null afterwards.
    const std::string keep_x = saved_x ? saved_x : "", keep_w = saved_w ? saved_w : "";
    const struct {
        const char* driver;
        const char* display;  // null: unset
        const char* key;
    } rows[] = {
        {"x11", ":0", "x11-:0"},
        {"x11", ":0.1", "x11-:0"},
        {"x11", "unix:0.0", "x11-:0"},
        {"x11", ":12", "x11-:12"},
        {"x11", "localhost:10.0", "x11-localhost:10"},
        {"x11", "otherhost:0", "x11-otherhost:0"},
        {"wayland", "wayland-1", "wayland-wayland-1"},
        {"wayland", nullptr, "wayland-wayland-0"},
        {"kmsdrm", nullptr, "kmsdrm"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.driver) + " " + (row.display ? row.display : ""));
        const char* variable = std::string(row.driver) == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY";
        if (row.display)
            setenv(variable, row.display, 1);
        else
            unsetenv(variable);
        // The screen after the dot is dropped, so :0 and :0.1 share a key, and unix:0.0 is the
        // same local server. An unset WAYLAND_DISPLAY counts as wayland-0, and kmsdrm has no
        // display to add.
        EXPECT_EQ(instance_lock_display(row.driver), row.key) << row.driver << " " << (row.display ? row.display : "");
    }
    // Whatever the environment holds stays one name inside the folder.
    InstanceLock lock;
    std::string error;
    ASSERT_EQ(lock.acquire(folder, "wayland-../../x y", &error), InstanceLock::Result::Acquired) << error;
    struct stat st;
    // The six characters of ../../ and the blank each become an underscore, which gives ______x_y,
    // so no slash is left to lead out of the folder.
    EXPECT_EQ(stat((folder + "/molvane-wayland-______x_y.lock").c_str(), &st), 0);
    if (saved_x)
        setenv("DISPLAY", keep_x.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (saved_w)
        setenv("WAYLAND_DISPLAY", keep_w.c_str(), 1);
    else
        unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
