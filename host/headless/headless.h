// The headless host: the platform on a virtual clock with no display.
//
// Time stands still while the program works and jumps ahead when the program
// waits: a GetMessage with nothing to hand out moves the clock straight to
// the next timer or scripted event, so a minute of 10 ms ticks costs no real
// time. Input is scripted at virtual times; the screen is there to be read.
//
//   HeadlessHost host({.width = 320, .height = 200});
//   HINSTANCE inst = platform_load_module(module);
//   host.move_at(500, 10, 10);           // the pointer moves 0.5 s in
//   host.stop_at(2000);                  // at 2 s: the program is ended
//   int code = host.run_winmain(WinMain, inst, "/s");
//
// Times are milliseconds of the platform's clock, as GetTickCount counts
// them: 0 when the host was made. One host at a time; it starts the platform
// when made and stops it when destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"

class HeadlessHost {
public:
    struct Options {
        int width = 640;
        int height = 480;
        std::string windows_directory = ".";
        // The time of day at the start, seconds since 1970 and milliseconds;
        // pinned so that runs repeat.
        bool pin_time_of_day = true;
        uint32_t time_of_day_sec = 700000000;
        uint16_t time_of_day_ms = 0;
    };

    HeadlessHost() : HeadlessHost(Options{}) {}
    explicit HeadlessHost(const Options& options);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    uint64_t now() const { return now_; }

    // Scripted events: the action runs when the clock reaches t, from inside
    // the program's wait for messages (or at once if t has passed). Actions
    // due at the same time run in the order they were given.
    void at(uint64_t t, std::function<void()> action);
    void key_at(uint64_t t, WORD vk);  // down and up
    void key_down_at(uint64_t t, WORD vk);
    void key_up_at(uint64_t t, WORD vk);
    void char_at(uint64_t t, BYTE ch);
    void move_at(uint64_t t, int x, int y);
    void button_at(uint64_t t, PlatformButton button, bool down);
    void click_at(uint64_t t, PlatformButton button);  // down and up
    // At t the program is ended from outside (platform_end_program), or the
    // given action runs instead.
    void stop_at(uint64_t t, std::function<void()> action = {});
    // At t the user asks to close the program (platform_request_close).
    void close_at(uint64_t t);

    // Runs the program's entry point with the command line; its exit code.
    int run_winmain(int (*winmain)(HINSTANCE, HINSTANCE, LPSTR, int), HINSTANCE instance, const char* cmdline,
                    HINSTANCE previous = 0, int show = SW_SHOWNORMAL);

    // A test's own message loop: takes, translates and dispatches messages
    // until the clock has reached t with nothing left to do. False when a
    // WM_QUIT came first (its exit code: quit_code()).
    bool run_until(uint64_t t);
    bool run_for(uint64_t ms) { return run_until(now_ + ms); }
    // The program is busy for ms: the clock moves on without the queue being
    // looked at (scripted events that fall due still run).
    void advance(uint64_t ms);
    // Dispatches what is ready now, without moving the clock.
    void dispatch_pending();
    int quit_code() const { return quit_code_; }

    // The program waited with no timer and nothing scripted: it would have
    // slept for ever. The host then ends the run with WM_QUIT.
    bool stalled() const { return stalled_; }

    // The screen as the program left it: 0x00RRGGBB.
    uint32_t pixel(int x, int y) const;
    std::vector<uint32_t> screenshot() const;

private:
    static uint64_t now_cb(void* ctx);
    static void wait_cb(void* ctx, uint64_t deadline, bool forever);
    static void pump_cb(void* ctx);
    void run_due();
    bool next_event(uint64_t* t) const;

    uint64_t now_ = 0;
    uint64_t seq_ = 0;
    std::multimap<std::pair<uint64_t, uint64_t>, std::function<void()>> events_;
    bool stalled_ = false;
    int quit_code_ = 0;
};
