// The arrow spin control: painting, the press with its auto-repeat, and the
// value helpers a parent may use.

#include "program/cparrow.h"

#include "program/skeleton.h"

// Follows one mouse press at a time on an arrow control, from button-down to the matching
// button-up. The press fixes two screen rectangles, and later messages and timer ticks test the
// message position against them to choose the half to invert and the scroll code to send. These
// globals carry that state, so a press must set the rectangles before anything hit-tests. A
// separate helper, which uses none of this state, turns codes into limited values.
WORD bRight;
RECT rUp;
RECT rDown;
LPRECT lpUpDown;
FARPROC lpArrowProc;
HWND hParent;

void ResetArrowGlobals()
{
    bRight = 0;
    rUp = RECT{};
    rDown = RECT{};
    lpUpDown = nullptr;
    lpArrowProc = nullptr;
    hParent = 0;
}

// In a 15 by 15 logical space laid over the client area.
POINT ArrowUp[3] = {{7, 1}, {3, 5}, {11, 5}};
POINT ArrowDown[3] = {{7, 13}, {3, 9}, {11, 9}};

namespace {

char szArrowClass[] = "cpArrow";

// The low word of lParam, where a scroll bar would put its thumb position, holds the control's ID;
// the high word holds its window handle.
void SendArrowCode(HWND hArrow, WORD wCode)
{
    SendMessage(hParent, WM_VSCROLL, wCode, MAKELONG(GetWindowWord(hArrow, GWW_ID), hArrow));
}

void PaintArrowControl(HWND hArrow)
{
    PAINTSTRUCT ps;
    RECT rc;
    HBRUSH hbr, hbrOld;
    HPEN hpen, hpenOld;

    HDC hDC = BeginPaint(hArrow, &ps);
    GetClientRect(hArrow, &rc);

    hbr = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (hbr) {
        FillRect(hDC, &rc, hbr);
        DeleteObject(hbr);
    }
    hbr = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    hbrOld = (HBRUSH)SelectObject(hDC, hbr);

    // The anisotropic mode comes first because fixed modes ignore the extents. The 15 units then
    // stretch over the client area: at 30 pixels wide, one unit is 2 pixels.
    SetMapMode(hDC, MM_ANISOTROPIC);
    SetViewportOrg(hDC, rc.left, rc.top);
    SetViewportExt(hDC, rc.right - rc.left, rc.bottom - rc.top);
    SetWindowOrg(hDC, 0, 0);
    SetWindowExt(hDC, 15, 15);

    // The divider goes in whatever pen the context came with.
    MoveTo(hDC, 0, 7);
    LineTo(hDC, 15, 7);

    hpen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    hpenOld = (HPEN)SelectObject(hDC, hpen);
    Polygon(hDC, ArrowUp, 3);
    Polygon(hDC, ArrowDown, 3);

    // The old brush and pen go back first, since a GDI object must not be deleted while selected.
    SelectObject(hDC, hbrOld);
    SelectObject(hDC, hpenOld);
    DeleteObject(hpen);
    DeleteObject(hbr);
    EndPaint(hArrow, &ps);
}

void ArrowButtonDown(HWND hArrow, UINT msg, WPARAM wParam)
{
    int16_t nHalf;
    int16_t nMid;

    if (bRight) return;

    GetWindowRect(hArrow, &rUp);
    rDown = rUp;
    // With top 100 and bottom 115 the middle is 107. PtInRect leaves out the bottom edge, so up
    // covers rows 100 to 106, down covers 108 to 114, and 107 is in neither.
    nMid = (int16_t)((rUp.top + rUp.bottom) / 2);
    rUp.bottom = nMid;
    rDown.top = (int16_t)(nMid + 1);

    // The dividing row belongs to neither arrow: such a press means nothing.
    nHalf = UpOrDown();
    if (nHalf == -1) return;

    bRight = msg;
    SetCapture(hArrow);
    hParent = GetParent(hArrow);
    InvertArrow(hArrow, nHalf);

    // A Shift press jumps once and sends its end code here. No timer starts, and the null
    // lpArrowProc keeps ArrowButtonUp from sending a second one.
    if (wParam & MK_SHIFT) {
        SendArrowCode(hArrow, nHalf + (msg == WM_RBUTTONDOWN ? SB_THUMBPOSITION : SB_TOP));
        SendArrowCode(hArrow, SB_ENDSCROLL);
        return;
    }
    // The codes come in up and down pairs, so adding nHalf picks one: SB_LINEUP is 0 and
    // SB_LINEDOWN is 1.
    SendArrowCode(hArrow, nHalf + (msg == WM_RBUTTONDOWN ? SB_PAGEUP : SB_LINEUP));
    lpArrowProc = MakeProcInstance((FARPROC)ArrowTimerProc, hMainInstance);
    if (lpArrowProc) SetTimer(hArrow, GetWindowWord(hArrow, GWW_ID), 200, (TIMERPROC)lpArrowProc);
}

void ArrowMouseMove(HWND hArrow)
{
    int16_t nCurrent;
    int16_t nNow;

    if (!bRight) return;

    nCurrent = lpUpDown == &rUp ? 0 : lpUpDown == &rDown ? 1 : -1;
    nNow = UpOrDown();
    switch (nNow) {
    case 0:
        // The half being left is inverted back first: InvertArrow points lpUpDown at the half it
        // touches, so the last call must be for the half that stays inverted.
        if (nCurrent == 1) InvertArrow(hArrow, 1);
        if (nCurrent != 0) InvertArrow(hArrow, 0);
        break;

    case 1:
        if (nCurrent == 0) InvertArrow(hArrow, 0);
        if (nCurrent != 1) InvertArrow(hArrow, 1);
        break;

    default:
        if (lpUpDown) {
            InvertArrow(hArrow, lpUpDown == &rDown);
            // InvertArrow has just set the pointer, so it is cleared afterwards to record that
            // neither half is inverted.
            lpUpDown = NULL;
        }
        break;
    }
}

void ArrowButtonUp(HWND hArrow, UINT msg)
{
    // A button-up message is one above its button-down, 0x0202 after 0x0201 for the left, so
    // releasing the other button does not end the press.
    if (msg != (UINT)(bRight + 1)) return;

    bRight = 0;
    ReleaseCapture();
    if (lpUpDown) InvertArrow(hArrow, lpUpDown == &rDown);

    if (lpArrowProc) {
        SendArrowCode(hArrow, SB_ENDSCROLL);
        // The timer stops before its procedure instance is freed, or a later tick could call into
        // freed memory.
        KillTimer(hArrow, GetWindowWord(hArrow, GWW_ID));
        FreeProcInstance(lpArrowProc);
        ReleaseCapture();
        lpArrowProc = NULL;
    }
}

void ArrowDoubleClick(HWND hArrow, WORD wFirst)
{
    int16_t nHalf = UpOrDown();

    // As for a press, the dividing row is neither arrow.
    if (nHalf == -1) return;
    SendArrowCode(hArrow, nHalf + wFirst);
    SendArrowCode(hArrow, SB_ENDSCROLL);
}

}  // namespace

ATOM RegisterArrowClass(HINSTANCE hInstance)
{
    WNDCLASS wc;

    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = ArrowControlProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = szArrowClass;
    return RegisterClass(&wc);
}

LRESULT CALLBACK ArrowControlProc(HWND hArrow, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: PaintArrowControl(hArrow); return 0;

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: ArrowButtonDown(hArrow, msg, wParam); return 0;

    case WM_MOUSEMOVE: ArrowMouseMove(hArrow); return 0;

    case WM_LBUTTONUP:
    case WM_RBUTTONUP: ArrowButtonUp(hArrow, msg); return 0;

    case WM_LBUTTONDBLCLK: ArrowDoubleClick(hArrow, SB_TOP); return 0;

    case WM_RBUTTONDBLCLK: ArrowDoubleClick(hArrow, SB_THUMBPOSITION); return 0;
    }
    return DefWindowProc(hArrow, msg, wParam, lParam);
}

// Each tick tests the pointer afresh, so dragging to the other arrow reverses direction and
// leaving both pauses the codes while the timer keeps running.
void CALLBACK ArrowTimerProc(HWND hArrow, UINT msg, UINT idTimer, DWORD dwTime)
{
    int16_t nHalf = UpOrDown();
    (void)msg;
    (void)dwTime;

    if (nHalf != -1) SendArrowCode(hArrow, nHalf + (bRight == WM_RBUTTONDOWN ? SB_PAGEUP : SB_LINEUP));
    // The press may have ended while the parent dealt with the notification.
    if (lpArrowProc) SetTimer(hArrow, idTimer, 50, (TIMERPROC)lpArrowProc);
}

int16_t UpOrDown(void)
{
    DWORD dwPos = GetMessagePos();
    POINT pt;

    // The casts keep the sign, since screen coordinates can be negative.
    pt.x = (int16_t)LOWORD(dwPos);
    pt.y = (int16_t)HIWORD(dwPos);
    if (PtInRect(&rUp, pt)) return 0;
    if (PtInRect(&rDown, pt)) return 1;
    return -1;
}

// Inverting twice restores the pixels, so the same call highlights or clears a half; lpUpDown is
// set either way.
void InvertArrow(HWND hArrow, int16_t nHalf)
{
    RECT rc;
    POINT ptTopLeft, ptBottomRight;

    lpUpDown = nHalf ? &rDown : &rUp;

    ptTopLeft.x = lpUpDown->left;
    ptTopLeft.y = lpUpDown->top;
    ptBottomRight.x = lpUpDown->right;
    ptBottomRight.y = lpUpDown->bottom;
    ScreenToClient(hArrow, &ptTopLeft);
    ScreenToClient(hArrow, &ptBottomRight);
    SetRect(&rc, ptTopLeft.x, ptTopLeft.y, ptBottomRight.x, ptBottomRight.y);

    HDC hDC = GetDC(hArrow);
    InvertRect(hDC, &rc);
    ReleaseDC(hArrow, hDC);
    // The inverted half is up to date: a pending repaint must not undo it.
    ValidateRect(hArrow, &rc);
}

// Returns 1 for an odd width and changes nothing. An even width grows by one pixel on the right,
// 20 to 21, and gives 0.
int16_t OddArrowWindow(HWND hArrow)
{
    RECT rc;
    POINT ptTopLeft, ptBottomRight;
    HWND hOwner;

    GetWindowRect(hArrow, &rc);
    int16_t nWidth = (int16_t)(rc.right - rc.left);
    if (nWidth % 2) return (int16_t)(nWidth % 2);

    rc.right++;
    hOwner = GetParent(hArrow);
    ptTopLeft.x = rc.left;
    ptTopLeft.y = rc.top;
    ptBottomRight.x = rc.right;
    ptBottomRight.y = rc.bottom;
    ScreenToClient(hOwner, &ptTopLeft);
    ScreenToClient(hOwner, &ptBottomRight);
    MoveWindow(hArrow, ptTopLeft.x, ptTopLeft.y, ptBottomRight.x - ptTopLeft.x, ptBottomRight.y - ptTopLeft.y, FALSE);
    return 0;
}

// Steps are added in both directions, so one meant to lower the value has to be negative in the
// table.
int16_t ArrowVScrollProc(WORD wScroll, int16_t nCurrent, ArrowStepTable FAR* lpTable)
{
    int16_t nNew;

    switch (wScroll) {
    case SB_LINEUP: nNew = (int16_t)(nCurrent + lpTable->lineStepUp); break;
    case SB_LINEDOWN: nNew = (int16_t)(nCurrent + lpTable->lineStepDown); break;
    case SB_PAGEUP: nNew = (int16_t)(nCurrent + lpTable->pageStepUp); break;
    case SB_PAGEDOWN: nNew = (int16_t)(nCurrent + lpTable->pageStepDown); break;
    case SB_THUMBPOSITION: nNew = lpTable->presetUp; break;
    case SB_THUMBTRACK: nNew = lpTable->presetDown; break;
    case SB_TOP: nNew = lpTable->maxValue; break;
    case SB_BOTTOM: nNew = lpTable->minValue; break;
    default: nNew = nCurrent; break;
    }

    // Presets and unchanged values are checked too. From 98 with a step of 5 and a maxValue of
    // 100, 103 is cut to 100.
    if (nNew > lpTable->maxValue) {
        lpTable->status = 2;
        return lpTable->maxValue;
    }
    if (nNew < lpTable->minValue) {
        lpTable->status = 4;
        return lpTable->minValue;
    }
    lpTable->status = 0;
    return nNew;
}
