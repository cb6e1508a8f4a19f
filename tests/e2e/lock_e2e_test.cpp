// The session lock on a compositor that offers it: Debian 13's sway, run in
// the tree that scripts/lock_compositor.sh keeps (root only), its screen read
// with grim and keys typed with wtype from this machine.
#include <csignal>

#include "sway.h"

namespace {

using namespace e2e;

bool black(uint32_t p) { return p == 0; }
bool grey(uint32_t p) { return p == 0xC0C0C0; }
// What sway shows while the session is locked and no client holds the lock.
bool lock_red(uint32_t p) { return p == 0xFF0000; }

class SaverOnLockingSway : public SaverOnSway {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "the lock compositor runs in a chroot: root only";
        tree = output_of({LOCK_COMPOSITOR, "path"}, {"PATH=/usr/bin:/bin"});
        while (!tree.empty() && tree.back() == '\n') tree.pop_back();
        if (access((tree + "/usr/bin/sway").c_str(), X_OK) != 0)
            GTEST_SKIP() << "no lock compositor in " << tree << ": run scripts/lock_compositor.sh prepare";
        SaverOnSway::SetUp();
    }

    std::vector<std::string> compositor(const std::string& conf) override
    {
        return {LOCK_COMPOSITOR, "run", std::to_string(kUser), dir, "sway", "-c", conf};
    }

    void protect()
    {
        // No password stored: the empty field is the right answer.
        std::ofstream(home + "/win/control.ini") << "[ScreenSaver.Molvane]\nPWProtected=1\nNumberOfBalls=20\n";
        ASSERT_EQ(chown((home + "/win/control.ini").c_str(), kUser, kUser), 0);
    }

    // Ends the saver as a crash would, with nothing of its own run after.
    void kill_saver()
    {
        kill(molvane, SIGKILL);
        ASSERT_NE(wait_for(molvane, 5000ms), -1);
        molvane = -1;
    }

    // The gas on one output and black on the other, whichever sway lists
    // first; the gas output's left edge in *gas_x.
    void wait_for_gas(Ppm* pic, int* gas_x = nullptr)
    {
        int at = -1;
        wait_until(
            [&](const Ppm& p) {
                for (int x : {0, kOutputWidth}) {
                    const int other = kOutputWidth - x;
                    if (count(p, x, x + kOutputWidth, ball_colour) > 200 &&
                        count(p, other, other + kOutputWidth, black) == size_t(kOutputWidth) * kOutputHeight) {
                        at = x;
                        return true;
                    }
                }
                return false;
            },
            pic, "gas on one output and black on the other");
        if (gas_x) *gas_x = at;
    }

    bool whole(const Ppm& pic, bool (*what)(uint32_t)) { return count(pic, 0, pic.width, what) == pic.rgb.size(); }

    // The screen as it is once what `ready` looks for shows, within 10 s.
    bool eventually(const std::function<bool(const Ppm&)>& ready, Ppm* pic)
    {
        for (auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(200ms))
            if (screenshot(pic) && ready(*pic)) return true;
        return false;
    }

    std::string tree;
    pid_t locker = -1;

    void TearDown() override
    {
        stop(locker, SIGKILL);
        SaverOnSway::TearDown();
    }
};

TEST_F(SaverOnLockingSway, AProtectedSaverLocksAndOnlyItsPasswordUnlocks)
{
    protect();
    molvane = start({"/s"});
    Ppm pic;
    int gas_x = 0;
    wait_for_gas(&pic, &gas_x);
    EXPECT_EQ(errors(), "") << "a held lock is said nothing of";
    // Another client's window, opened during the lock, is not shown.
    const pid_t settings = spawn(as_user({MOLVANE_EXE, "--windir", home + "/win", "/c"}), env, -1, dir + "/c.err");
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(screenshot(&pic));
    EXPECT_EQ(count(pic, 0, pic.width, grey), 0u) << "the settings window shows over the lock";

    // A wrong password keeps it locked: the invalid-password box (its red
    // stop sign) over the prompt, the saver running.
    type({"a"});
    EXPECT_TRUE(eventually([&](const Ppm& p) { return count(p, gas_x, gas_x + kOutputWidth, grey) > 10000; }, &pic))
        << "no prompt";
    type({"wrong", "-k", "Return"});
    auto red = [](uint32_t p) { return p == 0xFF0000; };
    EXPECT_TRUE(eventually([&](const Ppm& p) { return count(p, gas_x, gas_x + kOutputWidth, red) > 100; }, &pic))
        << "no invalid-password box";

    // The box answered (which ends the prompt), a key for a new prompt, and
    // the right (empty) password: status 0, and the session unlocked, where
    // the settings window now shows.
    type({"-k", "Return"});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(wait_for(molvane, 0ms), -1) << "a wrong password ended the saver";
    type({"a"});
    EXPECT_TRUE(eventually([&](const Ppm& p) { return count(p, gas_x, gas_x + kOutputWidth, grey) > 10000; }, &pic))
        << "no prompt";
    type({"-k", "Return"});
    ends_with(0, 10000ms, "after the right password");
    EXPECT_TRUE(eventually([&](const Ppm& p) { return count(p, 0, p.width, grey) > 10000; }, &pic))
        << "the session stayed locked: no settings window after the unlock";
    stop(settings, SIGKILL);
}

TEST_F(SaverOnLockingSway, AKilledSaverLeavesTheSessionLockedForTheNextToTakeOver)
{
    protect();
    molvane = start({"/s"});
    Ppm pic;
    wait_for_gas(&pic);
    ASSERT_NO_FATAL_FAILURE(kill_saver());
    EXPECT_TRUE(eventually([&](const Ppm& p) { return whole(p, lock_red); }, &pic))
        << "killed, the saver unlocked the session";

    // A second saver takes the lock over, and its password unlocks.
    molvane = start({"/s"});
    wait_for_gas(&pic);
    type({"a"});
    std::this_thread::sleep_for(1000ms);
    type({"-k", "Return"});
    ends_with(0, 10000ms, "after the password");
    EXPECT_TRUE(eventually([&](const Ppm& p) { return count(p, 0, p.width, lock_red) == 0; }, &pic))
        << "still locked after the second saver's password";
}

TEST_F(SaverOnLockingSway, AnUnprotectedSaverDoesNotLock)
{
    molvane = start({"/s"});
    Ppm pic;
    wait_for_gas(&pic);
    ASSERT_NO_FATAL_FAILURE(kill_saver());
    // Nothing of a lock: the empty desktop, never the locked session's red.
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(screenshot(&pic));
    EXPECT_EQ(count(pic, 0, pic.width, lock_red), 0u);
}

TEST_F(SaverOnLockingSway, ASignalEndsTheSaverAndLeavesTheSessionLocked)
{
    protect();
    molvane = start({"/s"});
    Ppm pic;
    wait_for_gas(&pic);
    kill(molvane, SIGTERM);
    ends_with(0, kPromptly, "on SIGTERM");
    EXPECT_TRUE(eventually([&](const Ppm& p) { return whole(p, lock_red); }, &pic)) << "a signal unlocked the session";
}

// Another locker holds the lock: the saver's is refused, and it says so once
// and runs on, holding what it can.
TEST_F(SaverOnLockingSway, ALockThatAnotherLockerHoldsIsRefusedAndSaidOnce)
{
    protect();
    locker = spawn({LOCK_COMPOSITOR, "run", std::to_string(kUser), dir, "swaylock"}, env, -1, dir + "/swaylock.log");
    Ppm pic;
    auto white = [](uint32_t p) { return p == 0xFFFFFF; };
    ASSERT_TRUE(eventually([&](const Ppm& p) { return whole(p, white); }, &pic)) << "swaylock did not lock:\n"
                                                                                 << file_text(dir + "/swaylock.log");
    molvane = start({"/s"});
    const std::string refused = "refused the session lock";
    for (auto until = Clock::now() + 10s; errors().find(refused) == std::string::npos && Clock::now() < until;)
        std::this_thread::sleep_for(200ms);
    const std::string said = errors();
    ASSERT_NE(said.find(refused), std::string::npos) << said;
    EXPECT_EQ(said.find(refused, said.find(refused) + 1), std::string::npos) << "said more than once:\n" << said;
    EXPECT_NE(said.find("does not lock the session"), std::string::npos) << said;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(wait_for(molvane, 0ms), -1) << "the saver ended:\n" << said;
    // swaylock's lock is untouched.
    ASSERT_TRUE(screenshot(&pic));
    EXPECT_TRUE(whole(pic, white));
}

}  // namespace
