#include "host/x11/x11_present.h"

#include "host/common/dirty.h"
#include "host/common/pixels.h"
#include "host/common/signals.h"
#include "host/x11/x11_errors.h"
#include "platform/host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// A completion that has not come by then never will (the request failed):
// the presenter asks the server directly and goes on.
constexpr uint64_t kCompletionGiveUpMs = 1000;
// Each rectangle starts on a cache line of its own.
constexpr size_t kBoxAlign = 64;
// A rectangle larger than this is no cheaper packed: it goes out in bands
// of its own.
constexpr size_t kPackedBytes = 64 * 1024;
// The shared image holds the packed rectangles of one frame, no more: a
// frame's small ones that do not fit go out in bands too.
constexpr size_t kSharedBytes = 1024 * 1024;
// A large rectangle goes out in bands of about this size, converted into
// one buffer that stays: small enough to stay in the caches as the server
// is sent it, and to come from the heap rather than be mapped afresh.
constexpr int kBandBytes = 64 * 1024;

bool little_endian()
{
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1;
}

}  // namespace

struct X11Presenter::State {
    Display* dpy = nullptr;
    Window win = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int shm_opcode = -1;
    int completion = -1;  // event type of completions; -1 without the extension

    // The image: its header is pointed at each packed rectangle in turn.
    XImage* image = nullptr;
    bool shared = false;
    XShmSegmentInfo shm = {};
    char* memory = nullptr;
    size_t capacity = 0;  // bytes
    // The visual's pixel of each palette entry, as 16- or 32-bit words in
    // the image's byte order; for any other size of pixel, as XPutPixel
    // takes them.
    PixelTable table;
    int word_bytes = 0;  // 2 or 4; 0: pixel by pixel through XPutPixel

    int width = 0, height = 0;
    ScreenPlacement place;
    uint64_t frame_ms = 16;
    uint64_t last_present = 0;
    bool presented = false;
    bool pending = false;  // the server may still read the image
    uint64_t pending_since = 0;
    bool need_full = true;

    struct Box {
        int x, y, w, h;  // in the window
        size_t offset;   // in the image's memory
        int pitch;       // bytes per row
    };
    std::vector<RECT> rects;
    std::vector<Box> boxes;

    // ---- the image ----
    void free_image()
    {
        if (!image) return;
        if (pending) XSync(dpy, False);  // the server is done reading
        image->data = nullptr;
        if (shared) {
            XShmDetach(dpy, &shm);
            XSync(dpy, False);
            XDestroyImage(image);
            shmdt(shm.shmaddr);
            shm = {};
        } else {
            XDestroyImage(image);
            std::free(memory);
        }
        image = nullptr;
        memory = nullptr;
        capacity = 0;
        shared = false;
        pending = false;
    }

    // An image of the window's width, its rows enough for kSharedBytes (or
    // the whole window when smaller).
    bool make_shared_image(int w, int h)
    {
        XImage* img = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(w), 1);
        if (!img) return false;
        const size_t row = size_t(img->bytes_per_line);
        const size_t bytes = std::min(row * size_t(h), std::max(row, kSharedBytes));
        shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm.shmid < 0) {
            XDestroyImage(img);
            shm = {};
            return false;
        }
        shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = True;  // the server only reads it
        bool attached = false;
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
            // A server on another machine refuses it.
            X11ErrorScope scope(dpy);
            XShmAttach(dpy, &shm);
            attached = scope.errors() == 0;
        }
        // Gone from the system as soon as both sides let go, even after a crash.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
            XDestroyImage(img);
            shm = {};
            return false;
        }
        image = img;
        memory = shm.shmaddr;
        capacity = bytes;
        shared = true;
        return true;
    }

    bool make_plain_image(int w, int h)
    {
        XImage* img = XCreateImage(dpy, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w), 1, 32, 0);
        if (!img) return false;
        const size_t row = size_t(img->bytes_per_line);
        const size_t bytes = std::min(row * size_t(h), std::max(row, kSharedBytes));
        memory = static_cast<char*>(std::calloc(bytes, 1));
        if (!memory) {
            // Out of memory, as a new would be: one line and status 1
            // rather than a window that shows nothing or a start that fails.
            XDestroyImage(img);
            throw std::bad_alloc();
        }
        image = img;
        capacity = bytes;
        shared = false;
        return true;
    }

    // Points the image's header at one packed rectangle.
    void aim(const Box& b)
    {
        image->width = b.w;
        image->height = b.h;
        image->bytes_per_line = b.pitch;
        image->data = memory + b.offset;
    }

    int pitch_for(int w) const
    {
        const int pad = image->bitmap_pad;
        return int((int64_t(w) * image->bits_per_pixel + pad - 1) / pad * (pad / 8));
    }

    // How the image's pixels are written, once it is made.
    void choose_format()
    {
        const int bpp = image->bits_per_pixel;
        word_bytes = bpp == 32 || bpp == 16 ? bpp / 8 : 0;
        PixelFormat f;
        f.red_mask = uint32_t(visual->red_mask);
        f.green_mask = uint32_t(visual->green_mask);
        f.blue_mask = uint32_t(visual->blue_mask);
        f.bytes = word_bytes ? word_bytes : 4;
        f.swapped = word_bytes && image->byte_order != (little_endian() ? LSBFirst : MSBFirst);
        table.set_format(f);
    }

    // ---- a frame ----
    // The screen's pixels that show whole in the window.
    RECT shown(const PlatformScreen& screen) const
    {
        const int k = place.scale;
        auto ceil_div = [](int a, int b) { return -ScreenPlacement::floor_div(-a, b); };
        RECT r;
        r.left = int16_t(std::max(0, ceil_div(-place.x, k)));
        r.top = int16_t(std::max(0, ceil_div(-place.y, k)));
        r.right = int16_t(std::clamp(ScreenPlacement::floor_div(width - place.x, k), 0, screen.width));
        r.bottom = int16_t(std::clamp(ScreenPlacement::floor_div(height - place.y, k), 0, screen.height));
        return r;
    }

    // Copies the screen's rectangle r into box b, as the blocks of the scale
    // in the visual's pixels.
    void copy(const PlatformScreen& screen, const RECT& r, const Box& b)
    {
        const int k = place.scale;
        const int w = r.right - r.left, h = r.bottom - r.top;
        const int ox = place.x + r.left * k - b.x, oy = place.y + r.top * k - b.y;
        const uint8_t* src = screen.pixels + size_t(r.top) * size_t(screen.pitch) + r.left;
        char* dst = memory + b.offset + size_t(oy) * size_t(b.pitch);
        const uint32_t* words = table.follow(screen);
        if (word_bytes == 4) {
            convert_pixels(src, screen.pitch, w, h, k, words, reinterpret_cast<uint32_t*>(dst) + ox, b.pitch / 4);
            return;
        }
        if (word_bytes == 2) {
            convert_pixels(src, screen.pitch, w, h, k, words, reinterpret_cast<uint16_t*>(dst) + ox, b.pitch / 2);
            return;
        }
        aim(b);
        for (int y = 0; y < h; y++, src += screen.pitch)
            for (int x = 0; x < w; x++) {
                const unsigned long v = words[src[x]];
                for (int dy = 0; dy < k; dy++)
                    for (int dx = 0; dx < k; dx++) XPutPixel(image, ox + x * k + dx, oy + y * k + dy, v);
            }
    }

    // The boxes of one frame packed one after the other, those that do not
    // fit kept to go out in bands.
    void pack(const PlatformScreen& screen)
    {
        const RECT view = shown(screen);
        size_t at = 0;
        boxes.clear();
        large.clear();
        for (RECT taken : rects) {
            taken.left = std::max(taken.left, view.left);
            taken.top = std::max(taken.top, view.top);
            taken.right = std::min(taken.right, view.right);
            taken.bottom = std::min(taken.bottom, view.bottom);
            if (taken.left >= taken.right || taken.top >= taken.bottom) continue;
            for (const RECT& r : pieces_of(taken)) pack_one(screen, r, &at);
        }
    }

    // One rectangle of a frame, packed at *at, or kept to go out in bands.
    void pack_one(const PlatformScreen& screen, const RECT& r, size_t* at)
    {
        const int k = place.scale;
        Box b{place.x + r.left * k, place.y + r.top * k, (r.right - r.left) * k, (r.bottom - r.top) * k, *at, 0};
        b.pitch = pitch_for(b.w);
        const size_t bytes = size_t(b.pitch) * size_t(b.h);
        if (bytes > kPackedBytes || bytes > capacity - *at) {
            large.push_back(r);
            return;
        }
        *at = std::min(capacity, (*at + bytes + kBoxAlign - 1) / kBoxAlign * kBoxAlign);
        copy(screen, r, b);
        boxes.push_back(b);
    }
    std::vector<RECT> large;

    // The whole window: its margins filled black by the server, the screen's
    // part converted a band of rows at a time. Nothing of the shared image
    // is touched, so that it holds no more memory than a frame's packed
    // rectangles need.
    void send_full(const PlatformScreen& screen)
    {
        const RECT view = shown(screen);
        const int k = place.scale;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (view.left < view.right && view.top < view.bottom) {
            x0 = place.x + view.left * k;
            y0 = place.y + view.top * k;
            x1 = place.x + view.right * k;
            y1 = place.y + view.bottom * k;
        }
        XSetForeground(dpy, gc, 0);
        XRectangle margins[4] = {
            {0, 0, uint16_t(width), uint16_t(std::max(y0, 0))},
            {0, int16_t(y1), uint16_t(width), uint16_t(std::max(height - y1, 0))},
            {0, int16_t(y0), uint16_t(std::max(x0, 0)), uint16_t(std::max(y1 - y0, 0))},
            {int16_t(x1), int16_t(y0), uint16_t(std::max(width - x1, 0)), uint16_t(std::max(y1 - y0, 0))},
        };
        // Only parts of the screen show: black everywhere else.
        if (x1 <= x0 || !only.empty()) {
            margins[0].height = uint16_t(height);
            XFillRectangles(dpy, win, gc, margins, 1);
        } else {
            XFillRectangles(dpy, win, gc, margins, 4);
        }
        if (x1 <= x0) return;
        for (const RECT& r : pieces_of(view)) send_rect(screen, r);
    }

    // The parts of r that show: all of it, or where it meets the parts
    // that alone show.
    const std::vector<RECT>& pieces_of(const RECT& r)
    {
        pieces.clear();
        if (only.empty()) {
            pieces.push_back(r);
            return pieces;
        }
        for (const RECT& o : only) {
            RECT p{std::max(r.left, o.left), std::max(r.top, o.top), std::min(r.right, o.right),
                   std::min(r.bottom, o.bottom)};
            if (p.left < p.right && p.top < p.bottom) pieces.push_back(p);
        }
        return pieces;
    }
    std::vector<RECT> only, pieces;

    // One rectangle of the screen, without the shared image: converted a
    // band of rows at a time into memory of its own.
    void send_rect(const PlatformScreen& screen, const RECT& r)
    {
        const int k = place.scale;
        const int x0 = place.x + r.left * k, w = (r.right - r.left) * k;
        // Xlib has copied a band out by the time XPutImage returns.
        const int rows = std::max(1, kBandBytes / std::max(1, pitch_for(w)) / k);
        for (int top = r.top; top < r.bottom; top += rows) {
            RECT band = r;
            band.top = int16_t(top);
            band.bottom = int16_t(std::min<int>(r.bottom, top + rows));
            Box b{x0, place.y + band.top * k, w, (band.bottom - band.top) * k, 0, pitch_for(w)};
            band_memory.resize(size_t(b.pitch) * size_t(b.h));
            char* saved = memory;
            memory = band_memory.data();
            copy(screen, band, b);
            aim(b);
            XPutImage(dpy, win, gc, image, 0, 0, b.x, b.y, unsigned(b.w), unsigned(b.h));
            memory = saved;
            if (between_bands) between_bands();
        }
    }
    std::vector<char> band_memory;
    std::function<void()> between_bands;

    void present(uint64_t now)
    {
        if (!has_work()) return;
        if (pending) {
            if (now - pending_since < kCompletionGiveUpMs) return;
            XSync(dpy, False);
            pending = false;
        }
        if (!frame_due(now)) return;
        const PlatformScreen screen = platform_screen();
        take_all_dirty(&rects);
        presented = true;
        last_present = now;
        if (need_full) {
            need_full = false;
            send_full(screen);
            flush();
            return;
        }
        pack(screen);
        for (const RECT& r : large) send_rect(screen, r);
        if (boxes.empty()) {
            if (!large.empty()) flush();
            return;
        }
        for (size_t i = 0; i < boxes.size(); i++) {
            const Box& b = boxes[i];
            aim(b);
            if (shared)  // the last one tells when the server has read them all
                XShmPutImage(dpy, win, gc, image, 0, 0, b.x, b.y, unsigned(b.w), unsigned(b.h),
                             i + 1 == boxes.size() ? True : False);
            else
                XPutImage(dpy, win, gc, image, 0, 0, b.x, b.y, unsigned(b.w), unsigned(b.h));
        }
        if (shared) {
            pending = true;
            pending_since = now;
        }
        flush();
    }

    unsigned long flushed_at = 0;  // the request number the last flush sent up to
    void flush()
    {
        XFlush(dpy);
        flushed_at = NextRequest(dpy);
    }

    bool has_work() const { return image && (need_full || platform_has_dirty()); }
    // The rate lets a frame go out now.
    bool frame_due(uint64_t now) const { return !presented || now - last_present >= frame_ms; }
    // Milliseconds until a frame may go out, 0 when one may now; UINT64_MAX
    // while there is nothing to show or the server still reads the last.
    uint64_t ms_until_frame(uint64_t now) const
    {
        if (!has_work() || pending) return UINT64_MAX;
        return frame_due(now) ? 0 : last_present + frame_ms - now;
    }
};

X11Presenter::X11Presenter() : s_(std::make_unique<State>()) {}

X11Presenter::~X11Presenter() { detach(); }

void X11Presenter::detach()
{
    if (!s_->dpy) return;
    s_->free_image();
    if (s_->gc) XFreeGC(s_->dpy, s_->gc);
    s_ = std::make_unique<State>();
}

bool X11Presenter::attach(Display* dpy, unsigned long window, std::string* error)
{
    State& s = *s_;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a)) {
        *error = "the window is gone";
        return false;
    }
    if (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) {
        *error = "cannot draw into a window without true colour";
        return false;
    }
    s.dpy = dpy;
    s.win = window;
    s.visual = a.visual;
    s.depth = a.depth;
    s.gc = XCreateGC(dpy, window, 0, nullptr);
    int event_base = 0, error_base = 0;
    if (XShmQueryExtension(dpy) && XQueryExtension(dpy, "MIT-SHM", &s.shm_opcode, &event_base, &error_base))
        s.completion = XShmGetEventBase(dpy) + ShmCompletion;
    else
        s.shm_opcode = -1;
    return true;
}

bool X11Presenter::attached() const { return s_->dpy != nullptr; }

bool X11Presenter::resize(int width, int height)
{
    State& s = *s_;
    if (!s.dpy) return false;
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    if (s.image && width == s.width && height == s.height) return true;
    s.free_image();
    if (s.completion >= 0 && !s.make_shared_image(width, height))
        s.completion = -1;  // and stays off: the display cannot share memory with us
    if (!s.image && !s.make_plain_image(width, height)) return false;
    s.choose_format();
    s.width = width;
    s.height = height;
    s.need_full = true;
    return true;
}

int X11Presenter::width() const { return s_->width; }
int X11Presenter::height() const { return s_->height; }

void X11Presenter::set_placement(const ScreenPlacement& place)
{
    if (place.scale != s_->place.scale || place.x != s_->place.x || place.y != s_->place.y) s_->need_full = true;
    s_->place = place;
}

void X11Presenter::set_frame_ms(uint64_t ms) { s_->frame_ms = ms; }
void X11Presenter::set_between_bands(std::function<void()> f) { s_->between_bands = std::move(f); }

void X11Presenter::show_only(const RECT* rects, size_t n)
{
    std::vector<RECT>& only = s_->only;
    const bool same = only.size() == n && std::equal(only.begin(), only.end(), rects, [](const RECT& a, const RECT& b) {
                          return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
                      });
    if (same) return;
    only.assign(rects, rects + n);
    s_->need_full = true;
}
void X11Presenter::show_all() { s_->need_full = true; }
bool X11Presenter::has_work() const { return s_->has_work(); }

uint64_t X11Presenter::last_present() const { return s_->last_present; }

void X11Presenter::present(uint64_t now) { s_->present(now); }

bool X11Presenter::take_event(const XEvent& e)
{
    State& s = *s_;
    if (s.completion < 0 || e.type != s.completion) return false;
    if (reinterpret_cast<const XShmCompletionEvent&>(e).drawable != s.win) return false;
    s.pending = false;
    return true;
}

bool X11Presenter::shared_memory() const { return s_->shared; }
bool X11Presenter::in_flight() const { return s_->pending; }

bool X11Presenter::rest(uint64_t now, uint64_t timeout, uint64_t latency, int extra_fd, bool* extra_ready)
{
    State& s = *s_;
    if (extra_ready) *extra_ready = false;
    const uint64_t until = s.ms_until_frame(now);
    if (until != UINT64_MAX && (timeout == UINT64_MAX || timeout > until + s.frame_ms)) timeout = until;
    const bool watch = timeout > latency;
    // A flush also reads the connection: it is left out when nothing was
    // asked since the last.
    if (NextRequest(s.dpy) != s.flushed_at) s.flush();
    if (timeout == 0 || QLength(s.dpy) > 0) return watch;
    // A signal's handler ends any poll (EINTR); the pipe it writes to is
    // watched only over a long wait, for a signal that came just before it.
    // One that comes before a short one is seen when that ends, within the
    // latency.
    if (!watch && end_signal_caught()) return watch;
    pollfd p[3];
    nfds_t n = 0;
    if (watch && end_signal_fd() >= 0) p[n++] = {end_signal_fd(), POLLIN, 0};
    const nfds_t extra = n;
    if (extra_fd >= 0) p[n++] = {extra_fd, POLLIN, 0};
    if (watch) p[n++] = {ConnectionNumber(s.dpy), POLLIN, 0};
    poll(n ? p : nullptr, n, timeout == UINT64_MAX ? -1 : int(std::min<uint64_t>(timeout, INT_MAX)));
    if (extra_fd >= 0 && extra_ready) *extra_ready = (p[extra].revents & POLLIN) != 0;
    return watch;
}

bool X11Presenter::frame_waits(uint64_t now) const
{
    const State& s = *s_;
    return s.pending && s.has_work() && s.frame_due(now);
}

bool X11Presenter::read_due(uint64_t now, uint64_t last_read, bool watched, uint64_t latency) const
{
    return watched || now - last_read >= latency || frame_waits(now) || QLength(s_->dpy) > 0;
}
