// The keyboard scheme of the SDL host: which keys the platform types itself
// (so SDL's text for them must be dropped).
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

}  // namespace
