/*
 * Runs the program on an already started platform: it loads the module, then enters either WinMain
 * or the change-password dialog. The platform's clock is the time source while WinMain runs, and
 * is taken away again once it returns.
 */
#include "host/common/program_run.h"

#include "core/ran0.h"
#include "platform/host.h"
#include "program/molvane_module.h"

namespace {

void time_of_day_from_platform(timeb_ms* tb)
{
    uint32_t sec = 0;
    uint16_t ms = 0;
    platform_time_of_day(&sec, &ms);
    tb->time = sec;
    tb->millitm = ms;
}

}  // namespace

void program_seed_from_platform(bool on) { set_ftime_source(on ? time_of_day_from_platform : nullptr); }

int program_run(bool other_instance, const std::string& command_line)
{
    program_seed_from_platform(true);
    HINSTANCE instance = platform_load_module(molvane_module);
    HINSTANCE previous = other_instance ? platform_other_instance() : HINSTANCE(0);
    // WinMain takes a writable char pointer, so it gets a copy and not the caller's const string.
    std::string text = command_line;
    const int code = WinMain(instance, previous, text.data(), SW_SHOWNORMAL);
    program_seed_from_platform(false);
    return code;
}

bool program_change_password()
{
    HINSTANCE instance = platform_load_module(molvane_module);
    return ChangePasswordAlone(instance) == TRUE;
}
