// A pointer for the Wayland tests: a virtual pointer on the compositor's
// seat (zwlr_virtual_pointer_manager_v1), moved to the places read from
// standard input, one "x y" a line, in the compositor's layout of width by
// height pixels ("x y press" and "x y release" also press or let go of the
// left button there). Each place is answered with "ok" once the compositor has
// taken it. The pointer stays for as long as the input does, so that the
// seat keeps it between the moves.
//
//   molvane_test_pointer WIDTH HEIGHT
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void global_remove(void*, wl_registry*, uint32_t) {}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const long width = std::strtol(argv[1], nullptr, 10), height = std::strtol(argv[2], nullptr, 10);
    if (width <= 0 || height <= 0) return 2;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    Globals g;
    static const wl_registry_listener listener = {global, global_remove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &g);
    wl_display_roundtrip(display);
    if (!g.manager) {
        std::fprintf(stderr, "the compositor offers no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    wl_display_roundtrip(display);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("ready\n");
    uint32_t time = 0;
    long x = 0, y = 0;
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        char button[16] = "";
        if (std::sscanf(line, "%ld %ld %15s", &x, &y, button) < 2) return 2;
        if (x < 0 || y < 0 || x > width || y > height) return 2;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, time += 10, uint32_t(x), uint32_t(y), uint32_t(width),
                                                uint32_t(height));
        zwlr_virtual_pointer_v1_frame(pointer);
        const bool press = !std::strcmp(button, "press"), release = !std::strcmp(button, "release");
        if (press || release) {
            constexpr uint32_t kLeft = 0x110;  // BTN_LEFT
            zwlr_virtual_pointer_v1_button(pointer, time += 10, kLeft,
                                           press ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (button[0]) {
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        std::printf("ok\n");
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
