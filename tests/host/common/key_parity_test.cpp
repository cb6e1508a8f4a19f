// The same key is the same key on every front end: each physical key, as X,
// xkb and a browser report it, goes in as a key down of one virtual key, with
// the same text beside it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "host/common/keys.h"
#include "host/wayland/wayland_keys.h"
#include "host/web/web_keys.h"
#include "host/x11/x11_keys.h"
#include "tests/rows.h"

namespace {

// One key press as three systems describe it, and the single result they must agree on. The X11
// and Wayland calls read the keysyms, the web call reads code and key.
struct PhysicalKey {
    const char* name;
    // Passed to the Wayland call only. For X the state already shows in typed, for the browser in
    // key: keypad 4 arrives there as XK_KP_4 and "4".
    bool num_lock;
    unsigned long base, typed;  // X's keysyms without modifiers and with them (xkb's first level: base)
    const char* code;           // the browser's place and key
    const char* key;
    // kVkNoMeaning where no virtual key is expected; such a row may still expect text, as the
    // o-umlaut does, or none, as the dead acute does.
    WORD vk;
    // 0 expects no text: for shift 1 the virtual key '1' and the shift are all that goes in. Shift
    // 2 on a German layout types a quotation mark, which '2' with shift would not tell, so the row
    // expects the text and no virtual key. The 102nd key expects both.
    char32_t text = 0;  // typed beside the key
    bool shift = false;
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
    {"shift z", false, XK_z, XK_Z, "KeyZ", "Z", 'Z', 0, true},
    {"shift 1", false, XK_1, XK_exclam, "Digit1", "!", '1', 0, true},
    {"shift 2 on a German layout", false, XK_2, XK_quotedbl, "Digit2", "\"", kVkNoMeaning, '"', true},
    {"AltGr q on a German layout", false, XK_q, XK_at, "KeyQ", "@", kVkNoMeaning, '@'},
    {"a German layout's o-umlaut", false, XK_odiaeresis, XK_odiaeresis, "Semicolon", "\xc3\xb6", kVkNoMeaning, 0xF6},
    {"a decimal comma on the keypad", true, XK_KP_Delete, XK_KP_Separator, "NumpadDecimal", ",", kVkNoMeaning, ','},
    {"7", false, XK_7, XK_7, "Digit7", "7", '7'},
    {"space", false, XK_space, XK_space, "Space", " ", VK_SPACE},
    {"semicolon", false, XK_semicolon, XK_semicolon, "Semicolon", ";", VK_OEM_1},
    {"the 102nd key", false, XK_less, XK_less, "IntlBackslash", "<", VK_OEM_102, '<'},
    {"Escape", false, XK_Escape, XK_Escape, "Escape", "Escape", VK_ESCAPE},
    {"Caps Lock", false, XK_Caps_Lock, XK_Caps_Lock, "CapsLock", "CapsLock", VK_CAPITAL},
};
using KeyParity = Rows<testing::Test, PhysicalKey>;

// Each row goes through the three translations separately, and the label after a check tells which
// one differs. The last argument is false in all three calls, so no row covers the state it stands
// for.
TEST_P(KeyParity, EveryFrontEndGivesTheSameKey)
{
    const PhysicalKey& k = GetParam();
    const X11KeyPress x11 = x11_key_press(k.base, k.typed, k.shift, false);
    EXPECT_EQ(x11.vk, k.vk) << "X11";
    EXPECT_EQ(uint32_t(x11.text), uint32_t(k.text)) << "X11";
    // xkb types what X does for the same keysym.
    const WaylandKeyPress wayland =
        wayland_key_press(uint32_t(k.base), x11_keysym_to_unicode(k.typed), k.num_lock, k.shift, false);
    // Wayland gets the base keysym, the typed character and the Num Lock flag apart. Keypad 4 must
    // come out as VK_NUMPAD4 from XK_KP_Left with the flag on, and as VK_LEFT from the same keysym
    // with it off.
    EXPECT_EQ(wayland.vk, k.vk) << "Wayland";
    EXPECT_EQ(uint32_t(wayland.text), uint32_t(k.text)) << "Wayland";
    // The browser's place and key are both needed: Numpad4 is VK_NUMPAD4 with "4" but VK_LEFT with
    // "ArrowLeft", and "Enter" comes from NumpadEnter here.
    const WebKeyPress web = web_key_press(k.code, k.key, k.shift, false);
    EXPECT_EQ(web.vk, k.vk) << "web";
    EXPECT_EQ(uint32_t(web.text), uint32_t(k.text)) << "web";
}
INSTANTIATE_TEST_SUITE_P(, KeyParity, testing::ValuesIn(kKeys), row_name);

}  // namespace
