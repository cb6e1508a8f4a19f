// The settings on sway: a floating window the size of the dialog, without
// the compositor's border or title and without the desktop around the
// dialog, moved by a drag on the dialog's caption (xdg_toplevel.move).
#include "settings_layout.h"
#include "sway_pointer.h"

namespace {

using namespace e2e;

// The settings dialog's size on the platform's screen, as the headless host
// lays it out.
bool dialog_size(const std::string& windir, int* width, int* height)
{
    RECT dialog{}, cancel{};
    lay_out_settings(windir, &dialog, &cancel);
    *width = dialog.right - dialog.left;
    *height = dialog.bottom - dialog.top;
    return *width > 0 && *height > 0;
}

class SettingsOnSway : public PointerOnSway {
protected:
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
