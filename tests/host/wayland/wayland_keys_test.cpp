// The keyboard scheme of the Wayland front end: which virtual key a key is,
// by what its layout prints on it, and which keys the platform types itself
// (so the text xkb makes of them must be dropped).
#include "host/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

namespace {

TEST(WaylandKeys, KeysByTheirFirstLevelAndThoseTheLayoutTypes)
{
    const struct {
        uint32_t sym;
        bool num_lock;
        WORD vk;
        bool types;
    } cases[] = {
        {XKB_KEY_a, false, 'A', true},
        {XKB_KEY_Z, false, 'Z', true},
        {XKB_KEY_0, false, '0', true},
        {XKB_KEY_9, false, '9', true},
        {XKB_KEY_space, false, VK_SPACE, true},
        {XKB_KEY_semicolon, false, VK_OEM_1, true},
        {XKB_KEY_apostrophe, false, VK_OEM_7, true},
        {XKB_KEY_KP_Home, true, VK_NUMPAD7, true},  // the keypad's first level, with Num Lock
        {XKB_KEY_KP_7, true, VK_NUMPAD7, true},
        {XKB_KEY_KP_Home, false, VK_HOME, false},
        {XKB_KEY_KP_Delete, false, VK_DELETE, false},
        {XKB_KEY_KP_Delete, true, VK_DECIMAL, true},
        {XKB_KEY_KP_Begin, false, VK_CLEAR, false},
        {XKB_KEY_F1, false, VK_F1, false},
        {XKB_KEY_F12, false, VK_F12, false},
        {XKB_KEY_Escape, false, VK_ESCAPE, false},
        {XKB_KEY_Return, false, VK_RETURN, false},
        {XKB_KEY_KP_Enter, false, VK_RETURN, false},
        {XKB_KEY_Tab, false, VK_TAB, false},
        {XKB_KEY_BackSpace, false, VK_BACK, false},
        {XKB_KEY_Left, false, VK_LEFT, false},
        {XKB_KEY_Shift_R, false, VK_SHIFT, false},
        {XKB_KEY_Control_L, false, VK_CONTROL, false},
        {XKB_KEY_Alt_L, false, VK_MENU, false},
        // A key of another layout, or AltGr: still a key press; what it
        // types comes as text.
        {XKB_KEY_odiaeresis, false, 0xFF, false},
        {XKB_KEY_ISO_Level3_Shift, false, 0xFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("keysym " + std::to_string(c.sym));
        bool types = !c.types;
        EXPECT_EQ(xkb_key_to_vk(c.sym, c.num_lock, &types), c.vk) << "keysym 0x" << std::hex << c.sym;
        EXPECT_EQ(types, c.types) << "keysym 0x" << std::hex << c.sym;
    }
}

}  // namespace
