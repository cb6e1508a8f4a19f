// The screen-saver shell: entry point, modes, the saver window's default
// behaviour and the F1 help hook.
#pragma once

#include "platform/win16.h"

extern HINSTANCE hMainInstance;
extern HWND hMainWindow;
extern char szAppName[40];
extern WORD MyHelpMessage;
extern HOOKPROC fpMessageFilter;
extern HHOOK _fnNextMsgFilterHookFunc;

// Dismissal state of the saver window.
extern BOOL bMouseBaseline;
extern POINT ptMouseBaseline;
extern BOOL bClosing;
// TRUE once the closing path has let the saver close.
extern BOOL bCloseAllowed;
// Every global above as a fresh load of the module has it.
void ResetShellGlobals();

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
BOOL AppInit(HINSTANCE hInst, HINSTANCE hPrev, int16_t sw, LPSTR szCmdLine);
int16_t DoConfigureDialog(HINSTANCE hInst, BOOL fOwner);

LRESULT DefScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL fnGetPassword(HWND hWnd);

LRESULT CALLBACK HelpMessageFilterHookFunction(int nCode, WPARAM wParam, LPARAM lParam);
