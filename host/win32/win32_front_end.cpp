// The platform's side of the Windows front end: the program on the platform,
// its input from the windows of win32_window.cpp, its frames out to them.
#include "host/win32/win32_front_end.h"

#include <cstdio>

#include "host/common/front_end.h"
#include "host/common/instance_lock.h"
#include "host/common/program_run.h"
#include "host/common/signals.h"
#include "host/win32/win32_keys.h"
#include "host/win32/win32_window.h"
#include "platform/host.h"
#include "program/molvane_program.h"

namespace {

struct Win32Run {
    Win32Screen screen;
    Win32Setup setup;
    bool resized = false;  // the preview's window changed its size: run again at the new one
    bool ending = false;
    uint64_t palette_serial = 0;  // of the colours the DIB section's table holds
    bool palette_known = false;
    WORD sent[256] = {};  // the key each key down went in as, for its key up

    void show()
    {
        if (setup.mode != Win32Mode::Dialog) {
            if (!screen.shown()) screen.show(nullptr);
            return;
        }
        RECT v, rects[16];
        if (!platform_windows_bounds(&v)) return;
        const Win32Rect view{v.left, v.top, v.right, v.bottom};
        Win32Rect shapes[16];
        const size_t n = platform_windows_rects(rects, 16);
        for (size_t i = 0; i < n; ++i) shapes[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        screen.show(&view, shapes, n);
    }

    // The DIB section's colour table follows the palette, before anything
    // drawn in a new colour is shown (a paint of the window's own included).
    void follow_palette()
    {
        const PlatformScreen s = platform_screen();
        if (palette_known && s.palette_serial == palette_serial) return;
        screen.set_colours(s.palette, s.colours);
        palette_serial = s.palette_serial;
        palette_known = true;
    }

    void present()
    {
        follow_palette();
        show();
        RECT dirty[64];
        Win32Rect out[64];
        while (size_t n = platform_take_dirty(dirty, 64)) {
            for (size_t i = 0; i < n; ++i) out[i] = {dirty[i].left, dirty[i].top, dirty[i].right, dirty[i].bottom};
            screen.present(out, n);
        }
        screen.set_cursor(platform_cursor().visible);
        for (int beeps = platform_take_beeps(); beeps > 0; --beeps) screen.beep();
    }

    void end()
    {
        if (ending) return;
        ending = true;
        platform_end_program();
    }

    void feed(const Win32Event& e)
    {
        switch (e.kind) {
        case Win32Event::KeyDown: {
            const KeyPress k = win32_key_press(WORD(e.vk), e.typed, e.shift, e.caps);
            sent[e.vk & 0xFF] = k.vk;
            platform_key_down(k.vk);
            if (k.text) platform_unicode_char(k.text);
            break;
        }
        case Win32Event::KeyUp: platform_key_up(sent[e.vk & 0xFF] ? sent[e.vk & 0xFF] : WORD(e.vk)); break;
        case Win32Event::Move: platform_mouse_move(e.x, e.y); break;
        case Win32Event::Button:
            platform_mouse_move(e.x, e.y);
            platform_mouse_button(PlatformButton(e.button), e.down);
            break;
        case Win32Event::Close: platform_request_close(); break;
        case Win32Event::Activate: platform_app_activate(e.down); break;
        case Win32Event::Gone: end(); break;
        case Win32Event::Resize:
            resized = true;
            end();
            break;
        }
    }

    void pump()
    {
        follow_palette();
        screen.pump();
        Win32Event e;
        while (screen.next_event(&e)) feed(e);
        if (end_signal_caught()) end();
        present();
    }

    void wait(uint64_t deadline, bool forever)
    {
        present();
        const uint64_t now = win32_now_ms();
        if (!forever && deadline <= now) return;
        // Timers are due in whole milliseconds; the system's wait rounds to
        // its tick, so it is asked for no more than what is left.
        screen.wait(forever ? 0 : uint32_t(deadline - now > 0x7FFFFFFF ? 0x7FFFFFFF : deadline - now), forever);
    }

    PlatformHostCallbacks callbacks()
    {
        PlatformHostCallbacks cb;
        cb.ctx = this;
        cb.now_ms = [](void*) { return win32_now_ms(); };
        cb.wait = [](void* ctx, uint64_t deadline, bool forever) {
            static_cast<Win32Run*>(ctx)->wait(deadline, forever);
        };
        cb.pump = [](void* ctx) { static_cast<Win32Run*>(ctx)->pump(); };
        return cb;
    }
};

// One run of the program on a screen of its own; whether the preview's
// window asks for another at its new size. *code: 0 whenever the program ran
// and ended, whatever WinMain returned (its settings return 1), as on Linux;
// 1 when there was no screen to run it on.
bool run_once(const ScrCommand& command, const HostRun& host, bool other_instance, int* code)
{
    Win32Run run;
    switch (command.mode) {
    case ScrCommand::Saver: run.setup.mode = Win32Mode::FullScreen; break;
    case ScrCommand::Preview: run.setup.mode = Win32Mode::Preview; break;
    case ScrCommand::Settings:
    case ScrCommand::ChangePassword: run.setup.mode = Win32Mode::Dialog; break;
    }
    run.setup.window = command.owner_is_active ? win32_foreground_window() : command.window;
    std::string why;
    if (!run.screen.prepare(run.setup, &why)) {
        // A preview whose window went before it could start has nothing to show.
        if (command.mode != ScrCommand::Preview) win32_fatal(why);
        *code = command.mode == ScrCommand::Preview ? 0 : 1;
        return false;
    }
    PlatformConfig config;
    config.screen_width = run.screen.width();
    config.screen_height = run.screen.height();
    config.windows_directory = host.windows_directory.c_str();
    platform_start(config, run.callbacks());
    platform_set_screen_pixels(run.screen.pixels(), run.screen.pitch(), false);
    // The pointer is where it is, not where it moves to: a saver that
    // appears under a resting pointer sees no movement.
    int x = 0, y = 0;
    if (run.screen.pointer(&x, &y))
        platform_place_pointer(x, y);
    else
        platform_lose_pointer();
    if (command.mode == ScrCommand::ChangePassword)
        program_change_password();
    else
        program_run(other_instance, command.program_text);
    platform_stop();
    *code = 0;
    return run.resized;
}

}  // namespace

int win32_run_scr(const ScrCommand& command, const std::string& windows_directory)
{
    end_signals_install();
    HostRun host;
    host.windows_directory = windows_directory;
    host.options.program_text = command.program_text;
    host.saver = command.mode == ScrCommand::Saver || command.mode == ScrCommand::Preview;
    // One saver for each session; the preview and the settings run beside it.
    InstanceLock lock;
    const bool other = command.mode == ScrCommand::Saver && another_instance_runs(host, "win32-saver", &lock);
    int code = 0;
    while (run_once(command, host, other, &code)) {}
    return code;
}
