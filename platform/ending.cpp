// Ending the program from outside it: what a host does when the process is
// told to end (a signal) while the program may sit in any modal loop.
#include "platform/internal.h"

namespace plat {

// Destroying the top-level windows ends every modal loop, since each one
// runs while its window lives; owned windows go with their owners, so a
// nested dialog goes before the one that opened it. The saver window's own
// destruction stops its timer, frees its bitmap and posts the quit message;
// the quit posted here ends the program's loop in every other case.
void end_program_now()
{
    g->end_requested = false;
    g->ending = true;
    std::vector<HWND> tops(g->toplevel.begin(), g->toplevel.end());
    for (HWND h : tops)
        if (h != g->desktop && win(h)) DestroyWindow(h);
    PostQuitMessage(0);
}

}  // namespace plat

void platform_end_program()
{
    if (!plat::g->ending) plat::g->end_requested = true;
}
