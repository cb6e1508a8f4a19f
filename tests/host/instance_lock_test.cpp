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

    // What another process finds when it tries the lock now.
    InstanceLock::Result try_in_child()
    {
        pid_t pid = fork();
        if (pid == 0) {
            InstanceLock other;
            std::string error;
            _exit(int(other.acquire(folder, &error)));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? InstanceLock::Result(WEXITSTATUS(status)) : InstanceLock::Result::Failed;
    }

    std::string folder;
};

TEST_F(InstanceLockTest, AnotherProcessFindsItTakenUntilReleased)
{
    InstanceLock lock;
    std::string error;
    ASSERT_EQ(lock.acquire(folder, &error), InstanceLock::Result::Acquired) << error;
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/molvane.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(try_in_child(), InstanceLock::Result::Taken);
    lock.release();
    EXPECT_EQ(try_in_child(), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, LivesInTheRuntimeFolderElseTheWindowsDirectory)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string keep = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
    EXPECT_EQ(instance_lock_folder("/win"), "/run/user/1234");
    setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(instance_lock_folder("/win"), "/win");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(instance_lock_folder("/win"), "/win");
    if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
