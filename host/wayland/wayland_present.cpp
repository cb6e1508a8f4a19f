// The presenter: the changed rectangles of the platform's screen, converted
// from its palette's indices into one of the screen window's two buffers of
// shared memory (each pixel as a block of the scale) and committed with their damage, one frame at a
// time, the next when the compositor says the last was shown.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "host/common/dirty.h"
#include "host/common/pixels.h"
#include "host/wayland/wayland_state.h"

namespace {

using State = WaylandHost::State;

void buffer_release(void* data, wl_buffer*) { static_cast<State::Buffer*>(data)->busy = false; }
constexpr wl_buffer_listener kBufferListener = {buffer_release};

void frame_done(void* data, wl_callback* cb, uint32_t)
{
    auto* w = static_cast<State::Window*>(data);
    wl_callback_destroy(cb);
    w->frame = nullptr;
}
constexpr wl_callback_listener kFrameListener = {frame_done};

// Copies rectangles of the screen into a buffer, each pixel as a block of the
// scale; only whole blocks that lie inside it.
void copy(const ScreenPlacement& place, State::Buffer& b, const RECT& r)
{
    const PlatformScreen screen = platform_screen();
    const int n = place.scale;
    auto first = [n](int origin) { return origin >= 0 ? 0 : (-origin + n - 1) / n; };
    const int left = std::max({int(r.left), 0, first(place.x)}), top = std::max({int(r.top), 0, first(place.y)});
    const int right = std::min({int(r.right), screen.width, ScreenPlacement::floor_div(b.width - place.x, n)});
    const int bottom = std::min({int(r.bottom), screen.height, ScreenPlacement::floor_div(b.height - place.y, n)});
    if (left >= right || top >= bottom) return;
    // The buffers are XRGB8888, the palette's own form: the palette is the
    // table of their pixels.
    convert_pixels(screen.pixels + size_t(top) * screen.pitch + left, screen.pitch, right - left, bottom - top, n,
                   screen.palette, b.pixels + size_t(place.y + top * n) * b.width + place.x + left * n, b.width);
}

void damage(const State& s, State::Window& w, const RECT& r)
{
    const int n = s.place.scale;
    const int x = s.place.x + r.left * n, y = s.place.y + r.top * n, width = (r.right - r.left) * n,
              height = (r.bottom - r.top) * n;
    if (s.compositor_version >= 4)
        wl_surface_damage_buffer(w.surface, x, y, width, height);
    else
        wl_surface_damage(w.surface, x / w.buffer_scale, y / w.buffer_scale, width / w.buffer_scale + 1,
                          height / w.buffer_scale + 1);
}

}  // namespace

bool WaylandHost::State::make_buffer(Buffer& b, int width, int height, uint32_t format)
{
    destroy_buffer(b);
    const int stride = width * 4;
    const size_t bytes = size_t(stride) * size_t(height);
    const int fd = memfd_create("molvane-screen", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return false;
    }
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
    b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    b.pixels = static_cast<uint32_t*>(map);
    b.bytes = bytes;
    b.width = width;
    b.height = height;
    b.busy = false;
    b.all_stale = true;
    b.stale.clear();
    return true;
}

void WaylandHost::State::destroy_buffer(Buffer& b)
{
    if (b.buffer) wl_buffer_destroy(b.buffer);
    if (b.pixels) munmap(b.pixels, b.bytes);
    b = Buffer{};
}

void WaylandHost::State::damage_all(Window& w)
{
    if (compositor_version >= 4)
        wl_surface_damage_buffer(w.surface, 0, 0, INT32_MAX, INT32_MAX);
    else
        wl_surface_damage(w.surface, 0, 0, INT32_MAX, INT32_MAX);
}

// One frame of the screen's window, when the last one has been shown and
// something changed: into a free buffer, with its damage.
void WaylandHost::State::present()
{
    follow_view();
    Window* w = gas;
    if (!w || !w->configured || w->frame || w->width <= 0) return;
    if (!w->need_full && !platform_has_dirty()) return;
    Buffer* b = nullptr;
    for (Buffer& candidate : w->buffers)
        if (!candidate.busy) {
            b = &candidate;
            break;
        }
    if (!b) return;  // both with the compositor: the next release brings one back
    if (!b->buffer && !make_buffer(*b, w->width, w->height)) return;
    const PlatformScreen screen = platform_screen();
    place = placement_in(*w);
    // A dialog's window shows the windows alone, black between them.
    auto copy_shown = [&](const RECT& r) {
        if (!setup.dialog) {
            copy(place, *b, r);
            return;
        }
        for (const RECT& s : shown) {
            const RECT i{std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right),
                         std::min(r.bottom, s.bottom)};
            if (i.left < i.right && i.top < i.bottom) copy(place, *b, i);
        }
    };
    std::vector<RECT> taken;
    take_all_dirty(&taken);
    const RECT whole{0, 0, int16_t(screen.width), int16_t(screen.height)};
    if (w->need_full) {
        for (Buffer& other : w->buffers) other.all_stale = true;
        taken.assign(1, whole);
    }
    if (b->all_stale) {
        std::fill(b->pixels, b->pixels + size_t(b->width) * b->height, 0u);
        copy_shown(whole);
    } else {
        for (const RECT& r : b->stale) copy_shown(r);
        for (const RECT& r : taken) copy_shown(r);
    }
    b->all_stale = false;
    b->stale.clear();
    for (Buffer& other : w->buffers)
        if (&other != b && !other.all_stale) {
            other.stale.insert(other.stale.end(), taken.begin(), taken.end());
            if (other.stale.size() > 256) other.all_stale = true;
        }
    wl_surface_attach(w->surface, b->buffer, 0, 0);
    if (w->need_full)
        damage_all(*w);
    else
        for (const RECT& r : taken) damage(*this, *w, r);
    w->frame = wl_surface_frame(w->surface);
    wl_callback_add_listener(w->frame, &kFrameListener, w);
    wl_surface_commit(w->surface);
    b->busy = true;
    w->need_full = false;
}
