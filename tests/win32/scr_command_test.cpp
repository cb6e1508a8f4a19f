/*
 * Checks how scr_command reads a command line: each row of one table gives the text and the four
 * results expected of it. Every row is a test of its own, and a single body compares them all. The
 * rows form two groups: the forms it recognises, and the rest, which come out as Settings with no
 * window, no active owner and their text passed on as it came.
 */
#include "host/win32/scr_command.h"

#include <gtest/gtest.h>

#include "tests/rows.h"

namespace {

// The names must still differ once row_name has run their words together, as GoogleTest refuses
// duplicate test names.
struct Form {
    const char* name;
    const char* command_line;
    ScrCommand::Mode mode;
    // 0 stands for no window, which is why "/p 0" is expected as Settings and not as a preview.
    uint64_t window;
    // Set for the bare "/c" alone; "/c:123" names its owner instead.
    bool owner_is_active;
    // The text left for the program: "/c:123" leaves "/c", a preview becomes "/s", and a change of
    // password leaves nothing.
    const char* program_text;
};

const Form kForms[] = {
    {"the saver", "/s", ScrCommand::Saver, 0, false, "/s"},
    {"the saver in capitals", "/S", ScrCommand::Saver, 0, false, "/S"},
    {"the saver after a dash", "-s", ScrCommand::Saver, 0, false, "-s"},
    {"the saver between blanks", "  /s ", ScrCommand::Saver, 0, false, "/s"},
    {"the settings owned by the active window", "/c", ScrCommand::Settings, 0, true, "/c"},
    {"the settings owned by a window", "/c:123", ScrCommand::Settings, 123, false, "/c"},
    {"the settings owned by a window after a blank", "-C 4567", ScrCommand::Settings, 4567, false, "-C"},
    {"nothing, the settings unowned", "", ScrCommand::Settings, 0, false, ""},
    {"blanks, the settings unowned", "   ", ScrCommand::Settings, 0, false, ""},
    {"the preview in a window", "/p 123", ScrCommand::Preview, 123, false, "/s"},
    {"the preview after a colon", "/p:123", ScrCommand::Preview, 123, false, "/s"},
    {"the preview in capitals", "/P 987654", ScrCommand::Preview, 987654, false, "/s"},
    {"the change of password", "/a 123", ScrCommand::ChangePassword, 123, false, ""},
    {"the change of password after a colon", "-A:77", ScrCommand::ChangePassword, 77, false, ""},
    // What is none of them goes to the program as it came: it opens its
    // settings unowned.
    {"junk", "hello", ScrCommand::Settings, 0, false, "hello"},
    {"an unknown letter", "/x", ScrCommand::Settings, 0, false, "/x"},
    {"a longer word", "/save", ScrCommand::Settings, 0, false, "/save"},
    {"the saver with a window", "/s 123", ScrCommand::Settings, 0, false, "/s 123"},
    {"a preview without a window", "/p", ScrCommand::Settings, 0, false, "/p"},
    {"a preview with no number", "/p abc", ScrCommand::Settings, 0, false, "/p abc"},
    {"a preview in window 0", "/p 0", ScrCommand::Settings, 0, false, "/p 0"},
    {"a window past 64 bits", "/p 99999999999999999999", ScrCommand::Settings, 0, false, "/p 99999999999999999999"},
    {"a change of password without a window", "/a", ScrCommand::Settings, 0, false, "/a"},
    {"the settings with a bad owner", "/c:12x", ScrCommand::Settings, 0, false, "/c:12x"},
};

using ScrCommandForms = testing::TestWithParam<Form>;

}  // namespace

TEST_P(ScrCommandForms, GiveTheirModeWindowAndProgramText)
{
    // EXPECT, not ASSERT, so a failing row shows all its wrong fields at once.
    const Form& f = GetParam();
    const ScrCommand c = scr_command(f.command_line);
    EXPECT_EQ(c.mode, f.mode);
    EXPECT_EQ(c.window, f.window);
    EXPECT_EQ(c.owner_is_active, f.owner_is_active);
    EXPECT_EQ(c.program_text, f.program_text);
}

// With the empty prefix a test reads
// ScrCommandForms.GiveTheirModeWindowAndProgramText/TheSaverInCapitals.
INSTANTIATE_TEST_SUITE_P(, ScrCommandForms, testing::ValuesIn(kForms), row_name);
