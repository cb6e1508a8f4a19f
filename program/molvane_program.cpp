/*
 * Lets a front end query, override and run the saver without touching its keys. File and section
 * names come straight from the module's string table, because globals such as szIniFile stay empty
 * until GetIniEntries runs. Overrides have to be in place before GetIniSettings reads the profile
 * during the run.
 */
#include "program/molvane_program.h"

#include "core/ran0.h"
#include "platform/host.h"
#include "platform/kernel/profile_overrides.h"
#include "program/gasmain.h"
#include "program/molvane_module.h"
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

void time_of_day_from_platform(timeb_ms* tb)
{
    uint32_t sec = 0;
    uint16_t ms = 0;
    platform_time_of_day(&sec, &ms);
    tb->time = sec;
    tb->millitm = ms;
}

}  // namespace

bool program_saver_run(std::string_view text)
{
    // The copy supplies the terminating NUL that a string_view may lack. "/S" matches; "/s " with
    // a trailing blank does not.
    for (const char* saver : {"/s", "-s", "s"})
        if (lstrcmpi(std::string(text).c_str(), saver) == 0) return true;
    return false;
}

bool program_protected(const char* windows_directory)
{
    platform_set_windows_directory(windows_directory);
    // A missing key reads as 0, unprotected; any other number counts as on.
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
    // Zero is a real value here: (80, -1, 0) overrides balls and interval but leaves speed alone.
    for (const auto& s : settings)
        if (s.value >= 0) profile_override(file, section, s.key, std::to_string(s.value));
}

void program_seed_from_platform(bool on) { set_ftime_source(on ? time_of_day_from_platform : nullptr); }

int program_run(bool other_instance, const std::string& command_line)
{
    program_seed_from_platform(true);
    HINSTANCE instance = platform_load_module(molvane_module);
    HINSTANCE previous = other_instance ? platform_other_instance() : HINSTANCE(0);
    // WinMain takes a writable buffer, so it gets a copy of the const command line.
    std::string text = command_line;
    const int code = WinMain(instance, previous, text.data(), SW_SHOWNORMAL);
    program_seed_from_platform(false);
    return code;
}
