// The same key is the same key on every front end: each physical key, as X,
// xkb and a browser report it, goes in as a key down of one virtual key.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "host/common/keys.h"
#include "host/wayland/wayland_keys.h"
#include "host/web/web_keys.h"
#include "host/x11/x11_keys.h"
#include "tests/rows.h"

namespace {

struct PhysicalKey {
    const char* name;
    bool num_lock;
    unsigned long base, typed;  // X's keysyms without modifiers and with them (xkb's first level: base)
    const char* code;           // the browser's place and key
    const char* key;
    WORD vk;
};
const PhysicalKey kKeys[] = {
    {"Num Lock", false, XK_Num_Lock, XK_Num_Lock, "NumLock", "NumLock", VK_NUMLOCK},
    {"Scroll Lock", false, XK_Scroll_Lock, XK_Scroll_Lock, "ScrollLock", "ScrollLock", VK_SCROLL},
    {"Print Screen", false, XK_Print, XK_Print, "PrintScreen", "PrintScreen", VK_SNAPSHOT},
    {"Pause", false, XK_Pause, XK_Pause, "Pause", "Pause", VK_PAUSE},
    {"the context menu key", false, XK_Menu, XK_Menu, "ContextMenu", "ContextMenu", VK_APPS},
    {"keypad 4 with Num Lock", true, XK_KP_Left, XK_KP_4, "Numpad4", "4", VK_NUMPAD4},
    {"keypad 4 without Num Lock", false, XK_KP_Left, XK_KP_Left, "Numpad4", "ArrowLeft", VK_LEFT},
    {"keypad 5 without Num Lock", false, XK_KP_Begin, XK_KP_Begin, "Numpad5", "Clear", VK_CLEAR},
    {"keypad point without Num Lock", false, XK_KP_Delete, XK_KP_Delete, "NumpadDecimal", "Delete", VK_DELETE},
    {"keypad star", false, XK_KP_Multiply, XK_KP_Multiply, "NumpadMultiply", "*", VK_MULTIPLY},
    {"keypad Enter", false, XK_KP_Enter, XK_KP_Enter, "NumpadEnter", "Enter", VK_RETURN},
    {"a dead acute", false, XK_dead_acute, XK_dead_acute, "Quote", "Dead", kVkNoMeaning},
    {"AltGr", false, XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, "AltRight", "AltGraph", kVkNoMeaning},
    {"the left Super key", false, XK_Super_L, XK_Super_L, "MetaLeft", "Meta", VK_LWIN},
    {"the right Super key", false, XK_Super_R, XK_Super_R, "MetaRight", "Meta", VK_RWIN},
    {"an old browser's OS key", false, XK_Meta_L, XK_Meta_L, "OSLeft", "OS", VK_LWIN},
    {"F1", false, XK_F1, XK_F1, "F1", "F1", VK_F1},
    {"F13", false, XK_F13, XK_F13, "F13", "F13", VK_F13},
    {"Alt, for Alt+F4", false, XK_Alt_L, XK_Alt_L, "AltLeft", "Alt", VK_MENU},
    {"F4 with Alt", false, XK_F4, XK_F4, "F4", "F4", VK_F4},
    {"a", false, XK_a, XK_a, "KeyA", "a", 'A'},
    {"shift z", false, XK_z, XK_Z, "KeyZ", "Z", 'Z'},
    {"7", false, XK_7, XK_7, "Digit7", "7", '7'},
    {"space", false, XK_space, XK_space, "Space", " ", VK_SPACE},
    {"semicolon", false, XK_semicolon, XK_semicolon, "Semicolon", ";", VK_OEM_1},
    {"the 102nd key", false, XK_less, XK_less, "IntlBackslash", "<", VK_OEM_102},
    {"Escape", false, XK_Escape, XK_Escape, "Escape", "Escape", VK_ESCAPE},
    {"Caps Lock", false, XK_Caps_Lock, XK_Caps_Lock, "CapsLock", "CapsLock", VK_CAPITAL},
};
using KeyParity = Rows<testing::Test, PhysicalKey>;

TEST_P(KeyParity, EveryFrontEndGivesTheSameKey)
{
    const PhysicalKey& k = GetParam();
    const bool shift = k.typed != k.base && k.base >= XK_a && k.base <= XK_z;
    EXPECT_EQ(x11_key_press(k.base, k.typed, shift, false).vk, k.vk) << "X11";
    bool makes = false;
    EXPECT_EQ(xkb_key_to_vk(uint32_t(k.base), k.num_lock, &makes), k.vk) << "Wayland";
    EXPECT_EQ(web_key_press(k.code, k.key, shift, false).vk, k.vk) << "web";
}
INSTANTIATE_TEST_SUITE_P(, KeyParity, testing::ValuesIn(kKeys), row_name);

}  // namespace
