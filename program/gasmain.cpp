// The saver module: settings, texts and the saver window procedure.

#include "program/gasmain.h"

#include "core/molvane.h"
#include "program/resource.h"
#include "program/gasgraph.h"
#include "program/molvane_program.h"
#include "platform/kernel/profile.h"
#include "program/password.h"
#include "program/skeleton.h"

#include <cstdio>

WORD wTimerInteval;
WORD wNrBalls;
WORD wBallSpeed;
BOOL bPassword;

char szIsPassword[22];
char szIniFile[13];
char szScreenSaver[22];
char szPassword[16];
char szDifferentPW[255];
char szChangePW[30];
char szBadOldPW[255];
char szHelpFile[13];
char szNoHelpMemory[255];
char szName[40] = "Molvane";

char szTimerIntevalName[13] = "TimerInteval";
char szNrBallsName[14] = "NumberOfBalls";
char szBallSpeedName[10] = "BallSpeed";

WORD wTimer;

namespace {
// The configure dialog's OK and Set Password buttons while it is open.
HWND hIDOK;
HWND hSetPassword;
}  // namespace

void ResetGasMainGlobals()
{
    wTimerInteval = 0;
    wNrBalls = 0;
    wBallSpeed = 0;
    bPassword = FALSE;
    // The texts are loaded at every start; the key names above never change.
    char* const texts[] = {szIsPassword, szIniFile,  szScreenSaver, szPassword,    szDifferentPW,
                           szChangePW,   szBadOldPW, szHelpFile,    szNoHelpMemory};
    for (char* text : texts) text[0] = 0;
    wTimer = 0;
    hIDOK = 0;
    hSetPassword = 0;
}

// ---- Settings -------------------------------------------------------------------

void GetIniEntries(void)
{
    LoadString(hMainInstance, idsIsPassword, szIsPassword, sizeof szIsPassword);
    LoadString(hMainInstance, idsIniFile, szIniFile, sizeof szIniFile);
    LoadString(hMainInstance, idsScreenSaver, szScreenSaver, sizeof szScreenSaver);
    LoadString(hMainInstance, idsPassword, szPassword, sizeof szPassword);
    LoadString(hMainInstance, idsDifferentPW, szDifferentPW, sizeof szDifferentPW);
    LoadString(hMainInstance, idsChangePW, szChangePW, sizeof szChangePW);
    LoadString(hMainInstance, idsBadOldPW, szBadOldPW, sizeof szBadOldPW);
    LoadString(hMainInstance, idsHelpFile, szHelpFile, sizeof szHelpFile);
    LoadString(hMainInstance, idsNoHelpMemory, szNoHelpMemory, sizeof szNoHelpMemory);
}

void GetIniSettings(void)
{
    wTimerInteval = GetPrivateProfileInt(szAppName, szTimerIntevalName, kDefaultInterval, szIniFile);
    wNrBalls = GetPrivateProfileInt(szAppName, szNrBallsName, kDefaultBalls, szIniFile);
    wBallSpeed = GetPrivateProfileInt(szAppName, szBallSpeedName, kDefaultSpeed, szIniFile);
    bPassword = (BOOL)GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile);
    if (wNrBalls > kMaxBalls) wNrBalls = kMaxBalls;
}

// A failed write is not success: the result goes back to the dialog, which
// stays open and says why.
BOOL WriteProfileInt(LPCSTR szSection, LPCSTR szKey, int16_t i)
{
    char achBuf[40];

    wsprintf(achBuf, "%u", (WORD)i);
    return WritePrivateProfileString(szSection, szKey, achBuf, szIniFile);
}

void ShowWriteFailure(HWND hDlg, LPCSTR lpszWhat, LPCSTR lpszCaption)
{
    char achText[1024];

    wsprintf(achText, "%s\n\n%s", lpszWhat, ProfileWriteFailure());
    MessageBox(hDlg, achText, lpszCaption, MB_OK | MB_ICONHAND);
}

// ---- The saver window ---------------------------------------------------------------

LRESULT CALLBACK ScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    RECT rc;

    switch (msg) {
    case WM_CREATE:
        GetIniEntries();
        GetIniSettings();
        gasgraph_initialize(hWnd, wNrBalls, wBallSpeed);
        wTimer = SetTimer(hWnd, ID_TIMER, wTimerInteval, NULL);
        break;

    case WM_TIMER: gasgraph_iterate(hWnd); break;

    case WM_DESTROY:
        gasgraph_finish();
        if (wTimer) KillTimer(hWnd, ID_TIMER);
        break;

    case WM_ERASEBKGND:
        GetClientRect(hWnd, &rc);
        FillRect((HDC)wParam, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
        return 0L;
    }
    return DefScreenSaverProc(hWnd, msg, wParam, lParam);
}

// ---- The configure dialog -----------------------------------------------------------

namespace {

// The change-password dialog over the settings; TRUE when it stored a
// password (an empty one included). The focus then goes to OK.
BOOL ChangePasswordDialog(HWND hDlg)
{
    FARPROC lpfn;
    BOOL fStored;

    lpfn = MakeProcInstance((FARPROC)DlgChangePassword, hMainInstance);
    if (!lpfn) return FALSE;
    fStored = DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_CHANGEPASSWORD), hDlg, (DLGPROC)lpfn) == TRUE;
    FreeProcInstance(lpfn);
    SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)hIDOK, 1L);
    return fStored;
}

// Protection off in the dialog: flag, box and button agree.
void ProtectionOff(HWND hDlg)
{
    bPassword = FALSE;
    CheckDlgButton(hDlg, ID_PASSWORDPROTECTED, FALSE);
    EnableWindow(hSetPassword, FALSE);
}

// The four settings, in their order. The writes stop at the first that
// fails, so the whole OK gives one line on standard error and one box, and
// protection, written last, is never switched on unless everything before it
// was stored. Nor is it while a new password could not be stored: the saver
// would then ask for an old password, or for none. Nor without a password:
// its prompt would take an empty answer, so OK asks for one first, and
// without one protection stays off and the dialog open to say so.
BOOL SaveSettings(HWND hDlg)
{
    if (bPassword && bPasswordUnsaved) {
        std::fprintf(stderr, "molvane: settings not saved: the new password could not be stored\n");
        MessageBox(hDlg,
                   "The new password could not be saved, so password protection cannot be turned on.\n\n"
                   "Set the password again, or clear Password Protected.",
                   szName, MB_OK | MB_ICONHAND);
        return FALSE;
    }
    if (bPassword && !IsPasswordSet() && !(ChangePasswordDialog(hDlg) && IsPasswordSet())) {
        ProtectionOff(hDlg);
        MessageBox(hDlg,
                   "Password protection needs a password, so it has not been turned on.\n\n"
                   "Select Password Protected, set a password, and then try again.",
                   szName, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (WriteProfileInt(szAppName, szTimerIntevalName, (int16_t)wTimerInteval) &&
        WriteProfileInt(szAppName, szNrBallsName, (int16_t)wNrBalls) &&
        WriteProfileInt(szAppName, szBallSpeedName, (int16_t)wBallSpeed) &&
        WriteProfileInt(szAppName, szIsPassword, bPassword))
        return TRUE;
    ShowWriteFailure(hDlg, "The settings could not be saved.", szName);
    return FALSE;
}
}  // namespace

BOOL CALLBACK ScreenSaverConfigureDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;

    if (msg == WM_INITDIALOG) {
        GetIniEntries();
        GetIniSettings();
        bPasswordUnsaved = FALSE;
        SetDlgItemInt(hDlg, ID_SETUPTIMER, wTimerInteval, FALSE);
        SetDlgItemInt(hDlg, ID_NRBALLS, wNrBalls, FALSE);
        SetDlgItemInt(hDlg, ID_BALLSPEED, wBallSpeed, FALSE);
        SendDlgItemMessage(hDlg, ID_PASSWORDPROTECTED, BM_SETCHECK, bPassword, 0L);
        hSetPassword = GetDlgItem(hDlg, ID_SETPASSWORD);
        EnableWindow(hSetPassword, bPassword);
        hIDOK = GetDlgItem(hDlg, IDOK);
        return TRUE;
    }

    if (msg == WM_COMMAND) {
        switch (wParam) {
        case IDOK:
            wTimerInteval = GetDlgItemInt(hDlg, ID_SETUPTIMER, NULL, FALSE);
            wNrBalls = GetDlgItemInt(hDlg, ID_NRBALLS, NULL, FALSE);
            wBallSpeed = GetDlgItemInt(hDlg, ID_BALLSPEED, NULL, FALSE);
            bPassword = (BOOL)IsDlgButtonChecked(hDlg, ID_PASSWORDPROTECTED);
            if (wNrBalls > kMaxBalls) wNrBalls = kMaxBalls;
            if (!SaveSettings(hDlg)) return TRUE;
            EndDialog(hDlg, TRUE);
            return TRUE;

        case IDCANCEL: EndDialog(hDlg, FALSE); return TRUE;

        case ID_NRBALLS:
            if (GetDlgItemInt(hDlg, ID_NRBALLS, NULL, FALSE) > kMaxBalls)
                SetDlgItemInt(hDlg, ID_NRBALLS, kMaxBalls, FALSE);
            break;

        case ID_PASSWORDPROTECTED:
            // The box is automatic and has flipped already; flip the flag and
            // set the box to it, so the two always agree. Any value but 0 is
            // on, so the flip is logical: an exclusive-or with 1 would take a
            // stored 2 to 3 and keep the box ticked.
            bPassword = !bPassword;
            CheckDlgButton(hDlg, ID_PASSWORDPROTECTED, bPassword);
            EnableWindow(hSetPassword, bPassword);
            break;

        case ID_SETPASSWORD:
            // A cleared password took protection off in the file with it.
            if (ChangePasswordDialog(hDlg) && !IsPasswordSet()) ProtectionOff(hDlg);
            break;
        }
        return FALSE;
    }

    if (msg == MyHelpMessage) {
        MessageBox(hDlg, "Insert your call to WinHelp() here.", szName, MB_OK);
        return FALSE;
    }
    return FALSE;
}

BOOL RegisterDialogClasses(HINSTANCE hInst)
{
    (void)hInst;
    return TRUE;
}
