#include "host/common/keys.h"

namespace {

// One key: its place, the symbol of its first level (X's and xkb's number:
// XK_... and XKB_KEY_... alike), its virtual key, and whether the platform
// makes its character. A place of "" is another symbol for a key named
// above (the one a layout may show there instead).
struct Key {
    std::string_view code;
    uint32_t keysym;
    WORD vk;
    bool makes_character;
};

// Letters, digits and F1 to F24 go by rule (pc_key_of_*); these are the rest.
constexpr Key kKeys[] = {
    {"Escape", 0xff1b /* Escape */, VK_ESCAPE, false},
    {"Tab", 0xff09 /* Tab */, VK_TAB, false},
    {"", 0xfe20 /* ISO_Left_Tab */, VK_TAB, false},
    {"Enter", 0xff0d /* Return */, VK_RETURN, false},
    {"NumpadEnter", 0xff8d /* KP_Enter */, VK_RETURN, false},
    {"Backspace", 0xff08 /* BackSpace */, VK_BACK, false},
    {"Space", 0x0020 /* space */, VK_SPACE, true},
    {"Insert", 0xff63 /* Insert */, VK_INSERT, false},
    {"Delete", 0xffff /* Delete */, VK_DELETE, false},
    {"Home", 0xff50 /* Home */, VK_HOME, false},
    {"End", 0xff57 /* End */, VK_END, false},
    {"PageUp", 0xff55 /* Prior */, VK_PRIOR, false},
    {"PageDown", 0xff56 /* Next */, VK_NEXT, false},
    {"ArrowLeft", 0xff51 /* Left */, VK_LEFT, false},
    {"ArrowUp", 0xff52 /* Up */, VK_UP, false},
    {"ArrowRight", 0xff53 /* Right */, VK_RIGHT, false},
    {"ArrowDown", 0xff54 /* Down */, VK_DOWN, false},
    {"ShiftLeft", 0xffe1 /* Shift_L */, VK_SHIFT, false},
    {"ShiftRight", 0xffe2 /* Shift_R */, VK_SHIFT, false},
    {"ControlLeft", 0xffe3 /* Control_L */, VK_CONTROL, false},
    {"ControlRight", 0xffe4 /* Control_R */, VK_CONTROL, false},
    {"AltLeft", 0xffe9 /* Alt_L */, VK_MENU, false},
    {"AltRight", 0xffea /* Alt_R */, VK_MENU, false},
    // The Windows key: Super on most layouts, Meta on some; never Alt.
    {"MetaLeft", 0xffeb /* Super_L */, VK_LWIN, false},
    {"MetaRight", 0xffec /* Super_R */, VK_RWIN, false},
    {"OSLeft", 0xffe7 /* Meta_L */, VK_LWIN, false},
    {"OSRight", 0xffe8 /* Meta_R */, VK_RWIN, false},
    {"ContextMenu", 0xff67 /* Menu */, VK_APPS, false},
    {"CapsLock", 0xffe5 /* Caps_Lock */, VK_CAPITAL, false},
    {"NumLock", 0xff7f /* Num_Lock */, VK_NUMLOCK, false},
    {"ScrollLock", 0xff14 /* Scroll_Lock */, VK_SCROLL, false},
    {"PrintScreen", 0xff61 /* Print */, VK_SNAPSHOT, false},
    {"", 0xff15 /* Sys_Req: Alt with Print Screen */, VK_SNAPSHOT, false},
    {"Pause", 0xff13 /* Pause */, VK_PAUSE, false},
    {"", 0xff6b /* Break: Control with Pause */, VK_CANCEL, false},
    {"Semicolon", 0x003b /* semicolon */, VK_OEM_1, true},
    {"Equal", 0x003d /* equal */, VK_OEM_PLUS, true},
    {"Comma", 0x002c /* comma */, VK_OEM_COMMA, true},
    {"Minus", 0x002d /* minus */, VK_OEM_MINUS, true},
    {"Period", 0x002e /* period */, VK_OEM_PERIOD, true},
    {"Slash", 0x002f /* slash */, VK_OEM_2, true},
    {"Backquote", 0x0060 /* grave */, VK_OEM_3, true},
    {"BracketLeft", 0x005b /* bracketleft */, VK_OEM_4, true},
    {"Backslash", 0x005c /* backslash */, VK_OEM_5, true},
    {"BracketRight", 0x005d /* bracketright */, VK_OEM_6, true},
    {"Quote", 0x0027 /* apostrophe */, VK_OEM_7, true},
    {"IntlBackslash", 0x003c /* less, on a US layout's 102nd key */, VK_OEM_102, false},
    {"NumpadMultiply", 0xffaa /* KP_Multiply */, VK_MULTIPLY, true},
    {"NumpadAdd", 0xffab /* KP_Add */, VK_ADD, true},
    {"NumpadSubtract", 0xffad /* KP_Subtract */, VK_SUBTRACT, true},
    {"NumpadDivide", 0xffaf /* KP_Divide */, VK_DIVIDE, true},
};

// The keypad's keys of two meanings: Num Lock's digit and the move.
struct KeypadKey {
    std::string_view code;
    uint32_t digit, move;  // keysyms
    WORD vk_digit, vk_move;
};
constexpr KeypadKey kKeypad[] = {
    {"Numpad0", 0xffb0 /* KP_0 */, 0xff9e /* KP_Insert */, VK_NUMPAD0, VK_INSERT},
    {"Numpad1", 0xffb1 /* KP_1 */, 0xff9c /* KP_End */, VK_NUMPAD1, VK_END},
    {"Numpad2", 0xffb2 /* KP_2 */, 0xff99 /* KP_Down */, VK_NUMPAD2, VK_DOWN},
    {"Numpad3", 0xffb3 /* KP_3 */, 0xff9b /* KP_Next */, VK_NUMPAD3, VK_NEXT},
    {"Numpad4", 0xffb4 /* KP_4 */, 0xff96 /* KP_Left */, VK_NUMPAD4, VK_LEFT},
    {"Numpad5", 0xffb5 /* KP_5 */, 0xff9d /* KP_Begin */, VK_NUMPAD5, VK_CLEAR},
    {"Numpad6", 0xffb6 /* KP_6 */, 0xff98 /* KP_Right */, VK_NUMPAD6, VK_RIGHT},
    {"Numpad7", 0xffb7 /* KP_7 */, 0xff95 /* KP_Home */, VK_NUMPAD7, VK_HOME},
    {"Numpad8", 0xffb8 /* KP_8 */, 0xff97 /* KP_Up */, VK_NUMPAD8, VK_UP},
    {"Numpad9", 0xffb9 /* KP_9 */, 0xff9a /* KP_Prior */, VK_NUMPAD9, VK_PRIOR},
    {"NumpadDecimal", 0xffae /* KP_Decimal */, 0xff9f /* KP_Delete */, VK_DECIMAL, VK_DELETE},
    {"", 0xffac /* KP_Separator: a layout's decimal comma */, 0xff9f /* KP_Delete */, VK_DECIMAL, VK_DELETE},
};

constexpr uint32_t kF1 = 0xffbe, kF24 = 0xffd5;  // the keysyms F1 .. F24

WORD f_key(int n) { return WORD(n <= 12 ? VK_F1 + n - 1 : VK_F13 + n - 13); }

// The US layout's shifted digits and punctuation.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
struct Punctuation {
    WORD vk;
    char plain, shifted;
};
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_SPACE, ' ', ' '},
    {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},      {VK_SUBTRACT, '-', '-'},  {VK_DIVIDE, '/', '/'},
    {VK_DECIMAL, '.', '.'},
};

}  // namespace

PcKey pc_key_of_keysym(uint32_t k)
{
    if (k >= 'a' && k <= 'z') return {WORD('A' + (k - 'a')), true};
    if (k >= 'A' && k <= 'Z') return {WORD(k), true};
    if (k >= '0' && k <= '9') return {WORD(k), true};
    if (k >= kF1 && k <= kF24) return {f_key(int(k - kF1) + 1), false};
    for (const Key& key : kKeys)
        if (key.keysym == k) return {key.vk, key.makes_character};
    return {};
}

PcKey pc_key_of_code(std::string_view code)
{
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return {WORD(code[3]), true};
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return {WORD(code[5]), true};
    if ((code.size() == 2 || code.size() == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        int n = code[1] - '0';
        if (code.size() == 3) n = code[2] >= '0' && code[2] <= '9' ? n * 10 + (code[2] - '0') : 0;
        if (n >= 1 && n <= 24) return {f_key(n), false};
        return {};
    }
    if (code.empty()) return {};
    for (const Key& key : kKeys)
        if (key.code == code) return {key.vk, key.makes_character};
    return {};
}

WORD keypad_key_of_keysym(uint32_t keysym, bool num_lock)
{
    for (const KeypadKey& k : kKeypad)
        if (keysym == k.digit || keysym == k.move) return num_lock ? k.vk_digit : k.vk_move;
    return 0;
}

WORD keypad_key_of_code(std::string_view code, bool num_lock)
{
    if (code.empty()) return 0;
    for (const KeypadKey& k : kKeypad)
        if (code == k.code) return num_lock ? k.vk_digit : k.vk_move;
    return 0;
}

bool keypad_keysym_is_digit(uint32_t keysym)
{
    for (const KeypadKey& k : kKeypad)
        if (keysym == k.digit) return true;
    return false;
}

char32_t us_character(WORD vk, bool shift, bool caps_lock)
{
    if (vk >= 'A' && vk <= 'Z') return shift != caps_lock ? char32_t(vk) : char32_t(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? char32_t(kShiftedDigits[vk - '0']) : char32_t(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char32_t('0' + (vk - VK_NUMPAD0));
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return char32_t(shift ? p.shifted : p.plain);
    return 0;
}

KeyPress key_press(PcKey key, char32_t text, bool shift, bool caps_lock)
{
    if (text < 0x20 || (text >= 0x7F && text < 0xA0)) text = 0;  // control characters: keys make those
    if (!key.vk) return {kVkNoMeaning, text};
    if (!key.makes_character) return {key.vk, text};
    if (text == 0 || text == us_character(key.vk, shift, caps_lock)) return {key.vk, 0};
    return {kVkNoMeaning, text};
}
