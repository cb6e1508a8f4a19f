// The message-filter hook chain.
#include "tests/platform/fixture.h"

namespace {

// Two filter procedures log a letter each time they run, so the tests can compare the order and
// reach of a walk down the chain. Each passes the value SetWindowsHook returned for it to
// DefHookProc, which goes on to the hook installed before. Log and saved values are shared
// globals, so each test clears the log before use.
std::vector<char> calls;
HHOOK next_of_a, next_of_b;
LPARAM seen_msg;

LRESULT CALLBACK HookA(int code, WPARAM wp, LPARAM lp)
{
    calls.push_back('a');
    seen_msg = lp;
    return DefHookProc(code, wp, lp, &next_of_a);
}

LRESULT CALLBACK HookB(int code, WPARAM wp, LPARAM lp)
{
    calls.push_back('b');
    MSG* m = reinterpret_cast<MSG*>(lp);
    // Returning without DefHookProc ends the walk, so HookA never sees F1.
    if (m->message == WM_KEYDOWN && m->wParam == VK_F1) return 1;  // taken
    return DefHookProc(code, wp, lp, &next_of_b);
}

TEST(PlatformHooks, TheLatestHookRunsFirstAndPassesDownTheChain)
{
    HeadlessHost host;
    calls.clear();
    next_of_a = SetWindowsHook(WH_MSGFILTER, &HookA);
    EXPECT_EQ(next_of_a, 0);
    next_of_b = SetWindowsHook(WH_MSGFILTER, &HookB);
    EXPECT_NE(next_of_b, 0);
    EXPECT_EQ(platform_live_hooks(), 2);

    MSG key{};
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    EXPECT_FALSE(CallMsgFilter(&key, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<char>{'b', 'a'}));
    EXPECT_EQ(seen_msg, (LPARAM)&key);

    calls.clear();
    key.wParam = VK_F1;
    EXPECT_TRUE(CallMsgFilter(&key, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<char>{'b'}));

    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, &HookB));
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, &HookB));
    calls.clear();
    // The key is still F1, so a false result shows HookB no longer takes it.
    EXPECT_FALSE(CallMsgFilter(&key, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, &HookA));
    EXPECT_EQ(platform_live_hooks(), 0);
    calls.clear();
    EXPECT_FALSE(CallMsgFilter(&key, MSGF_DIALOGBOX));
    EXPECT_TRUE(calls.empty());
}

TEST(PlatformHooks, OutsideAHookTheSavedValueNamesTheNext)
{
    HeadlessHost host;
    calls.clear();
    next_of_a = SetWindowsHook(WH_MSGFILTER, &HookA);
    HHOOK first = SetWindowsHook(WH_MSGFILTER, &HookB);
    MSG m{};
    // The saved value names HookA, so HookB is skipped although it was installed last.
    EXPECT_EQ(DefHookProc(MSGF_DIALOGBOX, 0, (LPARAM)&m, &first), 0);
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    HHOOK none = 0;
    EXPECT_EQ(DefHookProc(-1, 0, 0, &none), 0);
    UnhookWindowsHook(WH_MSGFILTER, &HookA);
    UnhookWindowsHook(WH_MSGFILTER, &HookB);
}

}  // namespace
