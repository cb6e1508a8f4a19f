// The SDL host's keyboard: SDL keycodes as virtual keys. Apart from the
// window so that it needs no display.
#include <SDL_keycode.h>

#include "host/sdl/sdl_host.h"

// Maps one SDL keycode to a virtual-key code, testing the keypad, letter, digit and function-key
// runs by arithmetic and leaving the rest to a switch. The character flag is cleared first, so a
// case that does not set it reports false, and the pointer must not be null. A result can depend
// on Num Lock but never on Shift or Ctrl.
WORD sdl_key_to_vk(int32_t key, bool num_lock, bool* makes_character)
{
    *makes_character = false;
    // SDL numbers the keypad from 1 to 9 with 0 last, so both tables follow that order. Keypad 7
    // gives index 6: VK_NUMPAD7 with Num Lock on, VK_HOME without.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_0) {
        // SDL names keypad keys the same with or without Num Lock.
        static const WORD digits[] = {VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5,
                                      VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_NUMPAD0};
        static const WORD moves[] = {VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,  VK_CLEAR,
                                     VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT};
        *makes_character = num_lock;
        return (num_lock ? digits : moves)[key - SDLK_KP_1];
    }
    // SDL's letter keycodes are lowercase ASCII and virtual keys use the capitals, so SDLK_c
    // becomes 'A' + 2, which is 'C', whether or not Shift is held.
    if (key >= SDLK_a && key <= SDLK_z) {
        *makes_character = true;
        return WORD('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        *makes_character = true;
        return WORD('0' + (key - SDLK_0));
    }
    // F13 and above do not follow F12 in SDL's numbering, so they fall through to 0xFF.
    if (key >= SDLK_F1 && key <= SDLK_F12) return WORD(VK_F1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_SPACE: *makes_character = true; return VK_SPACE;
    case SDLK_SEMICOLON: *makes_character = true; return VK_OEM_1;
    case SDLK_EQUALS: *makes_character = true; return VK_OEM_PLUS;
    case SDLK_COMMA: *makes_character = true; return VK_OEM_COMMA;
    case SDLK_MINUS: *makes_character = true; return VK_OEM_MINUS;
    case SDLK_PERIOD: *makes_character = true; return VK_OEM_PERIOD;
    case SDLK_SLASH: *makes_character = true; return VK_OEM_2;
    case SDLK_BACKQUOTE: *makes_character = true; return VK_OEM_3;
    case SDLK_LEFTBRACKET: *makes_character = true; return VK_OEM_4;
    case SDLK_BACKSLASH: *makes_character = true; return VK_OEM_5;
    case SDLK_RIGHTBRACKET: *makes_character = true; return VK_OEM_6;
    case SDLK_QUOTE: *makes_character = true; return VK_OEM_7;
    case SDLK_KP_PERIOD: *makes_character = num_lock; return num_lock ? VK_DECIMAL : VK_DELETE;
    // Unlike the keypad's digits and period, its operators make their character whatever Num Lock
    // says.
    case SDLK_KP_MULTIPLY: *makes_character = true; return VK_MULTIPLY;
    case SDLK_KP_PLUS: *makes_character = true; return VK_ADD;
    case SDLK_KP_MINUS: *makes_character = true; return VK_SUBTRACT;
    case SDLK_KP_DIVIDE: *makes_character = true; return VK_DIVIDE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    // Left and right modifiers share one code, so the caller cannot tell the sides apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0xFF;
    }
}
