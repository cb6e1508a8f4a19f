// Password protection: the scrambled password, the prompt and the
// change-password dialog.
#pragma once

#include "platform/win16.h"

// Turns a typed password into the form stored in control.ini: upper case,
// then scrambled in place. Length is kept; no NUL, blank, "=", "[" or "]"
// is ever produced.
void ConvertString(LPSTR lpszText);
void Encrypt(LPSTR lpszText);
BOOL TwiddleBits(BYTE* pc, int16_t m);

BOOL CALLBACK DlgGetPassword(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Set when the change-password dialog could not store a new password, cleared
// when it stores one; the configure dialog clears it when it opens.
extern BOOL bPasswordUnsaved;

// Whether control.ini holds a saver password (read afresh).
BOOL IsPasswordSet(void);

BOOL CALLBACK DlgChangePassword(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DlgInvalidPassword(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Every global of the prompt and the change-password dialog as a fresh load
// of the module has it.
void ResetPasswordGlobals();
