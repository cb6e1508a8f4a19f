/*
 * Checks that a display's lock is held by one process at a time, which folder it lives in and how
 * a display's name becomes part of a file name. Contention is tried from a forked child, which
 * reports the result of its own acquire as its exit status while the parent still has its lock
 * object. The tests that depend on environment variables change them for the whole process, so
 * they save the old values first and restore them at the end.
 */
#include "host/common/instance_lock.h"
#include "tests/temp_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class InstanceLockTest : public InTempDir {
protected:
    InstanceLockTest() : InTempDir("lock"), folder(dir + "/a/b") {}  // missing: made on the way

    // What another process finds when it tries the display's lock now.
    InstanceLock::Result try_in_child(const std::string& display = "x11-:0")
    {
        pid_t pid = fork();
        if (pid == 0) {
            InstanceLock other;
            std::string error;
            // _exit skips the cleanup of the test framework and the fixture, which is the parent's
            // to do. The result travels as an exit status, so its values must fit in eight bits.
            _exit(int(other.acquire(folder, display, &error)));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit status and counts as Failed, which no test here
        // expects.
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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/molvane-x11-:0.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(try_in_child(), InstanceLock::Result::Taken);
    EXPECT_EQ(try_in_child("x11-:1"), InstanceLock::Result::Acquired);  // another display: its own lock
    lock.release();
    EXPECT_EQ(try_in_child(), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, LivesInTheRuntimeFolderElseTheWindowsDirectory)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // A copy is needed because setenv may invalidate the string getenv returned.
    std::string keep = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
    EXPECT_EQ(instance_lock_folder("/win"), "/run/user/1234");
    // A relative path is treated like an unset variable.
    setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(instance_lock_folder("/win"), "/win");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(instance_lock_folder("/win"), "/win");
    if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

// A saver covers every screen of its X server, so the server is the display;
// the key is only ever part of a file name in the lock's folder.
TEST_F(InstanceLockTest, OneDisplayOneKey)
{
    const char* saved_x = std::getenv("DISPLAY");
    const char* saved_w = std::getenv("WAYLAND_DISPLAY");
    const std::string keep_x = saved_x ? saved_x : "", keep_w = saved_w ? saved_w : "";
    // The screen number after the dot is dropped and "unix" means the local server, so :0, :0.1
    // and unix:0.0 share one key. Other host names stay in it, and an unset Wayland display counts
    // as wayland-0.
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
        const char* variable = std::string(row.driver) == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY";
        if (row.display)
            setenv(variable, row.display, 1);
        else
            unsetenv(variable);
        EXPECT_EQ(instance_lock_display(row.driver), row.key) << row.driver << " " << (row.display ? row.display : "");
    }
    // Whatever the environment holds stays one name inside the folder.
    InstanceLock lock;
    std::string error;
    ASSERT_EQ(lock.acquire(folder, "wayland-../../x y", &error), InstanceLock::Result::Acquired) << error;
    struct stat st;
    // The six characters of "../../" and the blank each become an underscore, so no slash is left
    // to lead out of the folder.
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
