#include "host/headless/headless_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/common/scale.h"
#include "host/common/signals.h"
#include "host/headless/gif_recorder.h"
#include "host/headless/headless.h"
#include "host/common/program_run.h"

namespace {

constexpr uint64_t kHeadlessDefaultMs = 5000;
constexpr uint64_t kFrameMs = 20;  // GIF's fastest delay that viewers honour
// After the end of a timed run the end is asked for again this often, in case
// the program did not end, and given up after the last.
constexpr uint64_t kQuitAgainMs = 1000;
constexpr uint64_t kQuitGiveUpMs = 60000;

// A headless run: the program on the virtual clock for its time, then asked
// to end; with a recorder, the screen taken every kFrameMs.
struct HeadlessRun {
    HeadlessHost* host;
    uint64_t end;
    GifRecorder* recorder = nullptr;
    bool any_frame = false;
    int scale = 1;
    std::vector<uint32_t> colours = {};
    std::vector<uint32_t> scaled = {};

    // The screen as it is now, each pixel as a block of the scale.
    void record(uint64_t t)
    {
        // Each picture taken is a frame of the recording, as for -fps.
        RECT taken[64];
        while (platform_take_dirty(taken, 64) == 64) {}
        PlatformScreen s = platform_screen();
        colours.resize(size_t(s.width) * s.height);
        for (int y = 0; y < s.height; ++y) {
            const uint8_t* row = s.pixels + size_t(y) * s.pitch;
            uint32_t* out = colours.data() + size_t(y) * s.width;
            for (int x = 0; x < s.width; ++x) out[x] = s.palette[row[x]];
        }
        if (scale == 1) {
            recorder->frame(colours.data(), s.width, t);
            return;
        }
        scaled.resize(size_t(s.width) * s.height * scale * scale);
        scale_pixels(colours.data(), s.width, s.width, s.height, scale, scaled.data(), s.width * scale);
        recorder->frame(scaled.data(), s.width * scale, t);
    }

    // The frame of the mark t is taken 1 ms after it, when the clock has moved
    // there: the clock moves only while the program waits, so the picture is
    // the one it left after all its work up to then, the tick at t included.
    void frame_at(uint64_t t)
    {
        host->at(t + 1, [this, t] {
            record(t);
            any_frame = true;
            if (t + kFrameMs < end) frame_at(t + kFrameMs);
        });
    }

    // Should the program not end: ask again, and give up at last.
    void quit_at(uint64_t t)
    {
        host->at(t, [this, t] {
            if (t - end >= kQuitGiveUpMs) give_up();
            platform_end_program();
            quit_at(t + kQuitAgainMs);
        });
    }

    [[noreturn]] void give_up()
    {
        std::string error;
        if (recorder && !recorder->finish(end, &error)) std::fprintf(stderr, "molvane: %s\n", error.c_str());
        std::fprintf(stderr, "molvane: the program did not end when asked to; stopping it\n");
        std::fflush(stderr);
        _exit(1);
    }
};

int run_headless(const HostRun& run)
{
    const HostOptions& opt = run.options;
    const int width = opt.screen_width ? opt.screen_width : kDefaultScreenWidth;
    const int height = opt.screen_width ? opt.screen_height : kDefaultScreenHeight;
    std::string error;
    HeadlessHost::Options ho;
    ho.width = width;
    ho.height = height;
    ho.windows_directory = run.windows_directory;
    ho.pin_time_of_day = opt.has_clock;
    ho.time_of_day_sec = opt.clock_sec;
    ho.time_of_day_ms = opt.clock_ms;
    HeadlessHost host(ho);
    HeadlessRun headless{&host, host.now() + (opt.has_seconds ? opt.seconds_ms : kHeadlessDefaultMs)};
    GifRecorder recorder;
    if (!opt.record.empty()) {
        headless.scale = opt.scale > 0 ? opt.scale : 1;  // no display to fit: auto is 1
        if (!recorder.begin(opt.record, width * headless.scale, height * headless.scale, host.now(), &error)) {
            std::fprintf(stderr, "molvane: %s\n", error.c_str());
            return 1;
        }
        headless.recorder = &recorder;
        headless.frame_at(host.now());
    }
    headless.quit_at(headless.end);
    if (opt.fps) platform_show_frame_rate(true);
    program_run(false, opt.program_text);
    uint64_t ended = std::min(host.now(), headless.end);
    if (end_signal_caught()) {
        recorder.abandon();  // an interrupted recording is not one
        return 0;
    }
    if (headless.recorder && !headless.any_frame) {
        // Ended before its first frame: the screen as it was left.
        headless.record(ended);
    }
    if (headless.recorder && !recorder.finish(ended, &error)) {
        std::fprintf(stderr, "molvane: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

const FrontEnd headless_front_end = {
    "headless",
    [](const HostRun& run) { return run.options.headless; },
    run_headless,
    false,
};
