/*
 * Draws the platform's screen into an X window that already exists, the root or one given by id,
 * and ends the program's run when that window changes size or goes away. open connects once;
 * begin_run then makes an image of the window's size for each run, and set_scale places the screen
 * in it. While the program runs, the callbacks enter State through wait and pump, which read
 * events and copy changed rectangles into the image before putting them in the window. Flags in
 * State carry what events and X errors report to the next frame and to the caller.
 */
#include "host/x11_embed.h"

#include "host/scale.h"
#include "host/signals.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// No display shows more than this many frames a second worth the work.
constexpr uint64_t kFrameMs = 16;
// The request number of XShmAttach within the extension (the protocol's
// header does not stand alone).
constexpr int kShmAttachRequest = 1;
// While the program keeps too busy to wait, its looks at the queue read the
// server's events this often.
constexpr uint64_t kEventsEveryMs = 10;

uint64_t monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// One colour channel of 0x00RRGGBB into the bits of a visual's mask.
uint32_t to_mask(uint32_t c8, unsigned long mask)
{
    if (!mask)
        return 0;
    // The mask's lowest set bit gives the position and its bit count the width. For mask 0xF800,
    // shift is 11 and bits 5, so 0xFF becomes 31 and lands as 0xF800; for a 10-bit mask the value
    // moves up two bits instead, 0xFF giving 0x3FC.
    const int shift = __builtin_ctzl(mask);
    const int bits = __builtin_popcountl(mask);
    const uint32_t c = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return uint32_t((uint64_t(c) << shift) & mask);
}

}  // namespace

struct X11EmbedHost::State {
    Display* dpy = nullptr;
    Window win = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int shm_opcode = -1;  // the extension's major opcode; -1 without it
    int completion_type = -1;
    bool shm_usable = false;
    bool shm_attach_failed = false;
    XShmSegmentInfo shm = {};
    XImage* image = nullptr;
    bool image_shared = false;
    bool direct = false;  // the image's pixels are 0x00RRGGBB as they are
    int width = 0, height = 0;
    ScreenPlacement place;  // the screen's blocks in the window

    bool put_pending = false;  // the server may still read the shared image
    bool need_full = true;
    uint64_t last_present = 0;
    bool gone = false;
    bool resized = false;
    bool other_error_said = false;
    uint64_t last_events = 0;
    std::vector<RECT> rects;
    struct Box {
        int x, y, w, h;
    };
    std::vector<Box> boxes;  // what goes out, in the window's pixels

    static State* current;  // for the error handler, which gets no context

    // Replaces Xlib's default handler, which would end the process. Errors arrive some time after
    // the request that caused them, when Xlib next reads from the connection, so this records
    // flags or prints, and the callers look at the flags afterwards. It must not make X requests
    // itself.
    static int on_error(Display*, XErrorEvent* e)
    {
        State* s = current;
        if (!s)
            return 0;
        if (e->request_code == s->shm_opcode && e->minor_code == kShmAttachRequest) {
            s->shm_attach_failed = true;  // a remote display: the memory is not shared
        } else if (e->error_code == BadWindow || e->error_code == BadDrawable) {
            s->gone = true;  // our only drawable is the window: it went
        } else if (!s->other_error_said) {
            s->other_error_said = true;
            std::fprintf(stderr, "molvane: X error %d on request %d.%d\n", e->error_code, e->request_code,
                         e->minor_code);
        }
        return 0;
    }

    // ---- the image ----
    void free_image()
    {
        if (!image)
            return;
        if (image_shared) {
            XShmDetach(dpy, &shm);
            XSync(dpy, False);  // the server is done with the memory
            XDestroyImage(image);
            shmdt(shm.shmaddr);
            shm = {};
        } else {
            XDestroyImage(image);
        }
        image = nullptr;
        image_shared = false;
        put_pending = false;
    }

    XImage* make_shared_image(int w, int h)
    {
        XImage* img = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(w), unsigned(h));
        if (!img)
            return nullptr;
        shm.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
        if (shm.shmid < 0) {
            XDestroyImage(img);
            return nullptr;
        }
        shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        bool attached = false;
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
            shm_attach_failed = false;
            XShmAttach(dpy, &shm);
            // XShmAttach has no reply, so a refusal shows up as an X error. The round trip here
            // makes on_error run before shm_attach_failed is read; without it a refused attach
            // would look successful.
            XSync(dpy, False);
            attached = !shm_attach_failed;
        }
        // Gone from the system as soon as both sides let go, even after a crash.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (shm.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(shm.shmaddr);
            img->data = nullptr;
            XDestroyImage(img);
            shm = {};
            return nullptr;
        }
        return img;
    }

    XImage* make_plain_image(int w, int h)
    {
        XImage* img = XCreateImage(dpy, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
        if (!img)
            return nullptr;
        // Zeroed, because copying does not touch the margins around a placed screen and full
        // frames send them as black. The memory comes from the C heap since XDestroyImage frees
        // the data along with the image.
        img->data = static_cast<char*>(std::calloc(size_t(img->bytes_per_line), size_t(h)));
        if (!img->data) {
            XDestroyImage(img);
            return nullptr;
        }
        return img;
    }

    // ---- output ----
    void copy(const PlatformScreen& screen, const RECT& r)
    {
        if (place.scale > 1)
            return copy_scaled(screen, r);
        for (int y = r.top; y < r.bottom; y++) {
            const uint32_t* src = screen.pixels + size_t(y) * size_t(screen.pitch) + r.left;
            if (direct) {
                std::memcpy(image->data + size_t(y) * size_t(image->bytes_per_line) + size_t(r.left) * 4, src,
                            size_t(r.right - r.left) * 4);
                continue;
            }
            for (int x = r.left; x < r.right; x++)
                XPutPixel(image, x, y, image_pixel(src[x - r.left]));
        }
    }

    uint32_t image_pixel(uint32_t p) const
    {
        return to_mask((p >> 16) & 0xFF, image->red_mask) | to_mask((p >> 8) & 0xFF, image->green_mask) |
               to_mask(p & 0xFF, image->blue_mask);
    }

    // Each pixel as a block of the scale: the block's first row is filled,
    // the others copy it.
    void copy_scaled(const PlatformScreen& screen, const RECT& r)
    {
        const int n = place.scale;
        const int x0 = place.x + r.left * n, x1 = place.x + r.right * n;
        if (direct) {
            uint32_t* dst = reinterpret_cast<uint32_t*>(image->data + size_t(place.y + r.top * n) *
                                                                          size_t(image->bytes_per_line)) +
                            x0;
            // Both pitches are counted in pixels, not bytes, hence bytes_per_line / 4; direct
            // guarantees four bytes per pixel.
            scale_pixels(screen.pixels + size_t(r.top) * size_t(screen.pitch) + r.left, screen.pitch,
                         r.right - r.left, r.bottom - r.top, n, dst, image->bytes_per_line / 4);
            return;
        }
        for (int y = r.top; y < r.bottom; y++) {
            const uint32_t* src = screen.pixels + size_t(y) * size_t(screen.pitch);
            const int oy = place.y + y * n;
            for (int x = r.left; x < r.right; x++) {
                const unsigned long v = image_pixel(src[x]);
                for (int k = 0; k < n; k++)
                    XPutPixel(image, place.x + x * n + k, oy, v);
            }
            // Whole-byte pixels let the finished row be copied with memcpy: at 16 bits, x0 16 and
            // x1 20 give offset 32 and length 8. Smaller pixels may share a byte with a neighbour
            // outside the rectangle, so they are copied one at a time.
            const size_t from = size_t(x0) * size_t(image->bits_per_pixel) / 8;
            const size_t bytes = size_t(x1 - x0) * size_t(image->bits_per_pixel) / 8;
            char* first = image->data + size_t(oy) * size_t(image->bytes_per_line);
            for (int k = 1; k < n; k++) {
                if (image->bits_per_pixel % 8 == 0)
                    std::memcpy(first + size_t(k) * size_t(image->bytes_per_line) + from, first + from, bytes);
                else
                    for (int ox = x0; ox < x1; ox++)
                        XPutPixel(image, ox, oy + k, XGetPixel(image, ox, oy));
            }
        }
    }

    // With last_present 1000, a frame is refused at 1010 and allowed from 1016. begin_run sets
    // last_present to 0, which makes a run's first frame due at once.
    bool present_due(uint64_t now) const { return now - last_present >= kFrameMs; }

    bool has_work() const { return need_full || platform_has_dirty(); }

    void present()
    {
        // While put_pending is set the server may be reading the image, so nothing is written to
        // it; the dirty rectangles stay with the platform and go out in a later frame.
        if (gone || !image || put_pending || !has_work())
            return;
        const uint64_t now = monotonic_ms();
        if (!present_due(now))
            return;
        last_present = now;
        PlatformScreen screen = platform_screen();
        const int k = place.scale;
        // The part of the screen that fits, in screen pixels: a window 650 wide with place.x 5 and
        // scale 2 holds 322 columns, so a 320-wide screen shows whole and a 400-wide one is cut at
        // 322.
        const int w = std::min((width - place.x) / k, screen.width), h = std::min((height - place.y) / k, screen.height);
        const bool full = need_full;
        rects.clear();
        RECT taken[64];
        size_t n;
        do {
            // A full batch of 64 may mean more are waiting, so 130 rectangles take three calls.
            // Before a full frame the list is drained too and its contents dropped, since the full
            // rectangle covers them.
            n = platform_take_dirty(taken, 64);
            if (!need_full)
                rects.insert(rects.end(), taken, taken + n);
        } while (n == 64);
        if (need_full) {
            rects.push_back(RECT{0, 0, int16_t(w), int16_t(h)});
            need_full = false;
        }
        boxes.clear();
        for (RECT& r : rects) {
            r.left = int16_t(std::max<int>(r.left, 0));
            r.top = int16_t(std::max<int>(r.top, 0));
            r.right = int16_t(std::min<int>(r.right, w));
            r.bottom = int16_t(std::min<int>(r.bottom, h));
            if (r.left < r.right && r.top < r.bottom) {
                copy(screen, r);
                boxes.push_back({place.x + r.left * k, place.y + r.top * k, (r.right - r.left) * k,
                                 (r.bottom - r.top) * k});
            }
        }
        // A full frame puts the whole window, the black margins of a
        // screen in its middle included.
        if (full)
            boxes.assign(1, Box{0, 0, width, height});
        // Leaving here matters for shared images: with no put there would be no completion event,
        // and put_pending set below would hold back later frames.
        if (boxes.empty())
            return;
        for (size_t i = 0; i < boxes.size(); i++) {
            const Box& b = boxes[i];
            const unsigned bw = unsigned(b.w), bh = unsigned(b.h);
            if (image_shared)  // the last one tells when the server has read them all
                XShmPutImage(dpy, win, gc, image, b.x, b.y, b.x, b.y, bw, bh, i + 1 == boxes.size() ? True : False);
            else
                XPutImage(dpy, win, gc, image, b.x, b.y, b.x, b.y, bw, bh);
        }
        put_pending = image_shared;
        XFlush(dpy);
    }

    // ---- events ----
    void end_run() { platform_end_program(); }

    void events()
    {
        last_events = monotonic_ms();
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == completion_type) {
                put_pending = false;
                continue;
            }
            switch (e.type) {
            case ConfigureNotify:
                // Window moves also send ConfigureNotify, so the sizes are compared. The image
                // keeps its size for a whole run, so a new size ends the run and begin_run makes
                // the next image.
                if (e.xconfigure.window == win && (e.xconfigure.width != width || e.xconfigure.height != height)) {
                    resized = true;
                    end_run();
                }
                break;
            case DestroyNotify:
                if (e.xdestroywindow.window == win) {
                    gone = true;
                    end_run();
                }
                break;
            case Expose:
                if (e.xexpose.window == win)
                    need_full = true;
                break;
            default: break;
            }
        }
        // on_error may have set gone with no DestroyNotify read, so the run is ended here as well.
        if (gone)
            end_run();
    }

    // Events come before the frame because a completion read now clears put_pending and lets
    // present go ahead in the same call. False tells wait not to sleep, as the run is ending.
    bool look()
    {
        if (end_signal_caught()) {
            end_run();
            return false;
        }
        events();
        present();
        return !(gone || resized);
    }

    void pump()
    {
        // Between two readings of the events, a pump just checks for a signal and a due frame. A
        // completion or exposure that arrives meanwhile is noticed by the first pump at least
        // kEventsEveryMs after the last reading.
        if (monotonic_ms() - last_events >= kEventsEveryMs) {
            look();
        } else if (end_signal_caught()) {
            end_run();
        } else {
            present();
        }
    }

    void wait(uint64_t deadline, bool forever)
    {
        if (!look())
            return;
        const uint64_t now = monotonic_ms();
        // -1 makes poll wait without limit, and a deadline already past gives 0. With a deadline
        // 100 ms away, last_present 1000 and now 1010, a waiting frame cuts the timeout to 6.
        int timeout = forever ? -1 : int(std::min<uint64_t>(deadline > now ? deadline - now : 0, INT_MAX));
        // A frame blocked by put_pending needs no timer: its completion arrives on the connection
        // and wakes poll.
        if (has_work() && !put_pending) {
            // A frame held back to keep the rate: wake for it.
            const int until_frame = int(present_due(now) ? 0 : last_present + kFrameMs - now);
            timeout = timeout < 0 ? until_frame : std::min(timeout, until_frame);
        }
        XFlush(dpy);
        // Events Xlib has already read into its queue no longer make the descriptor readable, so
        // polling with some queued could sleep past them. The second descriptor lets an end signal
        // break the wait; a negative one is left out.
        if (XEventsQueued(dpy, QueuedAlready) == 0 && timeout != 0) {
            pollfd p[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {end_signal_fd(), POLLIN, 0}};
            poll(p, p[1].fd >= 0 ? 2 : 1, timeout);
        }
        look();
    }
};

X11EmbedHost::State* X11EmbedHost::State::current = nullptr;

X11EmbedHost::X11EmbedHost() : s_(std::make_unique<State>()) {}

X11EmbedHost::~X11EmbedHost()
{
    // The image is freed first because detaching it needs the open connection. The window is not
    // destroyed, as this host did not create it. Clearing current keeps on_error, still installed,
    // from reaching a deleted State.
    if (s_->dpy) {
        s_->free_image();
        if (s_->gc)
            XFreeGC(s_->dpy, s_->gc);
        XCloseDisplay(s_->dpy);
    }
    if (State::current == s_.get())
        State::current = nullptr;
}

bool X11EmbedHost::open(Target target, uint32_t window, std::string* error)
{
    State& s = *s_;
    s.dpy = XOpenDisplay(nullptr);
    if (!s.dpy) {
        const char* name = std::getenv("DISPLAY");
        *error = std::string("no display: cannot open \"") + (name ? name : "") + "\"";
        return false;
    }
    // Both are set before the first request that names the window: a bad id then sets gone instead
    // of ending the process.
    State::current = &s;
    XSetErrorHandler(&State::on_error);
    s.win = target == Target::Root ? DefaultRootWindow(s.dpy) : Window(window);
    XWindowAttributes a;
    if (!XGetWindowAttributes(s.dpy, s.win, &a) || s.gone) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(s.win));
        *error = std::string("no window ") + id + " on this display";
        return false;
    }
    s.visual = a.visual;
    s.depth = a.depth;
    if (s.visual->c_class != TrueColor && s.visual->c_class != DirectColor) {
        *error = "cannot draw into a window without true colour";
        return false;
    }
    XSelectInput(s.dpy, s.win, StructureNotifyMask | ExposureMask);
    s.gc = XCreateGC(s.dpy, s.win, 0, nullptr);
    int event_base = 0, error_base = 0;
    if (XShmQueryExtension(s.dpy) && XQueryExtension(s.dpy, "MIT-SHM", &s.shm_opcode, &event_base, &error_base)) {
        s.shm_usable = true;
        s.completion_type = XShmGetEventBase(s.dpy) + ShmCompletion;
    } else {
        s.shm_opcode = -1;
    }
    return true;
}

bool X11EmbedHost::begin_run(int* width, int* height, std::string* error)
{
    State& s = *s_;
    s.free_image();
    s.resized = false;
    XWindowAttributes a;
    if (s.gone || !XGetWindowAttributes(s.dpy, s.win, &a) || s.gone) {
        s.gone = true;
        *error = "the window is gone";
        return false;
    }
    // The platform's coordinates are 16-bit; a larger window shows its top left.
    const int w = std::clamp(a.width, 1, 16384), h = std::clamp(a.height, 1, 16384);
    if (s.shm_usable) {
        s.image = s.make_shared_image(w, h);
        s.image_shared = s.image != nullptr;
        if (!s.image)
            s.shm_usable = false;  // and stays off: the display cannot share memory with us
    }
    if (!s.image)
        s.image = s.make_plain_image(w, h);
    if (!s.image) {
        *error = "cannot make an image of the window's size";
        return false;
    }
    // The first byte in memory of a 16-bit 1 is 1 on a little-endian machine. direct needs the
    // image's byte order to match the machine's, or whole-pixel copies would put the channels in
    // the wrong bytes.
    const bool little = [] {
        const uint16_t one = 1;
        return *reinterpret_cast<const uint8_t*>(&one) == 1;
    }();
    s.direct = s.image->bits_per_pixel == 32 && s.image->red_mask == 0xFF0000 && s.image->green_mask == 0xFF00 &&
               s.image->blue_mask == 0xFF && s.image->byte_order == (little ? LSBFirst : MSBFirst);
    s.width = w;
    s.height = h;
    // place starts from its defaults in each run, so set_scale has to be called after begin_run;
    // it also reads the width and height stored here.
    s.place = ScreenPlacement{};
    s.need_full = true;
    s.last_present = 0;
    *width = w;
    *height = h;
    return true;
}

PlatformHostCallbacks X11EmbedHost::callbacks()
{
    PlatformHostCallbacks cb;
    // ctx is the bare State pointer, so the callbacks may be used no longer than this host lives.
    cb.ctx = s_.get();
    cb.now_ms = [](void*) { return monotonic_ms(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}

bool X11EmbedHost::window_gone() const { return s_->gone; }
void X11EmbedHost::set_scale(int scale, int screen_width, int screen_height)
{
    s_->place = place_screen(s_->width, s_->height, screen_width, screen_height, std::max(scale, 1));
}

bool X11EmbedHost::window_resized() const { return s_->resized; }
bool X11EmbedHost::shared_memory() const { return s_->image_shared; }
