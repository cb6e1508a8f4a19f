// The platform as a whole: its one state, start and stop.
#include <cstdio>
#include <cstdlib>

#include "platform/user/ui.h"

namespace plat {

State* g = new State();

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
    delete g;
    g = new State();
    g->host = callbacks;
    g->running = true;
    g->start_ms = now_ms();
    g->width = std::clamp(config.screen_width, 1, 16384);
    g->height = std::clamp(config.screen_height, 1, 16384);
    g->fb.assign((size_t)g->width * g->height);
    g->px = g->fb.data();
    g->pitch = g->width;
    g->windows_directory = config.windows_directory ? config.windows_directory : "";
    init_stock_objects();
    dialogs_start();

    // The desktop: the window behind all others, which owns the screen.
    Window* d = make<Window>(&g->desktop);
    d->style = WS_POPUP | WS_VISIBLE;
    d->rect = d->client = {0, 0, g->width, g->height};
    fill_screen({0, 0, g->width, g->height}, to_pixel(GetSysColor(COLOR_BACKGROUND)));

    g->cursor = stock_cursor(32512);
    g->pointer_x = g->width / 2;
    g->pointer_y = g->height / 2;
    g->app_active = false;
}

void platform_stop()
{
    delete g;
    g = new State();
}

bool platform_running() { return g->running; }
