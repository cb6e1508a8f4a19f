/*
 * Answers a front end's questions and adjusts a run without going through WinMain. Section and
 * file names come straight from the module's string table, while the password dialog works on
 * globals that must be set before it opens.
 */
#include "program/molvane_program.h"

#include "platform/kernel/profile_overrides.h"
#include "program/gasmain.h"
#include "program/molvane_module.h"
#include "program/password.h"
#include "program/resource.h"
#include "program/skeleton.h"

namespace {

// The program's own text for a string id, before any instance exists.
const char* program_string(UINT id)
{
    for (const ModuleString& s : molvane_module.strings)
        if (s.id == id) return s.text;
    return "";
}

}  // namespace

bool program_saver_run(std::string_view text)
{
    for (const char* saver : {"/s", "-s", "s"})
        if (lstrcmpi(std::string(text).c_str(), saver) == 0) return true;
    return false;
}

bool program_protected()
{
    return GetPrivateProfileInt(program_string(idsAppName), program_string(idsIsPassword), 0,
                                program_string(idsIniFile)) != 0;
}

void program_override_settings(int balls, int speed, int interval)
{
    const std::string file = program_string(idsIniFile), section = program_string(idsAppName);
    const struct {
        int value;
        const char* key;
    } settings[] = {{balls, szNrBallsName}, {speed, szBallSpeedName}, {interval, szTimerIntevalName}};
    // Zero counts as a real value and only negatives are skipped: 80, -1, 0 overrides the balls
    // and the interval and leaves the speed alone.
    for (const auto& s : settings)
        if (s.value >= 0) profile_override(file, section, s.key, std::to_string(s.value));
}

BOOL ChangePasswordAlone(HINSTANCE hInstance)
{
    // What WinMain sets first: the dialog stores the password in the
    // program's own section.
    hMainInstance = hInstance;
    // ChangePassword switches protection off under szAppName when the new password is empty.
    LoadString(hInstance, idsAppName, szAppName, sizeof szAppName);
    FARPROC proc = MakeProcInstance((FARPROC)DlgChangePassword, hInstance);
    if (!proc) return FALSE;
    const int result = DialogBox(hInstance, MAKEINTRESOURCE(DLG_CHANGEPASSWORD), 0, (DLGPROC)proc);
    FreeProcInstance(proc);
    // DialogBox gives -1 when it cannot open the dialog, so a plain nonzero test would report a
    // password as stored.
    return result == TRUE;
}
