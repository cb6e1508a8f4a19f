// The window system as the program sees it: types, constants and calls.
//
// Everything here keeps the 16-bit contract where the program can observe
// it: WORD, UINT and WPARAM are 16-bit unsigned, BOOL 16-bit signed, and
// every handle is a 16-bit number with 0 for none. Far pointers are native
// pointers, so LPARAM and LRESULT are pointer-wide signed integers (a 32-bit
// MAKELONG value still fits), and a far pointer inside a record (bmBits of
// BITMAP) is a native pointer placed after the 16-bit fields; GetObject,
// which fills at most the bytes it is asked for, therefore still fills every
// field the program reads from the 14 bytes it asks for.
#pragma once

#include <cstddef>
#include <cstdarg>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint16_t UINT;
typedef int16_t BOOL;
typedef int32_t LONG;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

#define FALSE 0
#define TRUE 1
#define NULL_HANDLE 0

typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HBITMAP;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HMENU;
typedef HANDLE HHOOK;

#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))

// ---- KERNEL: the profile file ---------------------------------------------
// The profile file itself: control.ini and its like in the Windows directory
// (kernel/profile.cpp).
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename);
int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer, LPCSTR lpszFilename);
BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFilename);

// ---- Calling conventions and small helpers ---------------------------------
// The old segment and calling-convention keywords mean nothing here; they are
// kept so that declarations read as they always did.
#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT

typedef int16_t SHORT;
typedef uint32_t COLORREF;
typedef UINT ATOM;
typedef HANDLE HFONT;
typedef HANDLE HRGN;
typedef HANDLE HPALETTE;
typedef HANDLE HTASK;
typedef HANDLE HGLOBAL;
typedef HANDLE HRSRC;
typedef BYTE* LPBYTE;

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)((BYTE)(hi))) << 8)))
#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))

// A resource named by number travels in the place of its name: a "pointer"
// below 0x10000.
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) < 0x10000u)
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)

typedef struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    int16_t x;
    int16_t y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    int16_t cx;
    int16_t cy;
} SIZE, *LPSIZE;

// ---- Procedures the window system calls back --------------------------------
// FARPROC is the generic callable: a procedure of any of the types below is
// handed around as a FARPROC and cast back to its own type where it is called.
// void (*)() is the one function type that converts to and from all others
// without a compiler warning.
typedef void(CALLBACK* FARPROC)();
typedef LRESULT(CALLBACK* WNDPROC)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
typedef BOOL(CALLBACK* DLGPROC)(HWND hwndDlg, UINT msg, WPARAM wParam, LPARAM lParam);
typedef void(CALLBACK* TIMERPROC)(HWND hwnd, UINT msg, UINT idTimer, DWORD dwTime);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

// ---- KERNEL -----------------------------------------------------------------
// The program's module and its instance are one handle here.

// Program entry point, written by the program and called by the start-up code.
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

HMODULE GetModuleHandle(LPCSTR lpszModuleName);
int GetModuleFileName(HINSTANCE hInst, LPSTR lpszFilename, int cbFileName);
// lpszProcName is an export's name, or MAKEINTRESOURCE(ordinal).
FARPROC GetProcAddress(HINSTANCE hinst, LPCSTR lpszProcName);

// A procedure instance is the procedure itself; the platform only counts the
// instances that are alive. NULL in, NULL out.
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hinst);
void FreeProcInstance(FARPROC lpProc);

// Milliseconds since the platform started (the host's clock).
DWORD GetTickCount(void);
DWORD GetCurrentTime(void);

// Strings of the ANSI (Windows-1252) character set. Letter case: a-z, the
// accented letters 0xE0-0xFE (but 0xF7) and 0x9A, 0x9C, 0x9E, 0xFF have upper
// case partners A-Z, 0xC0-0xDE, 0x8A, 0x8C, 0x8E, 0x9F. lstrcmpi compares the
// upper-case forms byte by byte, as unsigned values.
int lstrlen(LPCSTR lpszString);
LPSTR lstrcpy(LPSTR lpszString1, LPCSTR lpszString2);
LPSTR lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, int cChars);
LPSTR lstrcat(LPSTR lpszString1, LPCSTR lpszString2);
int lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2);
int lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2);
LPSTR AnsiUpper(LPSTR lpszString);
LPSTR AnsiLower(LPSTR lpszString);
UINT AnsiUpperBuff(LPSTR lpszString, UINT cbString);
UINT AnsiLowerBuff(LPSTR lpszString, UINT cbString);
LPSTR AnsiNext(LPCSTR lpchCurrentChar);
LPSTR AnsiPrev(LPCSTR lpchStart, LPCSTR lpchCurrentChar);
BOOL IsCharAlpha(char ch);
BOOL IsCharAlphaNumeric(char ch);
BOOL IsCharUpper(char ch);
BOOL IsCharLower(char ch);

// Formats as printf does, for %d %i %u %x %X %c %s and %% with flags "-",
// "0", "#", a width and a precision, and "l" for 32-bit LONG or DWORD
// arguments. Without "l" a number is a 16-bit value: an int argument is cut to
// 16 bits. Writes at most 1024 bytes, the terminating NUL included, and
// returns the count of characters written without the NUL.
int wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...);
int wvsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, va_list args);

// ---- Resources ----------------------------------------------------------------
#define RT_CURSOR 1
#define RT_BITMAP 2
#define RT_ICON 3
#define RT_MENU 4
#define RT_DIALOG 5
#define RT_STRING 6
#define RT_FONTDIR 7
#define RT_FONT 8
#define RT_ACCELERATOR 9
#define RT_RCDATA 10
#define RT_GROUP_CURSOR 12
#define RT_GROUP_ICON 14

// Copies the string with number idResource, cut to cbBuffer - 1 characters,
// and a NUL; returns the count of characters copied, 0 (and an empty
// string) when there is no such string.
int LoadString(HINSTANCE hinst, UINT idResource, LPSTR lpszBuffer, int cbBuffer);

// ---- USER: window classes and windows ------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a COLOR_ index plus 1
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

ATOM RegisterClass(const WNDCLASS* lpwc);
BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hinst);
BOOL GetClassInfo(HINSTANCE hinst, LPCSTR lpszClassName, WNDCLASS* lpwc);
int GetClassName(HWND hwnd, LPSTR lpszClassName, int cchClassName);

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_CHILDWINDOW WS_CHILD
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

#define CW_USEDEFAULT ((int)(int16_t)0x8000)

typedef struct tagCREATESTRUCT {
    void FAR* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

// The creation messages are sent during the call; a window with WS_VISIBLE is
// shown (and, at the top level, activated) only after them. For a child,
// hmenu is its control id.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst, void FAR* lpvCreateParams);
HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                  HWND hwndParent, HMENU hmenu, HINSTANCE hinst, void FAR* lpvCreateParams);
// Owned windows go first; then WM_DESTROY to the window and to its children
// (parents before children), then WM_NCDESTROY (children before parents).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND hwndParent, HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL fEnable);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL MoveWindow(HWND hwnd, int nLeft, int nTop, int nWidth, int nHeight, BOOL fRepaint);
BOOL BringWindowToTop(HWND hwnd);

void SetWindowText(HWND hwnd, LPCSTR lpsz);
int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
int GetWindowTextLength(HWND hwnd);

// Negative offsets read the window's own fields, others its extra bytes.
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
WORD GetWindowWord(HWND hwnd, int nOffset);
WORD SetWindowWord(HWND hwnd, int nOffset, WORD nVal);
// GWL_WNDPROC does not fit in 32 bits and reads 0; use the Ptr forms for it.
LONG GetWindowLong(HWND hwnd, int nOffset);
LONG SetWindowLong(HWND hwnd, int nOffset, LONG nVal);
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SetWindowProc(HWND hwnd, WNDPROC lpfnNew);

#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_HMODULE (-16)
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCW_STYLE (-26)
WORD GetClassWord(HWND hwnd, int nOffset);
WORD SetClassWord(HWND hwnd, int nOffset, WORD nVal);
LONG GetClassLong(HWND hwnd, int nOffset);

// For a child its parent; for a pop-up its owner.
HWND GetParent(HWND hwnd);
HWND GetDesktopWindow(void);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt);

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
HWND GetWindow(HWND hwnd, UINT fuRel);
HWND GetTopWindow(HWND hwnd);

void GetClientRect(HWND hwnd, LPRECT lprc);
void GetWindowRect(HWND hwnd, LPRECT lprc);
void ClientToScreen(HWND hwnd, LPPOINT lppt);
void ScreenToClient(HWND hwnd, LPPOINT lppt);

// ---- USER: system metrics and colours -------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_PENWINDOWS 41
#define SM_DBCSENABLED 42
// SM_PENWINDOWS gives the pen-services module handle, 0 when there is none.
int GetSystemMetrics(int nIndex);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
COLORREF GetSysColor(int nIndex);
// Changes the colours named in lpnDspElements, tells every top-level window
// (WM_SYSCOLORCHANGE) and repaints the whole screen.
void SetSysColors(int cDspElements, const int FAR* lpnDspElements, const COLORREF FAR* lpdwRgbValues);

// ---- USER: messages -------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_COMPACTING 0x0041
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_USER 0x0400

// WM_ACTIVATE: wParam one of these; lParam MAKELONG(the other window, minimized).
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE wParam
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_HSCROLL and WM_VSCROLL wParam
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// WM_SYSCOMMAND wParam
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150

// WM_NCHITTEST results
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTGROWBOX 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE 8
#define HTMAXBUTTON 9
#define HTZOOM 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// WM_MOUSEACTIVATE results
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

// Sent messages call the window procedure at once.
LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Posting to a NULL window puts a message with no window in the queue;
// HWND_BROADCAST posts to every top-level window.
#define HWND_BROADCAST ((HWND)0xFFFF)
BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);

// The queue hands out, in this order: posted messages, the quit message,
// input, WM_PAINT for a window with something to repaint, WM_TIMER for a timer
// that is due. GetMessage waits when nothing is there and returns FALSE for
// WM_QUIT, which passes every window and range filter.
BOOL GetMessage(LPMSG lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
BOOL PeekMessage(LPMSG lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove);
void WaitMessage(void);
// Posts WM_CHAR (WM_SYSCHAR) for a key down that makes a character.
BOOL TranslateMessage(const MSG* lpmsg);
// WM_TIMER with a TIMERPROC in lParam calls that procedure instead.
LRESULT DispatchMessage(const MSG* lpmsg);
DWORD GetMessagePos(void);
LONG GetMessageTime(void);
BOOL InSendMessage(void);

LRESULT DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC wndprcPrev, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Numbers from 0xC000 up; one number per name, whatever its letter case.
UINT RegisterWindowMessage(LPCSTR lpsz);

// ---- USER: timers ------------------------------------------------------------------
// A timer fires every interval from the time it was set; at most one WM_TIMER
// is pending per timer however slow the program is, so periods that pass
// while a message waits are lost, not queued. Intervals below 10 ms count as
// 10 ms. Returns the timer id (non-zero), 0 on failure.
UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc);
BOOL KillTimer(HWND hwnd, UINT idTimer);

// ---- USER: painting -------------------------------------------------------------------
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// BeginPaint sends WM_ERASEBKGND (the context in wParam) when the window is
// to be erased, and validates the update region.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT lpps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* lpps);
void InvalidateRect(HWND hwnd, LPCRECT lprc, BOOL fErase);
void ValidateRect(HWND hwnd, LPCRECT lprc);
BOOL GetUpdateRect(HWND hwnd, LPRECT lprc, BOOL fErase);
void UpdateWindow(HWND hwnd);

// ---- USER: activation, focus, capture -------------------------------------------------
// A window that answers WM_NCACTIVATE(FALSE) with 0 stays active.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow(void);
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND SetCapture(HWND hwnd);
void ReleaseCapture(void);
HWND GetCapture(void);

// ---- USER: keyboard and mouse ------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' and 'A'..'Z' are their own codes.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The punctuation keys of a US keyboard.
#define VK_OEM_1 0xBA       // ; :
#define VK_OEM_PLUS 0xBB    // = +
#define VK_OEM_COMMA 0xBC   // , <
#define VK_OEM_MINUS 0xBD   // - _
#define VK_OEM_PERIOD 0xBE  // . >
#define VK_OEM_2 0xBF       // / ?
#define VK_OEM_3 0xC0       // ` ~
#define VK_OEM_4 0xDB       // [ {
#define VK_OEM_5 0xDC       // \ |
#define VK_OEM_6 0xDD       // ] }
#define VK_OEM_7 0xDE       // ' "

// High bit (the value is negative): the key is down; low bit: toggled.
// GetKeyState answers as of the last message taken from the queue,
// GetAsyncKeyState as of now (its low bit: pressed since the last call).
int GetKeyState(int vkey);
int GetAsyncKeyState(int vkey);

// Mouse message wParam
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// ---- USER: cursor ------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

HCURSOR LoadCursor(HINSTANCE hinst, LPCSTR lpszCursor);
// Returns the cursor before; NULL hides the pointer.
HCURSOR SetCursor(HCURSOR hcur);
HCURSOR GetCursor(void);
int ShowCursor(BOOL fShow);
void GetCursorPos(LPPOINT lppt);
// Clipped to the screen. A change of position moves the pointer and makes a
// WM_MOUSEMOVE, as a movement of the mouse would.
void SetCursorPos(int x, int y);

// ---- USER: icons ---------------------------------------------------------------------------
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// An icon loaded from a module belongs to the module: loading it again gives
// the same handle and nothing has to free it.
HICON LoadIcon(HINSTANCE hinst, LPCSTR lpszIcon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON hicon);

// ---- USER: hooks ---------------------------------------------------------------------------
#define WH_MSGFILTER (-1)
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_HARDWARE 8
#define WH_DEBUG 9
#define WH_SHELL 10

// WH_MSGFILTER codes: where the message is about to be processed.
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6
#define MSGF_MAINLOOP 8

// A hook value names the hook that was first in the chain before (0 when the
// chain was empty). A hook passes a message on with DefHookProc and the
// address of the value it got when it was installed.
HHOOK SetWindowsHook(int idHook, HOOKPROC lpfn);
BOOL UnhookWindowsHook(int idHook, HOOKPROC lpfn);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK FAR* lphhook);
// Runs the WH_MSGFILTER chain for a message of a modal loop; TRUE when a hook
// has dealt with it and the loop must not process it.
BOOL CallMsgFilter(LPMSG lpmsg, int nCode);

// ---- GDI ---------------------------------------------------------------------------------------
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
// Stock objects are never freed; DeleteObject of one does nothing.
HGDIOBJ GetStockObject(int fnObject);

// A window context draws on the screen, clipped to the client area and to
// what the windows above leave visible. The platform has five of them.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// A memory context starts with a 1 by 1 monochrome bitmap selected.
// Deleting it never deletes the bitmap selected into it.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// Returns the object of the same kind selected before, 0 on failure (a bitmap
// into a window context, or a bitmap that is selected in another context).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hgdiobj);
// Fails for an object that is selected into a context.
BOOL DeleteObject(HGDIOBJ hgdiobj);

typedef struct tagBITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void FAR* bmBits;  // a native pointer after the 14 bytes of the fields above
} BITMAP, *LPBITMAP;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

// Fills at most cbBuffer bytes of the object's record and returns how many it
// filled; with no buffer, returns the size of the whole record.
int GetObject(HGDIOBJ hgdiobj, int cbBuffer, void FAR* lpvObject);

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
HBRUSH CreateSolidBrush(COLORREF clrref);
HPEN CreatePen(int fnPenStyle, int nWidth, COLORREF clrref);
HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT cbPlanes, UINT cbBits, const void FAR* lpvBits);
// From a bitmap resource: a device-independent bitmap without its file
// header (1, 4, 8 or 24 bits per pixel, no compression).
HBITMAP LoadBitmap(HINSTANCE hinst, LPCSTR lpszBitmap);

// Raster operations: how source, destination and the brush combine.
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

BOOL BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
            DWORD dwRop);
BOOL PatBlt(HDC hdc, int nLeftRect, int nTopRect, int nWidth, int nHeight, DWORD fdwRop);
// The right column and the bottom row of the rectangle stay as they are.
// hbr may be a COLOR_ index plus 1.
int FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);
void InvertRect(HDC hdc, LPCRECT lprc);
COLORREF SetPixel(HDC hdc, int nXPos, int nYPos, COLORREF clrref);
// CLR_INVALID outside the context's clip area.
#define CLR_INVALID 0xFFFFFFFFu
COLORREF GetPixel(HDC hdc, int nXPos, int nYPos);

COLORREF SetBkColor(HDC hdc, COLORREF clrref);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF clrref);
COLORREF GetTextColor(HDC hdc);
#define TRANSPARENT 1
#define OPAQUE 2
int SetBkMode(HDC hdc, int fnBkMode);
int GetBkMode(HDC hdc);

// Text, in the font selected into the context (every font is the platform's
// one sans-serif face, drawn without smoothing), the context's text colour
// and, when OPAQUE, its background colour behind it. TextOut places the
// cell's top left at x, y; GetTextExtent returns MAKELONG(width, height).
typedef struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC, *LPTEXTMETRIC;
BOOL TextOut(HDC hdc, int nXStart, int nYStart, LPCSTR lpszString, int cbString);
DWORD GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC FAR* lptm);
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
// "&x" underlines x and "&&" shows "&" unless DT_NOPREFIX; lines break at
// "\n" and, with DT_WORDBREAK, between words. Returns the height of the text.
int DrawText(HDC hdc, LPCSTR lpsz, int cb, LPRECT lprc, UINT fuFormat);

// Mapping of logical to device coordinates.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
int SetMapMode(HDC hdc, int fnMapMode);
int GetMapMode(HDC hdc);
DWORD SetViewportOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD SetViewportExt(HDC hdc, int nXExtent, int nYExtent);
DWORD SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD SetWindowExt(HDC hdc, int nXExtent, int nYExtent);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int cPoints);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int cPoints);

// Lines and polygons, in logical coordinates, in the colour of the selected
// pen: one pixel wide for widths 0 and 1, wider pens scaled as x is. Every
// style but PS_NULL (nothing) draws solid. A line leaves out its last point.
// MoveTo returns the position before, MAKELONG(x, y).
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
DWORD GetCurrentPosition(HDC hdc);
BOOL LineTo(HDC hdc, int x, int y);
// The inside (by the alternate rule, without its right and bottom edges) is
// filled with the selected brush, then the closed outline drawn with the pen.
BOOL Polygon(HDC hdc, const POINT FAR* lppt, int cPoints);

// ---- Rectangles --------------------------------------------------------------------------------
void SetRect(LPRECT lprc, int nLeft, int nTop, int nRight, int nBottom);
void SetRectEmpty(LPRECT lprc);
void CopyRect(LPRECT lprcDst, LPCRECT lprcSrc);
BOOL IsRectEmpty(LPCRECT lprc);
BOOL EqualRect(LPCRECT lprc1, LPCRECT lprc2);
// Left and top inside, right and bottom outside.
BOOL PtInRect(LPCRECT lprc, POINT pt);
void OffsetRect(LPRECT lprc, int x, int y);
void InflateRect(LPRECT lprc, int xAmt, int yAmt);
BOOL IntersectRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);
BOOL UnionRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);

void MessageBeep(UINT uAlert);

// ---- USER: dialogs and message boxes -----------------------------------------------------
// A dialog comes from a template of its module (platform/module.h) and runs
// modally: its owner is disabled, every message of the loop goes first to the
// WH_MSGFILTER hook (MSGF_DIALOGBOX, message boxes included), then to the
// dialog keyboard (IsDialogMessage), and messages of other windows go on
// being dispatched. DialogBox answers -1 when no dialog could be made.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)

// DM_GETDEFID answers MAKELONG(id, DC_HASDEFID).
#define DC_HASDEFID 0x534B

// What a control wants of the dialog keyboard (WM_GETDLGCODE).
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// The control classes "BUTTON", "STATIC" and "EDIT". A control tells its
// parent of what happens with WM_COMMAND: wParam its id, lParam
// MAKELONG(its window, the notification).
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_LEFTTEXT 0x20L
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
// Selections are MAKELONG(start, end); EM_SETSEL takes it in lParam, and
// (0, -1) selects everything. A field holds 30000 characters unless
// EM_LIMITTEXT says otherwise (0: 65535). Without ES_AUTOHSCROLL it takes no
// more text than its width shows. An ES_PASSWORD field shows one mask
// character for each of its own, gives nothing to copy or cut, and wipes its
// text when the text is replaced and when the field goes.
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_REPLACESEL (WM_USER + 18)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
// An SS_ICON static shows its icon at its top left; one made 0 by 0 takes
// the icon's size.
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003

int DialogBox(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc);
int DialogBoxParam(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc, LPARAM lParamInit);
void EndDialog(HWND hwndDlg, int nResult);
LRESULT DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND hwndDlg, int idControl);
int GetDlgCtrlID(HWND hwndCtl);
void SetDlgItemInt(HWND hwndDlg, int idControl, UINT uValue, BOOL fSigned);
UINT GetDlgItemInt(HWND hwndDlg, int idControl, BOOL FAR* lpfTranslated, BOOL fSigned);
void SetDlgItemText(HWND hwndDlg, int idControl, LPCSTR lpsz);
int GetDlgItemText(HWND hwndDlg, int idControl, LPSTR lpsz, int cbMax);
LRESULT SendDlgItemMessage(HWND hwndDlg, int idControl, UINT uMsg, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND hwndDlg, int idButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hwndDlg, int idButton);
// The dialog keyboard for one message: Tab and Shift+Tab over the tab stops,
// the arrows within a group, Enter for the focused push button or else the
// default one, Esc for IDCANCEL, and the letters marked with "&" (with Alt,
// or alone outside an edit field). TRUE when the message was the dialog's
// (it has then been dealt with, dispatched if need be).
BOOL IsDialogMessage(HWND hwndDlg, LPMSG lpmsg);
HWND GetNextDlgTabItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
HWND GetNextDlgGroupItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
// The base units of dialogs without a font of their own: MAKELONG(x, y).
DWORD GetDialogBaseUnits(void);
// Message boxes lay their text out in lines (\n breaks them) beside an icon,
// centred on the screen; with a single OK button Esc answers IDOK.
int MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);
// A window's system menu: Move and Close. Its handle is good until the
// window goes; TRUE reverts the menu to the standard one and returns 0.
// EnableMenuItem returns the item's flags before, -1 when there is no such
// item. Alt+Space or a click on the box at the caption's left opens it.
HMENU GetSystemMenu(HWND hwnd, BOOL fRevert);
BOOL EnableMenuItem(HMENU hmenu, UINT idEnableItem, UINT uEnable);
// The help engine: HELP_CONTEXT shows the numbered topic of a help file
// from the platform's help folder, HELP_INDEX its first topic, in a small
// window titled "Help" that does not take the activation (a missing file or
// topic is said there); HELP_QUIT closes it. Non-zero when done.
BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData);
