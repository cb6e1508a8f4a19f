// The platform as a whole: what its parts share and the state of each, put
// together here, started and stopped.
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/gdi_state.h"
#include "platform/kernel/kernel_state.h"
#include "platform/user/ui.h"
#include "platform/user/user_state.h"

namespace plat {

namespace {

struct State {
    Platform shared;
    KernelState kernel;
    UserState user;
    GdiState gdi;
};

State* state = nullptr;

// A fresh state, whose parts the parts' pointers name.
void renew()
{
    delete state;
    state = new State();
    g = &state->shared;
    kernel = &state->kernel;
    user = &state->user;
    gdi = &state->gdi;
}

}  // namespace

Platform* g = nullptr;
KernelState* kernel = nullptr;
UserState* user = nullptr;
GdiState* gdi = nullptr;

// Before any start the parts have a state to read: a host may ask them
// (the Windows directory, a failure to inject) before it starts them.
[[maybe_unused]] const bool kStateAtLoad = (renew(), true);

}  // namespace plat

using namespace plat;

void platform_start(const PlatformConfig& config, const PlatformHostCallbacks& callbacks)
{
    // Every name the program passes would be taken for a resource number
    // (see IS_INTRESOURCE): better no start at all than one where nothing
    // can be found or registered.
    static const char kName[] = "name";
    if (IS_INTRESOURCE(kName)) {
        std::fprintf(stderr, "the program's data lies in the first 64 KiB of memory, where names and resource "
                             "numbers cannot be told apart\n");
        std::abort();
    }
    renew();
    g->host = callbacks;
    g->running = true;
    g->start_ms = now_ms();
    gdi->width = std::clamp(config.screen_width, 1, 16384);
    gdi->height = std::clamp(config.screen_height, 1, 16384);
    gdi->fb.assign((size_t)gdi->width * gdi->height);
    palette_start();
    gdi->px = gdi->fb.data();
    gdi->pitch = gdi->width;
    kernel->windows_directory = config.windows_directory ? config.windows_directory : "";
    init_stock_objects();
    dialogs_start();

    // The desktop: the window behind all others, which owns the screen.
    Window* d = make<Window>(&user->desktop);
    d->style = WS_POPUP | WS_VISIBLE;
    d->rect = d->client = {0, 0, gdi->width, gdi->height};
    fill_screen({0, 0, gdi->width, gdi->height}, to_pixel(GetSysColor(COLOR_BACKGROUND)));

    user->cursor = stock_cursor(32512);
    user->pointer_x = gdi->width / 2;
    user->pointer_y = gdi->height / 2;
    user->app_active = false;
}

void platform_stop() { renew(); }

bool platform_running() { return g->running; }
