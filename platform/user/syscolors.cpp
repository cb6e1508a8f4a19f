// USER: the system colours, the classic grey scheme until someone changes
// them.
#include "platform/user/user_state.h"

namespace plat {

namespace {

const COLORREF kDefaultColours[] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(255, 255, 255),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(255, 255, 255),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
};

constexpr int kColours = (int)(sizeof kDefaultColours / sizeof kDefaultColours[0]);

}  // namespace

}  // namespace plat

using namespace plat;

COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= kColours) return 0;
    auto it = user->sys_colors.find(index);
    return it != user->sys_colors.end() ? it->second : kDefaultColours[index];
}

void SetSysColors(int count, const int FAR* indices, const COLORREF FAR* colours)
{
    if (!indices || !colours) return;
    bool changed = false;
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < kColours) {
            user->sys_colors[indices[i]] = colours[i] & 0xFFFFFF;
            changed = true;
        }
    if (!changed) return;
    // A window may go while an earlier one hears of the change.
    std::vector<HWND> tops = user->toplevel;
    for (HWND t : tops)
        if (win(t)) send(t, WM_SYSCOLORCHANGE, 0, 0);
    expose({0, 0, screen_width(), screen_height()});
}
