// The web front end: the program in a browser page, on a canvas that fills
// it (page.js makes the page; this is the executable's main).
//
// The program's message loop blocks in the platform's wait; here the wait
// gives the browser its turn (Asyncify unwinds the program's stack and takes
// it up again) until the next animation frame or the next input. Frames are
// paced by the browser, the timer by a clock of its own: the platform's clock
// steps from one timer's due time to the next for as long as they lie in the
// time that has really passed, so a 10 ms timer ticks a hundred times a
// second whatever the display's rate. When the page falls behind by more
// than kMaxLagMs (a hidden tab, a slow machine) the clock jumps to the real
// time, and the platform makes the periods missed one message, as it does
// for a busy program on the desktop.
//
// control.ini lives in the browser's local storage, its bytes as they
// would be in the file: written into the platform's Windows directory
// before each run and stored again whenever the program has changed it.
//
// The page shows the part of the screen that counts (all of it for the saver,
// the dialogs for the settings) at a whole scale, centred on black.
//
// The page runs the saver, and the settings once the saver has been left;
// closing the settings starts the saver again. "#settings" opens the page
// with the settings. For tests, "?size=WxH" fixes the screen, "?clock=S.MMM"
// pins the time of day (so the gas starts as a native run with --clock
// does), "?until=MS" stops the platform's clock at that time.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/common/pixels.h"
#include "host/web/web_keys.h"
#include "platform/host.h"
#include "host/common/program_run.h"

namespace {

constexpr char kWindowsDirectory[] = "/molvane";
constexpr char kProfile[] = "/molvane/control.ini";
constexpr uint64_t kMaxLagMs = 250;

// ---- What the page gives and takes (page.js) ----------------------------------------
// clang-format off
EM_JS(double, page_now, (), { return performance.now(); });
EM_JS(double, page_setting, (const char* name), { return Module.molvane.setting(UTF8ToString(name)); });
// Sleeps until the next animation frame (or, with forever, only until
// input), or at once when input came since the last sleep.
EM_ASYNC_JS(void, page_sleep, (int forever), { await Module.molvane.sleep(forever); });
EM_JS(void, page_put, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h),
      { Module.molvane.put(rgba, width, height, x, y, w, h); });
EM_JS(void, page_cursor, (int visible), { Module.molvane.cursor(visible); });
EM_JS(int, page_profile_size, (), { return Module.molvane.profileSize(); });
EM_JS(void, page_profile_read, (uint8_t* out), { Module.molvane.profileRead(out); });
EM_JS(void, page_profile_store, (const uint8_t* bytes, int size), { Module.molvane.profileStore(bytes, size); });
// The part of the screen to show: all of it for the saver, the dialogs'
// bounds for the settings (empty while none shows).
EM_JS(void, page_view, (int left, int top, int right, int bottom), { Module.molvane.view(left, top, right, bottom); });
// The run of the given kind has begun (0 the saver, 1 the settings); the
// next one, once it has ended.
EM_JS(void, page_run_begins, (int kind), { Module.molvane.runBegins(kind); });
EM_JS(int, page_next_run, (int ended), { return Module.molvane.nextRun(ended); });
// Where the page last saw the pointer on the screen: whether it has, and
// its x (axis 0) or y (axis 1).
EM_JS(int, page_pointer_seen, (), { return Module.molvane.pointer() ? 1 : 0; });
EM_JS(int, page_pointer, (int axis), { return Module.molvane.pointer()[axis]; });
// clang-format on

struct WebHost {
    double start = 0;    // the page's time at the run's start
    uint64_t clock = 0;  // the platform's clock, ms since the run's start
    uint64_t frame = 0;  // how far the real time had come at the last frame
    uint64_t until = UINT64_MAX;
    int kind = 0;
    RECT view{};
    // What the canvas is given: the screen as RGBA, one word a pixel, each
    // the palette's entry in the canvas's byte order (red first).
    std::vector<uint32_t> rgba;
    PixelTable rgba_of{PixelFormat{0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000, 4, false}};
    std::string profile;     // the bytes last stored
    uint64_t ticks_run = 0;  // timer due times stepped to, for the page's figures
    double present_ms = 0;   // time spent showing frames, and how many, for the same
    uint64_t presents = 0;
};
WebHost host;

uint64_t real_ms()
{
    const double t = page_now() - host.start;
    return std::min<uint64_t>(t > 0 ? uint64_t(t) : 0, host.until);
}

std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void store_profile()
{
    const std::string now = read_file(kProfile);
    if (now == host.profile) return;
    host.profile = now;
    page_profile_store(reinterpret_cast<const uint8_t*>(now.data()), int(now.size()));
}

void load_profile()
{
    mkdir(kWindowsDirectory, 0700);
    const int size = page_profile_size();
    std::remove(kProfile);
    host.profile.clear();
    if (size < 0) return;  // none stored yet: the program's defaults
    std::vector<uint8_t> bytes(size_t(size) + 1);
    page_profile_read(bytes.data());
    host.profile.assign(reinterpret_cast<const char*>(bytes.data()), size_t(size));
    std::ofstream(kProfile, std::ios::binary) << host.profile;
}

// The changed parts of the screen onto the canvas, through the palette.
void present()
{
    const double began = page_now();
    const PlatformScreen s = platform_screen();
    host.rgba.resize(size_t(s.width) * s.height);
    const uint32_t* table = host.rgba_of.follow(s);
    RECT r[64];
    size_t n;
    do {
        n = platform_take_dirty(r, 64);
        for (size_t i = 0; i < n; i++) {
            const size_t at = size_t(r[i].top) * s.width + r[i].left;
            convert_pixels(s.pixels + size_t(r[i].top) * s.pitch + r[i].left, s.pitch, r[i].right - r[i].left,
                           r[i].bottom - r[i].top, 1, table, host.rgba.data() + at, s.width);
            page_put(reinterpret_cast<const uint8_t*>(host.rgba.data()), s.width, s.height, r[i].left, r[i].top,
                     r[i].right - r[i].left, r[i].bottom - r[i].top);
        }
    } while (n == 64);
    page_cursor(platform_cursor().visible);
    RECT v{0, 0, int16_t(s.width), int16_t(s.height)};
    if (host.kind == 1 && !platform_windows_bounds(&v)) v = RECT{};
    if (v.left != host.view.left || v.top != host.view.top || v.right != host.view.right ||
        v.bottom != host.view.bottom) {
        host.view = v;
        page_view(v.left, v.top, v.right, v.bottom);
    }
    host.present_ms += page_now() - began;
    host.presents++;
}

uint64_t now_ms(void*) { return host.clock; }

void wait(void*, uint64_t deadline, bool forever)
{
    // A timer due in the time that has passed runs now, on its own time.
    if (!forever && deadline <= host.frame) {
        host.clock = std::max(host.clock, deadline);
        host.ticks_run++;
        return;
    }
    present();
    store_profile();
    page_sleep(forever ? 1 : 0);
    host.frame = real_ms();
    // Idle, or too far behind: the clock is the real time again.
    if (forever || host.frame > host.clock + kMaxLagMs) host.clock = std::max(host.clock, host.frame);
}

void run(int kind)
{
    host.start = page_now();
    host.clock = host.frame = 0;
    host.kind = kind;
    host.view = RECT{-1, -1, -1, -1};
    const double until = page_setting("until");
    host.until = until >= 0 ? uint64_t(until) : UINT64_MAX;
    load_profile();

    PlatformConfig config;
    config.screen_width = int(page_setting("width"));
    config.screen_height = int(page_setting("height"));
    config.windows_directory = kWindowsDirectory;
    PlatformHostCallbacks callbacks;
    callbacks.now_ms = now_ms;
    callbacks.wait = wait;
    platform_start(config, callbacks);
    // The saver takes its baseline where the pointer is: where the page last
    // saw it, or else where the page first sees it.
    if (page_pointer_seen())
        platform_place_pointer(page_pointer(0), page_pointer(1));
    else
        platform_lose_pointer();
    const double clock_sec = page_setting("clockSeconds");
    if (clock_sec >= 0) platform_pin_time_of_day(uint32_t(clock_sec), uint16_t(page_setting("clockMillis")));
    page_run_begins(kind);
    program_run(false, kind == 0 ? "/s" : "/c");
    present();
    store_profile();
    platform_stop();
}

}  // namespace

// ---- Input, from the page's event handlers --------------------------------------------
extern "C" {

// The key event's code and key, as UTF-8 with a terminating zero each, are
// written here by the page: a static buffer, since the stack is the
// program's own while it sleeps in its wait.
char key_event[2][64];

EMSCRIPTEN_KEEPALIVE char* web_key_buffer(int which) { return key_event[which & 1]; }

EMSCRIPTEN_KEEPALIVE int web_key_down(int shift, int caps_lock)
{
    if (!platform_running()) return 0;
    key_event[0][63] = key_event[1][63] = 0;
    const WebKeyPress k = web_key_press(key_event[0], key_event[1], shift, caps_lock);
    if (k.vk) platform_key_down(k.vk);
    if (k.text) platform_unicode_char(k.text);
    return k.vk;
}

EMSCRIPTEN_KEEPALIVE void web_key_up(int vk)
{
    if (platform_running() && vk) platform_key_up(WORD(vk));
}

EMSCRIPTEN_KEEPALIVE void web_mouse_move(int x, int y)
{
    if (platform_running()) platform_mouse_move(x, y);
}

EMSCRIPTEN_KEEPALIVE void web_mouse_button(int button, int down)
{
    if (platform_running()) platform_mouse_button(PlatformButton(button), down != 0);
}

EMSCRIPTEN_KEEPALIVE void web_activate(int active)
{
    if (platform_running()) platform_app_activate(active != 0);
}

// The page's own button ends the run (the settings, without saving them).
EMSCRIPTEN_KEEPALIVE void web_end_run()
{
    if (platform_running()) platform_end_program();
}

// How many timer due times the clock has stepped to, and its time now.
EMSCRIPTEN_KEEPALIVE double web_ticks_run() { return double(host.ticks_run); }
EMSCRIPTEN_KEEPALIVE double web_clock() { return double(host.clock); }
// The mean time one frame took to show, in milliseconds.
EMSCRIPTEN_KEEPALIVE double web_present_ms() { return host.presents ? host.present_ms / double(host.presents) : 0; }

}  // extern "C"

int main()
{
    int kind = int(page_setting("firstRun"));
    for (;;) {
        run(kind);
        kind = page_next_run(kind);
    }
}
