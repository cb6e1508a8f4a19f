// USER: hook chains and registered window messages.
#include "platform/user/user_state.h"

namespace plat {

namespace {

// Keeps a chain of hook procedures for a hook id, newest first, and gives out message numbers for
// registered names. SetWindowsHook puts a handle at the front, where CallMsgFilter enters the
// chain. While a procedure runs, its handle lies on user->hook_calls, which is how DefHookProc
// finds the next one.
LRESULT call_hook(HHOOK hh, int code, WPARAM wp, LPARAM lp)
{
    Hook* hk = get<Hook>(hh);
    if (!hk || !hk->proc) return 0;
    user->hook_calls.push_back(hh);
    LRESULT r = hk->proc(code, wp, lp);
    user->hook_calls.pop_back();
    return r;
}

}  // namespace

}  // namespace plat

using namespace plat;

// The result is the hook that was in front, so the first hook of a chain returns 0, as a failure
// does.
HHOOK SetWindowsHook(int id, HOOKPROC proc)
{
    if (!proc) return 0;
    auto& chain = user->hooks[id];
    HHOOK prev = chain.empty() ? 0 : chain.front();
    HHOOK hh = 0;
    Hook* hk = make<Hook>(&hh);
    if (!hk) return 0;
    hk->id = id;
    hk->proc = proc;
    chain.insert(chain.begin(), hh);
    return prev;
}

BOOL UnhookWindowsHook(int id, HOOKPROC proc)
{
    auto it = user->hooks.find(id);
    if (it == user->hooks.end()) return FALSE;
    for (auto h = it->second.begin(); h != it->second.end(); ++h) {
        Hook* hk = get<Hook>(*h);
        if (hk && hk->proc == proc) {
            free_handle(*h);
            it->second.erase(h);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT DefHookProc(int code, WPARAM wp, LPARAM lp, HHOOK FAR* lphhook)
{
    // Inside a hook the next one is the one after it in the chain, even if
    // hooks came or went since the value in *lphhook was handed out.
    if (!user->hook_calls.empty()) {
        Hook* current = get<Hook>(user->hook_calls.back());
        // A hook that unhooked itself while running has no object left, so the caller's *lphhook
        // decides instead.
        if (current) {
            auto& chain = user->hooks[current->id];
            auto it = std::find(chain.begin(), chain.end(), current->handle);
            if (it != chain.end()) return ++it == chain.end() ? 0 : call_hook(*it, code, wp, lp);
        }
    }
    if (!lphhook || !*lphhook) return 0;
    return call_hook(*lphhook, code, wp, lp);
}

BOOL CallMsgFilter(LPMSG msg, int code)
{
    auto it = user->hooks.find(WH_MSGFILTER);
    if (!msg || it == user->hooks.end() || it->second.empty()) return FALSE;
    return call_hook(it->second.front(), code, 0, (LPARAM)msg) != 0;
}

UINT RegisterWindowMessage(LPCSTR name)
{
    if (!name || !*name || fault(PlatformFault::RegisterWindowMessage)) return 0;
    auto& names = user->registered_messages;
    // Names match without regard to case, and the index makes the number: the third name gets
    // 0xC002.
    for (size_t i = 0; i < names.size(); ++i)
        if (lstrcmpi(names[i].c_str(), name) == 0) return (UINT)(0xC000 + i);
    // The last number given out is 0xFFFE, at index 0x3FFE.
    if (names.size() >= 0x3FFF) return 0;
    names.emplace_back(name);
    return (UINT)(0xC000 + names.size() - 1);
}

int platform_live_hooks()
{
    int n = 0;
    for (auto& [id, chain] : user->hooks) n += (int)chain.size();
    return n;
}
