// The glyph table that builds without FreeType draw their text from: made
// from the same face by FreeType, it gives the same glyphs at every size the
// platform draws, and every dialog and message box of the program looks the
// same pixel for pixel with either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/gdi/glyphs.h"
#include "program/molvane_module.h"
#include "program/resource.h"
#include "tests/rows.h"

namespace {

// These two refuse every size and character, which gives a source that draws no text. Its screens
// serve as the baseline that proves text was drawn at all.
bool no_metrics(int, int*, int*) { return false; }
bool no_glyph(int, uint8_t, plat::GlyphImage*) { return false; }
const plat::GlyphSource kNoGlyphs = {no_metrics, no_glyph};

// Returning TRUE for WM_INITDIALOG leaves the first focus to the dialog manager. Comparing the
// whole of wp works because a button click has the notification code 0 in the high word.
BOOL CALLBACK CloseOnCancel(HWND h, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (wp == IDOK || wp == IDCANCEL)) EndDialog(h, 0);
    return FALSE;
}

// The screen with each dialog of the program open, then a message box.
std::vector<std::vector<uint32_t>> screens_of_every_dialog(const plat::GlyphSource* glyphs)
{
    // The source is set before the host and the dialogs exist, so nothing is drawn with another
    // one.
    plat::use_glyphs(glyphs);
    HeadlessHost::Options o;
    o.width = 640;
    o.height = 480;
    HeadlessHost host(o);
    const HINSTANCE instance = platform_load_module(molvane_module);
    std::vector<std::vector<uint32_t>> screens;
    for (WORD id : {DLG_CHANGEPASSWORD, DLG_GETPASSWORD, DLG_INVALIDPASSWORD, DLG_SCRNSAVECONFIGURE}) {
        // The screenshot and the Escape key must be queued before DialogBox, which does not return
        // until the dialog ends. The picture is taken 10 ms ahead of the key, while the dialog is
        // still open.
        host.at(host.now() + 50, [&] { screens.push_back(host.screenshot()); });
        host.key_at(host.now() + 60, VK_ESCAPE);
        DialogBox(instance, MAKEINTRESOURCE(id), 0, CloseOnCancel);
    }
    host.at(host.now() + 50, [&] { screens.push_back(host.screenshot()); });
    // Return presses the default button, OK, and lets MessageBox return.
    host.key_at(host.now() + 60, VK_RETURN);
    MessageBox(0, "Every character: 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz &?!", "Molvane",
               MB_OKCANCEL | MB_ICONHAND);
    // The choice is global, so it is put back for whatever test runs next.
    plat::use_glyphs(nullptr);
    return screens;
}

// Every size the platform draws text at, a row each.
struct GlyphSize {
    std::string name;
    int px;
};
std::vector<GlyphSize> glyph_size_rows()
{
    std::vector<GlyphSize> rows;
    for (int px : plat::glyph_sizes()) rows.push_back({std::to_string(px) + " px", px});
    return rows;
}
struct NoFixture : testing::Test {};
using GlyphTableSize = Rows<NoFixture, GlyphSize>;

TEST_P(GlyphTableSize, HoldsWhatFreeTypeDraws)
{
    const plat::GlyphSource* ft = plat::freetype_glyphs();
    if (!ft) GTEST_SKIP() << "this build draws from the table alone";
    const plat::GlyphSource* table = plat::table_glyphs();
    const int px = GetParam().px;
    int a1 = 0, d1 = 0, a2 = 0, d2 = 0;
    ASSERT_TRUE(ft->metrics(px, &a1, &d1));
    ASSERT_TRUE(table->metrics(px, &a2, &d2));
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(d1, d2);
    for (int c = 0; c < 256; c++) {
        plat::GlyphImage g1, g2;
        const bool p1 = ft->glyph(px, static_cast<uint8_t>(c), &g1);
        const bool p2 = table->glyph(px, static_cast<uint8_t>(c), &g2);
        ASSERT_EQ(p1, p2) << "character " << c;
        EXPECT_TRUE(g1.advance == g2.advance && g1.left == g2.left && g1.top == g2.top && g1.width == g2.width &&
                    g1.rows == g2.rows && g1.on == g2.on)
            << "character " << c;
    }
}
INSTANTIATE_TEST_SUITE_P(, GlyphTableSize, testing::ValuesIn(glyph_size_rows()), row_name);

TEST(GlyphTable, EveryDialogAndMessageBoxLooksTheSameDrawnFromIt)
{
    const plat::GlyphSource* ft = plat::freetype_glyphs();
    if (!ft) GTEST_SKIP() << "this build draws from the table alone";
    const auto by_freetype = screens_of_every_dialog(ft);
    const auto by_table = screens_of_every_dialog(plat::table_glyphs());
    // If no text were drawn, the other two sets would agree without proving anything, so every
    // screen must also differ from its textless twin.
    const auto without_text = screens_of_every_dialog(&kNoGlyphs);
    // Four dialogs and the message box make five. The sizes are asserted because the loop indexes
    // the sets in step.
    ASSERT_EQ(by_freetype.size(), 5u);
    ASSERT_EQ(by_table.size(), by_freetype.size());
    for (size_t i = 0; i < by_freetype.size(); i++) {
        EXPECT_NE(by_freetype[i], without_text[i]) << "screen " << i << " shows no text";
        // Comparing inside EXPECT_TRUE keeps a failure to the number of the screen instead of
        // printing its 640 x 480 = 307200 pixels.
        EXPECT_TRUE(by_freetype[i] == by_table[i]) << "screen " << i;
    }
}

}  // namespace
