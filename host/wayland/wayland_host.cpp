// The connection: the compositor's globals, bound once, and what the front
// end asks of the host through WaylandHost.
#include "host/wayland/wayland_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/common/clock.h"
#include "host/wayland/wayland_state.h"

namespace {

using State = WaylandHost::State;

// The compositor pings to see whether the client still answers; the reply has to carry the same
// serial.
void wm_base_ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
constexpr xdg_wm_base_listener kWmBaseListener = {wm_base_ping};

// Runs once for each global the compositor announces, while open() waits in sync(). The tests for
// null keep the first global of each kind and pass over repeats; outputs have no such test, so
// each one is added.
void registry_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* s = static_cast<State*>(data);
    const std::string_view i = interface;
    if (i == wl_compositor_interface.name && !s->compositor) {
        // Binding above the announced version is a protocol error, so the lower number wins: a
        // compositor offering 6 is bound at 4, one offering 3 at 3.
        s->compositor_version = std::min<uint32_t>(version, 4);
        s->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, s->compositor_version));
    } else if (i == wl_shm_interface.name && !s->shm) {
        s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (i == xdg_wm_base_interface.name && !s->wm_base) {
        s->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(s->wm_base, &kWmBaseListener, s);
    } else if (i == zxdg_decoration_manager_v1_interface.name && !s->decorations) {
        s->decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (i == zwlr_layer_shell_v1_interface.name && !s->layer_shell) {
        s->layer_shell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (i == ext_session_lock_manager_v1_interface.name && !s->lock_manager) {
        s->lock_manager = static_cast<ext_session_lock_manager_v1*>(
            wl_registry_bind(registry, name, &ext_session_lock_manager_v1_interface, 1));
    } else if (i == zwlr_input_inhibit_manager_v1_interface.name && !s->inhibit_manager) {
        s->inhibit_manager = static_cast<zwlr_input_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_input_inhibit_manager_v1_interface, 1));
    } else if (i == wl_seat_interface.name && !s->seat) {
        s->add_seat(name, version);
    } else if (i == wl_output_interface.name) {
        // Outputs are taken in the order they are announced.
        s->add_output(name, version);
    }
}
// Does nothing but has to be there: libwayland aborts when an event arrives for a null listener
// entry.
void registry_global_remove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {registry_global, registry_global_remove};

}  // namespace

// Also runs after an open() that stopped halfway, hence the tests for null. What was made from the
// globals goes before them, and the connection goes last because every proxy belongs to it.
WaylandHost::State::~State()
{
    destroy_windows();
    destroy_lock();
    destroy_input();
    for (auto& o : outputs) wl_output_destroy(o->output);
    if (decorations) zxdg_decoration_manager_v1_destroy(decorations);
    if (layer_shell) zwlr_layer_shell_v1_destroy(layer_shell);
    if (wm_base) xdg_wm_base_destroy(wm_base);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    if (display) wl_display_disconnect(display);
}

// On failure it leaves whatever it has made so far to the destructor.
bool WaylandHost::State::open(std::string* error)
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Given a null name the library reads the environment itself; the name fetched above serves
    // only the error message.
    display = wl_display_connect(nullptr);
    if (!display) {
        *error = std::string("cannot connect to the Wayland display ") + (name && *name ? name : "wayland-0") + ": " +
                 std::strerror(errno);
        return false;
    }
    registry = wl_display_get_registry(display);
    // Has to be attached before the first sync(), which delivers the globals.
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // The globals, then what they tell of themselves (outputs' modes, the
    // seat's devices): a compositor that does not answer in time will not
    // show a window either.
    const uint64_t until = monotonic_ms() + State::kShowWithinMs;
    // Objects bound during the first round send their own events only after that, so one round
    // would leave the outputs without a size. Both rounds share one deadline: time lost in the
    // first is missing from the second.
    for (int round = 0; round < 2; round++)
        if (!sync(until, error)) return false;
    // Names the first one lacking, so with wl_shm and xdg_wm_base both absent the message says
    // wl_shm. The other globals are optional and open() succeeds without them.
    const char* missing = !compositor ? "wl_compositor" : !shm ? "wl_shm" : !wm_base ? "xdg_wm_base" : nullptr;
    if (missing) {
        *error = std::string("the Wayland compositor offers no ") + missing + ", which Molvane needs to show a window";
        return false;
    }
    return true;
}

WaylandHost::WaylandHost() : s_(new State) {}

WaylandHost::~WaylandHost() { delete s_; }

// The order matters: open() calls into the Wayland library, so it runs only once loading has
// succeeded.
bool WaylandHost::open_display(std::string* error) { return load_wayland_library(error) && s_->open(error); }

int WaylandHost::output_count() const { return int(s_->outputs.size()); }

// False for an index out of range (2 when there are two outputs) or an output with no positive
// size yet; width and height then stay untouched, and setup_for falls back to the size in the
// options or the default.
bool WaylandHost::output_size(int index, int* width, int* height) const
{
    if (index < 0 || index >= int(s_->outputs.size())) return false;
    const State::Output& o = *s_->outputs[size_t(index)];
    if (o.width <= 0 || o.height <= 0) return false;
    *width = o.width;
    *height = o.height;
    return true;
}

void WaylandHost::set_window(const WaylandHostSetup& setup) { s_->setup = setup; }

// Asked once the program has ended: a lost connection makes the front end return 1 without trying
// to unlock.
bool WaylandHost::connection_lost() const { return s_->lost; }

bool WaylandHost::unlock(std::string* error) { return s_->unlock(error); }

// The context is the State this host owns, so the callbacks must not be used after the host is
// destroyed.
PlatformHostCallbacks WaylandHost::callbacks()
{
    PlatformHostCallbacks cb;
    cb.ctx = s_;
    cb.now_ms = [](void*) -> uint64_t { return monotonic_ms(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}
