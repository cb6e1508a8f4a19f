// The scrambler and the prompt's check. ConvertString must keep the length,
// never make a NUL, produce only bytes a profile file can hold (or leave a
// byte as it was typed), and ignore letter case. The prompt, run for real on
// the headless platform, must let the right password through in any letter
// case and nothing whose stored form differs from the stored one.
//
// Input: a flag byte, then the password, then what is typed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "program/resource.h"
#include "program/gasmain.h"
#include "program/password.h"
#include "program/skeleton.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool acceptable(unsigned char x)
{
    if (x <= 0x20) return false;
    if (x <= 0x7E) return x != '=' && x != '[' && x != ']';
    if (x <= 0x90) return false;
    if (x <= 0x92) return true;
    return x >= 0xA0;
}

std::string converted(std::string s)
{
    ConvertString(s.data());
    return s;
}

void check_scrambler(const std::string& text)
{
    std::string upper = text;
    AnsiUpperBuff(upper.data(), (UINT)upper.size());
    std::string lower = text;
    AnsiLowerBuff(lower.data(), (UINT)lower.size());
    const std::string s = converted(text);
    FUZZ_CHECK(std::strlen(s.c_str()) == text.size());
    for (size_t i = 0; i < s.size(); ++i) FUZZ_CHECK(acceptable((unsigned char)s[i]) || s[i] == upper[i]);
    FUZZ_CHECK(converted(lower) == s);
    FUZZ_CHECK(converted(upper) == s);
}

// Runs the prompt with `typed` in its field and OK pressed; true when it let
// the user through.
bool prompt_accepts(FuzzProgram& p, const std::string& typed)
{
    HeadlessHost& host = *p.host;
    HWND prompt = 0;
    const uint64_t t = host.now();
    host.at(t + 10, [&] {
        prompt = GetActiveWindow();
        SetDlgItemText(prompt, ID_PROMPTPASSWORD, typed.c_str());
        PostMessage(prompt, WM_COMMAND, IDOK, 0);
    });
    // A wrong password brings up the invalid-password box over the prompt.
    host.at(t + 20, [&] {
        HWND box = GetActiveWindow();
        if (box && box != prompt) PostMessage(box, WM_COMMAND, IDOK, 0);
    });
    FARPROC proc = MakeProcInstance((FARPROC)DlgGetPassword, p.instance);
    const int result = DialogBox(p.instance, MAKEINTRESOURCE(DLG_GETPASSWORD), 0, (DLGPROC)proc);
    FreeProcInstance(proc);
    host.run_for(30);  // whatever was left scheduled
    FUZZ_CHECK(result == TRUE || result == FALSE);
    FUZZ_CHECK(platform_live_windows() == 0);
    FUZZ_CHECK(platform_live_proc_instances() == 0);
    return result == TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t flags = in.ConsumeIntegral<uint8_t>();
    std::string password = in.ConsumeRandomLengthString(40);
    std::string typed = in.ConsumeRemainingBytesAsString();
    password.resize(std::strlen(password.c_str()));
    typed.resize(std::strlen(typed.c_str()));

    check_scrambler(password);
    check_scrambler(typed);
    if (!(flags & 1)) return 0;

    // The prompt: a password field takes 20 characters.
    FuzzProgram& p = FuzzProgram::get("password");
    hMainInstance = p.instance;
    GetIniEntries();
    if (password.size() > 20) password.resize(20);
    if (typed.size() > 20) typed.resize(20);
    const std::string stored = converted(password);
    p.put_ini("[ScreenSaver]\nPassword=" + stored + "\n");
    char back[21];
    GetPrivateProfileString("ScreenSaver", "Password", "", back, sizeof back, "control.ini");
    // A value that begins or ends with a blank does not read back as written:
    // no typed text can match it, which is no use here.
    if (back != stored) return 0;

    switch ((flags >> 1) & 3) {
    case 0: typed = password; break;
    case 1: AnsiLowerBuff((typed = password).data(), (UINT)password.size()); break;
    case 2: AnsiUpperBuff((typed = password).data(), (UINT)password.size()); break;
    default: break;
    }
    const bool right = converted(typed) == stored;
    FUZZ_CHECK(prompt_accepts(p, typed) == right);
    return 0;
}
