// The saver's own module: its settings and texts, and the saver window.
#pragma once

#include "platform/win16.h"

// Settings, read from the saver's section of control.ini.
extern WORD wTimerInteval;
extern WORD wNrBalls;
extern WORD wBallSpeed;
extern BOOL bPassword;

// Texts from the string table.
extern char szIsPassword[22];
extern char szIniFile[13];
extern char szScreenSaver[22];
extern char szPassword[16];
extern char szDifferentPW[255];
extern char szChangePW[30];
extern char szBadOldPW[255];
extern char szHelpFile[13];
extern char szNoHelpMemory[255];
extern char szName[40];

extern char szTimerIntevalName[13];
extern char szNrBallsName[14];
extern char szBallSpeedName[10];

// The animation timer.
#define ID_TIMER 200
extern WORD wTimer;
// Every global of the saver module as a fresh load of it has it.
void ResetGasMainGlobals();

void GetIniEntries(void);
void GetIniSettings(void);
BOOL WriteProfileInt(LPCSTR szSection, LPCSTR szKey, int16_t i);
// The one box that tells why a write of the profile file failed: lpszWhat,
// then the reason the file gave.
void ShowWriteFailure(HWND hDlg, LPCSTR lpszWhat, LPCSTR lpszCaption);

LRESULT CALLBACK ScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The configure dialog.
BOOL CALLBACK ScreenSaverConfigureDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL RegisterDialogClasses(HINSTANCE hInst);
