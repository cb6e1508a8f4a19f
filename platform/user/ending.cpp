// USER: ending the program from outside it: what a host does when the process is
// told to end (a signal) while the program may sit in any modal loop.
#include "platform/user/user_state.h"

namespace plat {

// Destroying the top-level windows ends every modal loop, since each one
// runs while its window lives; owned windows go with their owners, so a
// nested dialog goes before the one that opened it. The saver window's own
// destruction stops its timer, frees its bitmap and posts the quit message;
// the quit posted here ends the program's loop in every other case.
void end_program_now()
{
    user->end_requested = false;
    user->ending = true;
    std::vector<HWND> tops(user->toplevel.begin(), user->toplevel.end());
    for (HWND h : tops)
        if (h != user->desktop && win(h)) DestroyWindow(h);
    PostQuitMessage(0);
}

}  // namespace plat

void platform_end_program()
{
    if (!plat::user->ending) plat::user->end_requested = true;
}
