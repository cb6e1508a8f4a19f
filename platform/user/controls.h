// USER: what the standard controls share: their drawing helpers, the messages every
// one answers alike, and their window procedures (button.cpp, static.cpp,
// edit.cpp).
#pragma once

#include "platform/user/ui.h"

namespace plat {

// Fills a rectangle of a context with a system colour (a COLOR_ index).
void fill_sys_colour(HDC hdc, int l, int t, int r, int b, int colour);
// Tells the parent of a child control what happened to it, by WM_COMMAND.
void notify_parent(HWND h, WORD code);
// Gives a window new control data of the type, at WM_NCCREATE.
ControlData& attach_control(HWND h, CtlType type);
// WM_PAINT of a control that draws itself whole with `paint`: the control's
// font selected, text drawn on a transparent background.
LRESULT paint_with(HWND h, void (*paint)(HWND, HDC));
// What every control answers alike, and everything that comes before its
// data exists. True when the message has been dealt with; *r is the answer.
bool answer_shared_message(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r);

LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace plat
