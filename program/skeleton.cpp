// The screen-saver shell: the program's entry point and its two modes, the
// default behaviour of the saver window (hidden cursor, dismissal, password
// gate) and the hook that turns F1 in a dialog into a help request.

#include "program/skeleton.h"

#include "program/resource.h"
#include "program/gasmain.h"
#include "program/password.h"

HINSTANCE hMainInstance;
HWND hMainWindow;
char szAppName[40];
WORD MyHelpMessage;
HOOKPROC fpMessageFilter;
HHOOK _fnNextMsgFilterHookFunc;

BOOL bMouseBaseline;
POINT ptMouseBaseline;
BOOL bClosing;
BOOL bCloseAllowed;

void ResetShellGlobals()
{
    hMainInstance = 0;
    hMainWindow = 0;
    szAppName[0] = 0;
    MyHelpMessage = 0;
    fpMessageFilter = nullptr;
    _fnNextMsgFilterHookFunc = 0;
    bMouseBaseline = FALSE;
    ptMouseBaseline = {0, 0};
    bClosing = FALSE;
    bCloseAllowed = FALSE;
}

namespace {

char szClassName[] = "WindowsScreenSaverClass";

// Pen services: optional, found by name when the platform has them.
typedef void(FAR PASCAL* REGISTERPENAPP)(WORD wFlags, BOOL fRegister);

}  // namespace

// ---- Entry point and modes ---------------------------------------------------

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow)
{
    REGISTERPENAPP lpfnRegisterPenApp;
    int16_t nResult = 0;

    hMainInstance = hInstance;

    lpfnRegisterPenApp = (REGISTERPENAPP)GetProcAddress((HMODULE)GetSystemMetrics(SM_PENWINDOWS), "RegisterPenApp");
    if (lpfnRegisterPenApp) (*lpfnRegisterPenApp)(1, TRUE);

    LoadString(hInstance, idsAppName, szAppName, sizeof szAppName);

    MyHelpMessage = RegisterWindowMessage(szAppName);
    if (MyHelpMessage) {
        fpMessageFilter = (HOOKPROC)MakeProcInstance((FARPROC)HelpMessageFilterHookFunction, hMainInstance);
        _fnNextMsgFilterHookFunc = SetWindowsHook(WH_MSGFILTER, fpMessageFilter);
    }

    if (!lstrcmpi(lpszCmdLine, "/s") || !lstrcmpi(lpszCmdLine, "-s") || !lstrcmpi(lpszCmdLine, "s")) {
        if (AppInit(hInstance, hPrevInstance, nCmdShow, lpszCmdLine)) {
            MSG msg;
            while (GetMessage(&msg, 0, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            nResult = (int16_t)msg.wParam;
        }
    } else if (!lstrcmpi(lpszCmdLine, "/c") || !lstrcmpi(lpszCmdLine, "-c") || !lstrcmpi(lpszCmdLine, "c")) {
        nResult = DoConfigureDialog(hInstance, TRUE);
    } else {
        nResult = DoConfigureDialog(hInstance, FALSE);
    }

    if (lpfnRegisterPenApp) (*lpfnRegisterPenApp)(1, FALSE);

    if (MyHelpMessage) {
        UnhookWindowsHook(WH_MSGFILTER, fpMessageFilter);
        FreeProcInstance((FARPROC)fpMessageFilter);
    }
    return nResult;
}

BOOL AppInit(HINSTANCE hInst, HINSTANCE hPrev, int16_t sw, LPSTR szCmdLine)
{
    WNDCLASS cls;
    (void)sw;
    (void)szCmdLine;

    if (hPrev) return FALSE;

    cls.hCursor = 0;
    cls.hIcon = LoadIcon(hInst, MAKEINTRESOURCE(ID_APP));
    cls.lpszMenuName = NULL;
    cls.lpszClassName = szClassName;
    cls.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    cls.hInstance = hInst;
    cls.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    cls.lpfnWndProc = ScreenSaverProc;
    cls.cbWndExtra = 0;
    cls.cbClsExtra = 0;
    if (!RegisterClass(&cls)) return FALSE;

    int16_t cx = GetSystemMetrics(SM_CXSCREEN);
    hMainWindow = CreateWindowEx(WS_EX_TOPMOST, szClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, cx,
                                 GetSystemMetrics(SM_CYSCREEN), 0, 0, hInst, NULL);
    return hMainWindow != 0;
}

int16_t DoConfigureDialog(HINSTANCE hInst, BOOL fOwner)
{
    FARPROC lpfn = MakeProcInstance((FARPROC)ScreenSaverConfigureDialog, hInst);
    if (!lpfn) return FALSE;

    HWND hOwner = fOwner ? GetActiveWindow() : 0;
    if (RegisterDialogClasses(hInst)) {
        hMainWindow = 0;
        DialogBox(hInst, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), hOwner, (DLGPROC)lpfn);
    }
    FreeProcInstance(lpfn);
    return TRUE;
}

// ---- The saver window's default behaviour --------------------------------------

namespace {

int16_t abs16(int16_t v) { return (int16_t)(v < 0 ? -v : v); }

LRESULT ClosingPath(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (bClosing) return 0;
    bClosing = TRUE;
    if (fnGetPassword(hMainWindow)) {
        bCloseAllowed = TRUE;
        PostMessage(hWnd, WM_CLOSE, 0, 0L);
    } else {
        bClosing = FALSE;
        SetFocus(hWnd);
        if (msg == WM_MOUSEMOVE) bMouseBaseline = FALSE;
    }
    // A close request is what this path ends in: passed on, it would close
    // the window whatever the answer was.
    if (msg == WM_CLOSE) return 0;
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

LRESULT MouseMoveTest(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    POINT pt;

    if (!bMouseBaseline) {
        GetCursorPos(&ptMouseBaseline);
        bMouseBaseline = TRUE;
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
    GetCursorPos(&pt);
    int16_t dist = (int16_t)(abs16((int16_t)(pt.x - ptMouseBaseline.x)) + abs16((int16_t)(pt.y - ptMouseBaseline.y)));
    if (dist <= 3) return DefWindowProc(hWnd, msg, wParam, lParam);
    return ClosingPath(hWnd, msg, wParam, lParam);
}

}  // namespace

LRESULT DefScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY: PostQuitMessage(0); break;

    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (wParam == 0) return MouseMoveTest(hWnd, msg, wParam, lParam);
        break;

    case WM_SETCURSOR: SetCursor(0); break;

    case WM_NCACTIVATE:
        // Stay active while watching, so that the saver keeps the input.
        if (wParam == 0 && !bClosing) return 0;
        break;

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return ClosingPath(hWnd, msg, wParam, lParam);

    case WM_CLOSE:
        // Only the close that the closing path posts ends the saver.
        // Any other (a window manager's close button, SC_CLOSE with its low
        // bits set, another program) would get past the password, so it
        // takes the closing path like a key press.
        if (!bCloseAllowed) return ClosingPath(hWnd, msg, wParam, lParam);
        break;

    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
        break;

    case WM_MOUSEMOVE: return MouseMoveTest(hWnd, msg, wParam, lParam);

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        POINT p, q;
        // Nudge the cursor, so that whatever lies under it sees it move when
        // the saver is gone.
        GetCursorPos(&p);
        p.x++;
        p.y++;
        SetCursorPos(p.x, p.y);
        GetCursorPos(&q);
        if (q.x != p.x && q.y != p.y) p.x -= 2;
        p.y -= 2;
        SetCursorPos(p.x, p.y);
        return ClosingPath(hWnd, msg, wParam, lParam);
    }
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

BOOL fnGetPassword(HWND hWnd)
{
    HINSTANCE hInst = (HINSTANCE)GetWindowWord(hWnd, GWW_HINSTANCE);

    if (!GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile)) return TRUE;

    FARPROC lpfn = MakeProcInstance((FARPROC)DlgGetPassword, hInst);
    if (!lpfn) return FALSE;
    int16_t nResult = DialogBox(hInst, MAKEINTRESOURCE(DLG_GETPASSWORD), hWnd, (DLGPROC)lpfn);
    FreeProcInstance(lpfn);
    return nResult == TRUE;
}

// ---- F1 in dialogs ---------------------------------------------------------------

LRESULT CALLBACK HelpMessageFilterHookFunction(int nCode, WPARAM wParam, LPARAM lParam)
{
    LPMSG lpMsg = (LPMSG)lParam;

    if (nCode < 0) return DefHookProc(nCode, wParam, lParam, &_fnNextMsgFilterHookFunc);
    if (nCode != MSGF_DIALOGBOX) return 0;
    if (lpMsg->message != WM_KEYDOWN || lpMsg->wParam != VK_F1)
        return DefHookProc(nCode, wParam, lParam, &_fnNextMsgFilterHookFunc);

    // A message without a window has no dialog to ask for help.
    HWND hWnd = lpMsg->hwnd;
    if (!hWnd) return DefHookProc(nCode, wParam, lParam, &_fnNextMsgFilterHookFunc);
    while (GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) {
        HWND hParent = (HWND)GetWindowWord(hWnd, GWW_HWNDPARENT);
        if (!hParent) break;
        hWnd = hParent;
    }
    PostMessage(hWnd, MyHelpMessage, 0, 0L);
    return 1L;
}
