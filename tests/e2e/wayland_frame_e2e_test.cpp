// The settings on sway: a floating window the size of the dialog, without
// the compositor's border or title and without the desktop around the
// dialog, moved by a drag on the dialog's caption (xdg_toplevel.move).
#include <poll.h>

#include "host/headless/headless.h"
#include "program/molvane_module.h"
#include "program/skeleton.h"
#include "sway.h"

namespace {

using namespace e2e;

// The settings dialog's size on the platform's screen, as the headless host
// lays it out.
bool dialog_size(const std::string& windir, int* width, int* height)
{
    HeadlessHost::Options o;
    o.windows_directory = windir;
    HeadlessHost host(o);
    HINSTANCE instance = platform_load_module(molvane_module);
    RECT dialog{};
    host.at(500, [&] {
        GetWindowRect(GetActiveWindow(), &dialog);
        platform_end_program();
    });
    host.run_winmain(WinMain, instance, "/c");
    *width = dialog.right - dialog.left;
    *height = dialog.bottom - dialog.top;
    return *width > 0 && *height > 0;
}

class SettingsOnSway : public SaverOnSway {
protected:
    void TearDown() override
    {
        if (to >= 0) close(to);
        if (from >= 0) close(from);
        stop(pointer, SIGTERM);
        SaverOnSway::TearDown();
    }

    // The tests' virtual pointer (virtual_pointer.cpp), over both outputs.
    void start_pointer()
    {
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        std::vector<std::string> argv =
            as_user({VIRTUAL_POINTER_EXE, std::to_string(2 * kOutputWidth), std::to_string(kOutputHeight)});
        std::vector<char*> args, envp;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pointer = fork();
        if (pointer == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd = 3; fd < 256; fd++) close(fd);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to = in[1];
        from = out[0];
        ASSERT_EQ(answer(), "ready") << "the virtual pointer did not start";
    }

    std::string answer()
    {
        std::string line;
        char c;
        pollfd p{from, POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(from, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // The pointer to x, y, and the left button pressed or let go there.
    void pointer_to(int x, int y, const char* button = "")
    {
        const std::string line = std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
        ASSERT_EQ(write(to, line.data(), line.size()), ssize_t(line.size()));
        ASSERT_EQ(answer(), "ok") << "the virtual pointer did not take " << line;
    }

    // The box on the first output of what differs from its background (the
    // pixel in its corner), the pointer kept off it.
    static RECT shown(const Ppm& pic)
    {
        const uint32_t background = pic.at(0, 0);
        RECT box{kOutputWidth, kOutputHeight, 0, 0};
        for (int y = 0; y < pic.height; y++)
            for (int x = 0; x < kOutputWidth; x++)
                if (pic.at(x, y) != background) {
                    box.left = int16_t(std::min<int>(box.left, x));
                    box.top = int16_t(std::min<int>(box.top, y));
                    box.right = int16_t(std::max<int>(box.right, x + 1));
                    box.bottom = int16_t(std::max<int>(box.bottom, y + 1));
                }
        return box;
    }

    int to = -1, from = -1;
    pid_t pointer = -1;
};

TEST_F(SettingsOnSway, AreAFloatingWindowOfTheDialogsSizeMovedByItsCaption)
{
    int w = 0, h = 0;
    ASSERT_TRUE(dialog_size(dir + "/win", &w, &h));
    ASSERT_NO_FATAL_FAILURE(start_pointer());
    molvane = start({"/c"});
    auto grey = [](uint32_t p) { return p == 0xC0C0C0; };
    auto teal = [](uint32_t p) { return p == 0x008080; };
    Ppm pic;
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, grey) > 20000; }, &pic, "settings dialog");
    // The pointer waits on the other output, out of the pictures of this one.
    ASSERT_NO_FATAL_FAILURE(pointer_to(kOutputWidth + kOutputWidth / 2, kOutputHeight / 2));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(screenshot(&pic));
    const RECT before = shown(pic);
    // Floating, not tiled over the output; no border, no title, no desktop.
    EXPECT_EQ(std::vector<int>({before.right - before.left, before.bottom - before.top}), std::vector<int>({w, h}));
    EXPECT_EQ(count(pic, 0, 2 * kOutputWidth, teal), 0u) << "the desktop shows around the dialog";

    // On the caption, right of its system-menu box; then in steps, and let go.
    const int x = (before.left + before.right) / 2, y = before.top + 10;
    ASSERT_NO_FATAL_FAILURE(pointer_to(x, y));
    ASSERT_NO_FATAL_FAILURE(pointer_to(x, y, "press"));
    std::this_thread::sleep_for(300ms);
    for (int step = 1; step <= 4; step++) {
        ASSERT_NO_FATAL_FAILURE(pointer_to(x + 25 * step, y + 15 * step));
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_NO_FATAL_FAILURE(pointer_to(x + 100, y + 60, "release"));
    ASSERT_NO_FATAL_FAILURE(pointer_to(kOutputWidth + kOutputWidth / 2, kOutputHeight / 2));
    wait_until(
        [&](const Ppm& p) {
            const RECT now = shown(p);
            return now.left == before.left + 100 && now.top == before.top + 60;
        },
        &pic, "the dialog moved by the drag");
    // The dialog still answers: Esc closes it.
    const RECT after = shown(pic);
    ASSERT_NO_FATAL_FAILURE(pointer_to((after.left + after.right) / 2, (after.top + after.bottom) / 2));
    type({"-k", "Escape"});
    ends_with(0, 5000ms, "after Esc");
}

}  // namespace
