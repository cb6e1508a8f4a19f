// The dialog manager, message boxes, menus and help are not there yet: these
// answer as the real ones do when they cannot do their work.
#include "platform/internal.h"

int DialogBox(HINSTANCE, LPCSTR, HWND, DLGPROC) { return -1; }

int DialogBoxParam(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }

void EndDialog(HWND, int) {}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(hwnd, msg, wp, lp); }

int MessageBox(HWND, LPCSTR, LPCSTR, UINT) { return 0; }

HMENU GetSystemMenu(HWND, BOOL) { return 0; }

BOOL EnableMenuItem(HMENU, UINT, UINT) { return -1; }

BOOL WinHelp(HWND, LPCSTR, UINT, DWORD) { return FALSE; }
