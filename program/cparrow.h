// The arrow spin control "cpArrow": an up arrow over a down arrow that turns
// presses into WM_VSCROLL notifications for its parent, repeating while the
// button is held, and the helper that turns a notification into a value.
#pragma once

#include "platform/win16.h"

// What a parent passes to ArrowVScrollProc, in this order.
typedef struct tagArrowStepTable {
    int16_t lineStepUp;    // added for SB_LINEUP
    int16_t lineStepDown;  // added for SB_LINEDOWN
    int16_t pageStepUp;    // added for SB_PAGEUP
    int16_t pageStepDown;  // added for SB_PAGEDOWN
    int16_t maxValue;      // the value for SB_TOP, and the upper limit
    int16_t minValue;      // the value for SB_BOTTOM, and the lower limit
    int16_t presetUp;      // the value for SB_THUMBPOSITION
    int16_t presetDown;    // the value for SB_THUMBTRACK
    BYTE status;           // written back: 0 within the limits, 2 cut to maxValue, 4 raised to minValue
} ArrowStepTable;

// The one press going on, shared by every control of the class: the mouse
// capture lets only one be pressed at a time.
extern WORD bRight;          // the button-down message that started it, 0 for none
extern RECT rUp;             // upper half of the pressed control, screen coordinates
extern RECT rDown;           // lower half
extern LPRECT lpUpDown;      // the half shown inverted, NULL for none
extern FARPROC lpArrowProc;  // instance of ArrowTimerProc while the repeat runs
extern HWND hParent;         // receives the notifications
// The press above as a fresh load of the module has it: none.
void ResetArrowGlobals();

extern POINT ArrowUp[3];
extern POINT ArrowDown[3];

ATOM RegisterArrowClass(HINSTANCE hInstance);
LRESULT CALLBACK ArrowControlProc(HWND hArrow, UINT msg, WPARAM wParam, LPARAM lParam);
void CALLBACK ArrowTimerProc(HWND hArrow, UINT msg, UINT idTimer, DWORD dwTime);
int16_t UpOrDown(void);
void InvertArrow(HWND hArrow, int16_t nHalf);
int16_t OddArrowWindow(HWND hArrow);
int16_t ArrowVScrollProc(WORD wScroll, int16_t nCurrent, ArrowStepTable FAR* lpTable);
