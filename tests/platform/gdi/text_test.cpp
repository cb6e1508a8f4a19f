// Strings: letter case of the ANSI set, wsprintf, the string table and
// registered message names; the face the text is drawn in.
#include <cstring>
#include <string>

#include "tests/platform/fixture.h"
#include "platform/gdi/glyphs.h"
#include "platform/host.h"
#include "platform/module.h"

namespace {

// Runs the text calls of the platform over tables of inputs and expected results, one trace per
// row so that a failure names its input. The calls cover upper-casing, comparing, formatting,
// loading strings, registering messages and finding a font file. Buffers are filled with a marker
// byte where a call has a length limit, so a write past the limit shows. The tests for strings and
// messages set up a HeadlessHost first, as they need a loaded module or a message table; the
// others call straight in.
TEST(PlatformText, AnsiUpperMapsTheLettersOfTheAnsiSet)
{
    struct Case {
        BYTE in, out;
    } cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'`', '`'},  // ASCII letters only
        {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE}, {0xF7, 0xF7},              // accented; the division sign stays
        {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},              // y-diaeresis, s-caron, oe, z-caron
        {0xDF, 0xDF}, {0xC9, 0xC9}, {0x8A, 0x8A}, {0xB5, 0xB5},              // no upper case, or already upper
    };
    for (const Case& c : cases) {
        // The cast to int matters: a BYTE streamed as it is would print as a character, not as hex
        // digits.
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << (int)c.in);
        // AnsiUpper works in place on a string, so the byte goes in as a string of one letter with
        // its NUL, and the pointer that comes back must be this same buffer.
        char s[2] = {(char)c.in, 0};
        EXPECT_EQ(AnsiUpper(s), s);
        EXPECT_EQ((BYTE)s[0], c.out) << "byte 0x" << std::hex << (int)c.in;
    }
}

TEST(PlatformText, LstrcmpiComparesUpperCaseForms)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"ScreenSaver.Molvane", "SCREENSAVER.molvane", 0},
        {"\xE9t\xE9", "\xC9T\xC9", 0},
        {"\xFF\x9A", "\x9F\x8A", 0},
        {"/s", "/S", 0},
        {"/s ", "/s", 1},
        {"a", "B", -1},
        {"abc", "abcd", -1},
        // Folding goes to upper case: '[' (0x5B) sorts after 'A' (0x41).
        {"[", "a", 1},
        {"\xE0", "z", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        int r = lstrcmpi(c.a, c.b);
        // Only the sign is compared, since the size of a non-zero result is not fixed: 32 and 1
        // both become 1. The last row also needs the bytes compared as unsigned: 0xE0 folds to
        // 0xC0 and 'z' to 0x5A, so the first is greater, while as signed chars 0xC0 would be -64
        // and sort first.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(lstrlen("Molvane"), 7);
    EXPECT_EQ(lstrlen(""), 0);
}

TEST(PlatformText, WsprintfFormats)
{
    char buf[64];
    // Formats into the shared buf and returns a copy of the text with the count, so the next call
    // can use buf again.
    auto f = [&](auto... args) {
        int n = wsprintf(buf, args...);
        return std::pair<std::string, int>(buf, n);
    };
    // Plain formats take 16 bits of their argument: 40000 - 65536 gives -25536, and -1 gives
    // 65535. The l formats take 32 bits, which is why their arguments are cast to DWORD or LONG.
    std::pair<std::string, int> results[] = {
        f("%u", 65535),
        f("%u", -1),     // a 16-bit value
        f("%d", 40000),  // cut to 16 bits, signed
        f("%d|%i", -5, 7),
        f("%5d|%-5d|%05d", 42, 42, -42),
        f("%x %X %04x %#x", 0xbeef, 0xabc, 0x1f, 255),
        f("%lu %ld %lx", (DWORD)4000000000u, (LONG)-100000, (DWORD)0xDEADBEEF),
        f("%s|%.3s|%6s|%-6s|", "Molvane", "Molvane", "ab", "ab"),
        f("%c%c 100%%", 'o', 'k'),
        f("%u balls", (WORD)50),
    };
    const char* want[] = {
        "65535",
        "65535",
        "-25536",
        "-5|7",
        "   42|42   |-0042",
        "beef ABC 001f 0xff",
        "4000000000 -100000 deadbeef",
        "Molvane|Mol|    ab|ab    |",
        "ok 100%",
        "50 balls",
    };
    // Formats and expected texts pair by index, so a new one goes in at the same place in both
    // arrays.
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(testing::Message() << "format " << i << ", to give \"" << want[i] << '"');
        EXPECT_EQ(results[i].first, want[i]);
        EXPECT_EQ(results[i].second, (int)std::strlen(want[i]));
    }
}

TEST(PlatformText, WsprintfNeverWritesMoreThan1024Bytes)
{
    std::string longer(2000, 'x');
    // The buffer is longer than the limit, so that the byte just past it can be looked at.
    std::vector<char> buf(1100, 'Z');
    int n = wsprintf(buf.data(), "%s", longer.c_str());
    // The count leaves out the NUL: 1023 letters at 0 to 1022 and the NUL at 1023 make 1024 bytes,
    // and index 1024 must keep its 'Z'.
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(buf[1022], 'x');
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], 'Z');
}

// The numbers are out of order, and one text is empty: loading 1001 looks the same to the caller
// as loading the absent 999, an empty text and a count of 0.
const ModuleString kStrings[] = {{1007, "ScreenSaver.Molvane"}, {1001, ""}};

TEST(PlatformText, LoadStringCutsToTheBuffer)
{
    HeadlessHost host;
    ModuleDefinition def{"Molvane", "SCRNSAVE :Molvane", {}, kStrings, {}};
    HINSTANCE inst = platform_load_module(def);
    ASSERT_NE(inst, 0);
    struct Case {
        UINT id;
        // The size counts the NUL. The text has 19 letters, so 20 holds it whole, 19 drops the
        // last letter and 1 leaves room for the NUL alone.
        int size;
        const char* text;
    } cases[] = {
        {1007, 40, "ScreenSaver.Molvane"},
        {1007, 20, "ScreenSaver.Molvane"},
        {1007, 19, "ScreenSaver.Molvan"},
        {1007, 5, "Scre"},
        {1007, 1, ""},
        {1001, 40, ""},
        {999, 40, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "string " << c.id << " into " << c.size << " bytes");
        char buf[64];
        // Sizes in the table stay below 64, so buf[c.size] is inside the array and still holds '#'
        // unless the call wrote one byte too many.
        std::memset(buf, '#', sizeof buf);
        int n = LoadString(inst, c.id, buf, c.size);
        EXPECT_STREQ(buf, c.text) << c.id << "/" << c.size;
        EXPECT_EQ(n, (int)std::strlen(c.text));
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
    }
}

TEST(PlatformText, RegisteredMessagesIgnoreLetterCase)
{
    HeadlessHost host;
    UINT help = RegisterWindowMessage("ScreenSaver.Molvane");
    // Registered messages have numbers from 0xC000 up, apart from the system's and the program's
    // own.
    EXPECT_GE(help, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("SCREENSAVER.MOLVANE"), help);
    EXPECT_EQ(RegisterWindowMessage("screensaver.molvane"), help);
    UINT other = RegisterWindowMessage("ScreenSaver.Other");
    EXPECT_GE(other, 0xC000);
    EXPECT_NE(other, help);
    EXPECT_EQ(RegisterWindowMessage(""), 0);
    // The fault makes the next registration return 0. The one after it succeeds again and must
    // still give the old number, so a failure loses no name.
    platform_fail(PlatformFault::RegisterWindowMessage, 1);
    EXPECT_EQ(RegisterWindowMessage("Third"), 0);
    EXPECT_EQ(RegisterWindowMessage("ScreenSaver.Molvane"), help);
}

TEST(PlatformText, TheDialogFontIsFoundByNameAndASubstituteIsSaidSo)
{
    if (!plat::freetype_glyphs()) GTEST_SKIP() << "this build draws from the glyph table and looks for no font";
    // The first three rows expect this font to be installed at this place or to be found by its
    // name.
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string missing = "/nonexistent/NoSuchFont.ttf";
    struct Case {
        const char* family;
        std::vector<std::string> known;
        const char* file_ends;  // empty: any file
        bool noted;
    } cases[] = {
        {"DejaVu Sans", {}, "/DejaVuSans.ttf", false},
        {"dejavu sans", {}, "/DejaVuSans.ttf", false},
        {"Molvane No Such Family", {missing, dejavu}, "/DejaVuSans.ttf", false},  // known to be there
        {"Molvane No Such Family", {missing}, "", true},                          // fontconfig's substitute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " with " << c.known.size() << " known files");
        plat::FontChoice f = plat::find_font_file(c.family, c.known);
        EXPECT_FALSE(f.file.empty()) << c.family;
        std::string end = c.file_ends;
        // Compares the end of the path. The size is checked first because the subtraction is
        // unsigned and would wrap on a short path; an empty ending matches any path.
        EXPECT_TRUE(f.file.size() >= end.size() && f.file.compare(f.file.size() - end.size(), end.size(), end) == 0)
            << c.family << ": " << f.file;
        EXPECT_EQ(!f.note.empty(), c.noted) << c.family;
        // The note must name both the family asked for and the file used instead.
        if (c.noted) {
            EXPECT_NE(f.note.find(c.family), std::string::npos) << f.note;
            EXPECT_NE(f.note.find(f.file), std::string::npos) << f.note;
        }
    }
}

}  // namespace
