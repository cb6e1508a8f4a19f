// The keyboard scheme of the SDL host: which keys the platform types itself
// (so SDL's text for them must be dropped) and what text is typed directly.
#include "host/sdl/sdl_host.h"

#include <SDL_keycode.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SdlKeys, KeysThatTheLayoutTypesAreMarked)
{
    struct Case {
        int32_t key;
        bool num_lock;
        WORD vk;
        bool types;
    };
    const Case cases[] = {
        {SDLK_a, false, 'A', true},
        {SDLK_z, false, 'Z', true},
        {SDLK_0, false, '0', true},
        {SDLK_SPACE, false, VK_SPACE, true},
        {SDLK_SEMICOLON, false, VK_OEM_1, true},
        {SDLK_QUOTE, false, VK_OEM_7, true},
        {SDLK_KP_7, true, VK_NUMPAD7, true},
        {SDLK_KP_7, false, VK_HOME, false},
        {SDLK_KP_PERIOD, false, VK_DELETE, false},
        {SDLK_F1, false, VK_F1, false},
        {SDLK_F12, false, VK_F12, false},
        {SDLK_ESCAPE, false, VK_ESCAPE, false},
        {SDLK_RETURN, false, VK_RETURN, false},
        {SDLK_KP_ENTER, false, VK_RETURN, false},
        {SDLK_TAB, false, VK_TAB, false},
        {SDLK_BACKSPACE, false, VK_BACK, false},
        {SDLK_DELETE, false, VK_DELETE, false},
        {SDLK_LEFT, false, VK_LEFT, false},
        {SDLK_END, false, VK_END, false},
        {SDLK_RSHIFT, false, VK_SHIFT, false},
        {SDLK_LCTRL, false, VK_CONTROL, false},
        {SDLK_RALT, false, VK_MENU, false},
        // A key of another layout: still a key press, its letter comes as text.
        {0xF6 /* o with diaeresis */, false, 0xFF, false},
        {SDLK_PRINTSCREEN, false, 0xFF, false},
    };
    for (const Case& c : cases) {
        bool types = !c.types;
        EXPECT_EQ(sdl_key_to_vk(c.key, c.num_lock, &types), c.vk) << "key " << c.key;
        EXPECT_EQ(types, c.types) << "key " << c.key;
    }
}

TEST(SdlKeys, TextBecomesWindows1252)
{
    struct Case {
        const char* utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"a~", "a~"},
        {"\xC3\xA9\xC3\xBF", "\xE9\xFF"},          // e acute, y diaeresis: same as Latin-1
        {"\xE2\x82\xAC\xE2\x80\x9C", "\x80\x93"},  // euro sign, left double quote
        {"\xE2\x9C\x93"
         "b\xF0\x9F\x98\x80",
         "b"},                     // check mark, emoji: not in the code page
        {"\x01\x7F\xC2\x85", ""},  // control characters
        {"\xC3(\x80z", "(z"},      // broken sequences are skipped
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_windows1252(c.utf8), c.cp1252) << c.utf8;
}

}  // namespace
