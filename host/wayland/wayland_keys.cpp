/*
 * Turns one xkb symbol into a virtual-key code by trying the keypad pairs, then letters, digits,
 * function keys and a table of single symbols; the first match returns. It keeps no state and
 * calls nothing in libxkbcommon, whose header gives it constants only. The character flag is
 * cleared on entry, so a path that doesn't set it reports false.
 */
#include "host/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

WORD xkb_key_to_vk(uint32_t key, bool num_lock, bool* makes_character)
{
    *makes_character = false;
    // The keypad: what a key means hangs on Num Lock, whatever its first
    // level shows.
    static const struct {
        // Two symbols of one keypad key; either finds the row, so it doesn't matter which of them
        // the caller passes.
        uint32_t move, digit;
        WORD vk_move, vk_digit;
    } keypad[] = {
        {XKB_KEY_KP_Insert, XKB_KEY_KP_0, VK_INSERT, VK_NUMPAD0},
        {XKB_KEY_KP_End, XKB_KEY_KP_1, VK_END, VK_NUMPAD1},
        {XKB_KEY_KP_Down, XKB_KEY_KP_2, VK_DOWN, VK_NUMPAD2},
        {XKB_KEY_KP_Next, XKB_KEY_KP_3, VK_NEXT, VK_NUMPAD3},
        {XKB_KEY_KP_Left, XKB_KEY_KP_4, VK_LEFT, VK_NUMPAD4},
        {XKB_KEY_KP_Begin, XKB_KEY_KP_5, VK_CLEAR, VK_NUMPAD5},
        {XKB_KEY_KP_Right, XKB_KEY_KP_6, VK_RIGHT, VK_NUMPAD6},
        {XKB_KEY_KP_Home, XKB_KEY_KP_7, VK_HOME, VK_NUMPAD7},
        {XKB_KEY_KP_Up, XKB_KEY_KP_8, VK_UP, VK_NUMPAD8},
        {XKB_KEY_KP_Prior, XKB_KEY_KP_9, VK_PRIOR, VK_NUMPAD9},
        {XKB_KEY_KP_Delete, XKB_KEY_KP_Decimal, VK_DELETE, VK_DECIMAL},
    };
    // XKB_KEY_KP_End and XKB_KEY_KP_1 both give VK_NUMPAD1 and a character with Num Lock on,
    // VK_END and none with it off.
    for (const auto& k : keypad)
        if (key == k.move || key == k.digit) {
            *makes_character = num_lock;
            return num_lock ? k.vk_digit : k.vk_move;
        }
    // Letter keys have one code whatever their case: XKB_KEY_q becomes XKB_KEY_Q here and leaves
    // below as 'Q'.
    if (key >= XKB_KEY_a && key <= XKB_KEY_z) key = key - XKB_KEY_a + XKB_KEY_A;
    if (key >= XKB_KEY_A && key <= XKB_KEY_Z) {
        *makes_character = true;
        return WORD('A' + (key - XKB_KEY_A));
    }
    if (key >= XKB_KEY_0 && key <= XKB_KEY_9) {
        *makes_character = true;
        return WORD('0' + (key - XKB_KEY_0));
    }
    // XKB_KEY_F5 gives VK_F1 + 4; F13 and up match nothing and end at 0xFF.
    if (key >= XKB_KEY_F1 && key <= XKB_KEY_F12) return WORD(VK_F1 + (key - XKB_KEY_F1));
    static const struct {
        uint32_t sym;
        WORD vk;
        bool character;
    } keys[] = {
        {XKB_KEY_space, VK_SPACE, true},
        {XKB_KEY_semicolon, VK_OEM_1, true},
        {XKB_KEY_equal, VK_OEM_PLUS, true},
        {XKB_KEY_comma, VK_OEM_COMMA, true},
        {XKB_KEY_minus, VK_OEM_MINUS, true},
        {XKB_KEY_period, VK_OEM_PERIOD, true},
        {XKB_KEY_slash, VK_OEM_2, true},
        {XKB_KEY_grave, VK_OEM_3, true},
        {XKB_KEY_bracketleft, VK_OEM_4, true},
        {XKB_KEY_backslash, VK_OEM_5, true},
        {XKB_KEY_bracketright, VK_OEM_6, true},
        {XKB_KEY_apostrophe, VK_OEM_7, true},
        {XKB_KEY_KP_Multiply, VK_MULTIPLY, true},
        {XKB_KEY_KP_Add, VK_ADD, true},
        {XKB_KEY_KP_Subtract, VK_SUBTRACT, true},
        {XKB_KEY_KP_Divide, VK_DIVIDE, true},
        {XKB_KEY_Caps_Lock, VK_CAPITAL, false},
        {XKB_KEY_Escape, VK_ESCAPE, false},
        {XKB_KEY_Return, VK_RETURN, false},
        {XKB_KEY_KP_Enter, VK_RETURN, false},
        {XKB_KEY_Tab, VK_TAB, false},
        {XKB_KEY_ISO_Left_Tab, VK_TAB, false},
        {XKB_KEY_BackSpace, VK_BACK, false},
        {XKB_KEY_Delete, VK_DELETE, false},
        {XKB_KEY_Insert, VK_INSERT, false},
        {XKB_KEY_Left, VK_LEFT, false},
        {XKB_KEY_Right, VK_RIGHT, false},
        {XKB_KEY_Up, VK_UP, false},
        {XKB_KEY_Down, VK_DOWN, false},
        {XKB_KEY_Home, VK_HOME, false},
        {XKB_KEY_End, VK_END, false},
        {XKB_KEY_Prior, VK_PRIOR, false},
        {XKB_KEY_Next, VK_NEXT, false},
        {XKB_KEY_Shift_L, VK_SHIFT, false},
        {XKB_KEY_Shift_R, VK_SHIFT, false},
        {XKB_KEY_Control_L, VK_CONTROL, false},
        {XKB_KEY_Control_R, VK_CONTROL, false},
        {XKB_KEY_Alt_L, VK_MENU, false},
        {XKB_KEY_Alt_R, VK_MENU, false},
    };
    // Num Lock plays no part here. Symbols may share a code, as both Shift keys do, but each
    // symbol has one row, so the order of rows is free.
    for (const auto& k : keys)
        if (key == k.sym) {
            *makes_character = k.character;
            return k.vk;
        }
    // XKB_KEY_eacute, for one, ends here with the flag still false, so its text isn't dropped.
    return 0xFF;
}
