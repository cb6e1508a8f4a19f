// Password protection.

#include "program/password.h"

#include "program/resource.h"
#include "program/gasmain.h"
#include "program/skeleton.h"

// The scrambling constant comes from the build (program/CMakeLists.txt). Every
// program that reads or writes the saver password in control.ini must use the
// same value; a build that chooses another one shares passwords only with
// itself.
#ifndef MOLVANE_PASSWORD_KEY
#error "MOLVANE_PASSWORD_KEY is set by the build"
#endif
static const int16_t nPasswordKey = MOLVANE_PASSWORD_KEY;

// ---- Scrambling -------------------------------------------------------------------

namespace {

// The bytes a step may produce: printable, no blank, nothing that structures
// a profile file.
bool Acceptable(BYTE x)
{
    if (x <= 0x20) return false;
    if (x <= 0x7E) return x != '=' && x != '[' && x != ']';
    if (x <= 0x90) return false;
    if (x <= 0x92) return true;
    return x >= 0xA0;
}

}  // namespace

BOOL TwiddleBits(BYTE* pc, int16_t m)
{
    const BYTE x = (BYTE)(*pc ^ (m & 0xFF));
    if (!Acceptable(x)) return FALSE;
    *pc = x;
    return TRUE;
}

void Encrypt(LPSTR lpszText)
{
    BYTE* s = (BYTE*)lpszText;
    const int16_t n = (int16_t)lstrlen(lpszText);

    if (n == 0) return;

    for (int16_t i = 0; i < n; i++) {
        BYTE c = s[i];
        TwiddleBits(&c, n);
        if (i == 0) {
            TwiddleBits(&c, nPasswordKey);
        } else {
            TwiddleBits(&c, i);
            TwiddleBits(&c, s[i - 1]);
        }
        s[i] = c;
    }
    if (n < 2) return;
    for (int16_t i = n - 1; i >= 0; i--) {
        BYTE c = s[i];
        TwiddleBits(&c, n);
        if (i == n - 1) {
            TwiddleBits(&c, nPasswordKey);
        } else {
            TwiddleBits(&c, i);
            TwiddleBits(&c, s[i + 1]);
        }
        s[i] = c;
    }
}

void ConvertString(LPSTR lpszText)
{
    AnsiUpper(lpszText);
    Encrypt(lpszText);
}

// A typed password lives only in the fields and in buffers like these, which
// are wiped as soon as they have served.
static void ClearText(char* lpsz, size_t cb)
{
    volatile char* p = lpsz;
    while (cb--) *p++ = 0;
}

// ---- The prompt ---------------------------------------------------------------------

static int16_t nInvalidBox;
static FARPROC lpfnInvalidPassword;
static int16_t nAnswered;

static BOOL CheckPassword(HWND hDlg)
{
    char szTyped[21];
    char szStored[21];
    BOOL fRight;

    GetDlgItemText(hDlg, ID_PROMPTPASSWORD, szTyped, sizeof szTyped);
    GetPrivateProfileString(szScreenSaver, szPassword, "", szStored, sizeof szStored, szIniFile);
    ConvertString(szTyped);
    // Both texts come from ConvertString, so the right password gives the
    // same bytes; comparing without regard to case would also let in other
    // passwords whose scrambled bytes differ only in case ("08" for "DU").
    fRight = lstrcmp(szStored, szTyped) == 0;
    ClearText(szTyped, sizeof szTyped);
    ClearText(szStored, sizeof szStored);

    if (fRight) {
        EndDialog(hDlg, TRUE);
        return TRUE;
    }

    HINSTANCE hInst = (HINSTANCE)GetWindowWord(hDlg, GWW_HINSTANCE);
    nInvalidBox = 1;
    lpfnInvalidPassword = MakeProcInstance((FARPROC)DlgInvalidPassword, hInst);
    DialogBox(hInst, MAKEINTRESOURCE(DLG_INVALIDPASSWORD), hDlg, (DLGPROC)lpfnInvalidPassword);
    FreeProcInstance(lpfnInvalidPassword);
    nInvalidBox = 0;
    GetSystemMenu(hDlg, TRUE);
    EndDialog(hDlg, FALSE);
    return FALSE;
}

BOOL CALLBACK DlgGetPassword(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    RECT rc;
    (void)lParam;

    switch (msg) {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // The prompt keeps the activation unless the invalid-password box
        // needs it.
        return wParam == 0 && nInvalidBox == 0;

    case WM_INITDIALOG:
        SendDlgItemMessage(hDlg, ID_PROMPTICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_EXCLAMATION), 0L);
        SetWindowText(hDlg, szName);
        GetWindowRect(hDlg, &rc);
        MoveWindow(hDlg, (int16_t)(GetSystemMetrics(SM_CXSCREEN) / 2 + (rc.left - rc.right) / 2),
                   (int16_t)(GetSystemMetrics(SM_CYSCREEN) / 2 + (rc.top - rc.bottom) / 2), rc.right - rc.left,
                   rc.bottom - rc.top, FALSE);
        PostMessage(GetDlgItem(hDlg, ID_PROMPTPASSWORD), EM_LIMITTEXT, 20, 0L);
        ShowWindow(hDlg, SW_SHOWNORMAL);
        EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        return TRUE;

    case WM_COMMAND:
        if (wParam == IDOK) return CheckPassword(hDlg);
        if (wParam == IDCANCEL) {
            GetSystemMenu(hDlg, TRUE);
            EndDialog(hDlg, FALSE);
        }
        return FALSE;

    case WM_SYSCOMMAND:
        if (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW) return nInvalidBox == 0 ? (BOOL)hDlg : FALSE;
        if (wParam == SC_CLOSE || wParam == SC_TASKLIST || wParam == SC_HOTKEY) return TRUE;
        return FALSE;
    }
    return FALSE;
}

BOOL CALLBACK DlgInvalidPassword(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;

    switch (msg) {
    case WM_NCACTIVATE: return wParam == 0 && nAnswered == 0;

    case WM_INITDIALOG:
        nAnswered = 0;
        SendDlgItemMessage(hDlg, ID_PROMPTICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_HAND), 0L);
        ShowWindow(hDlg, SW_SHOWNORMAL);
        SetWindowText(hDlg, szName);
        return TRUE;

    case WM_COMMAND:
        nAnswered = 1;
        EndDialog(hDlg, TRUE);
        return TRUE;

    case WM_SYSCOMMAND:
        if (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW) return (BOOL)hDlg;
        if (wParam == SC_TASKLIST || wParam == SC_HOTKEY) return TRUE;
        return FALSE;
    }
    return FALSE;
}

// ---- The change-password dialog -------------------------------------------------------

BOOL bPasswordUnsaved;

static HWND hOldPW, hNewPW, hRetypePW, hOK, hOldLabel, hNewLabel, hRetypeLabel;
static char szStoredPW[21];
static int16_t nHelp;

void ResetPasswordGlobals()
{
    nInvalidBox = 0;
    lpfnInvalidPassword = nullptr;
    nAnswered = 0;
    bPasswordUnsaved = FALSE;
    hOldPW = hNewPW = hRetypePW = hOK = hOldLabel = hNewLabel = hRetypeLabel = 0;
    ClearText(szStoredPW, sizeof szStoredPW);
    nHelp = 0;
}

static void Help(HWND hDlg)
{
    nHelp = (int16_t)WinHelp(hDlg, szHelpFile, HELP_CONTEXT, 9000L);
    if (!nHelp) MessageBox(hDlg, szNoHelpMemory, szName, MB_OK);
}

BOOL IsPasswordSet(void)
{
    char szStored[21];
    BOOL fSet;

    GetPrivateProfileString(szScreenSaver, szPassword, "", szStored, sizeof szStored, szIniFile);
    fSet = szStored[0] != 0;
    ClearText(szStored, sizeof szStored);
    return fSet;
}

static BOOL ChangePassword(HWND hDlg)
{
    char szOld[21];
    char szNew[21];
    char szRetyped[21];
    BOOL fStored = FALSE;

    GetDlgItemText(hDlg, ID_OLDPASSWORD, szOld, sizeof szOld);
    ConvertString(szOld);
    GetDlgItemText(hDlg, ID_NEWPASSWORD, szNew, sizeof szNew);
    GetDlgItemText(hDlg, ID_RETYPEPASSWORD, szRetyped, sizeof szRetyped);

    // Byte for byte, as the prompt compares.
    if (szStoredPW[0] && lstrcmp(szOld, szStoredPW) != 0) {
        MessageBox(hDlg, szBadOldPW, szChangePW, MB_OK | MB_ICONHAND);
        SetDlgItemText(hDlg, ID_NEWPASSWORD, "");
        SetDlgItemText(hDlg, ID_RETYPEPASSWORD, "");
        SetDlgItemText(hDlg, ID_OLDPASSWORD, "");
        SetFocus(hOldPW);
    } else if (lstrcmpi(szNew, szRetyped) != 0) {
        MessageBox(hDlg, szDifferentPW, szChangePW, MB_OK | MB_ICONHAND);
        SetDlgItemText(hDlg, ID_NEWPASSWORD, "");
        SetDlgItemText(hDlg, ID_RETYPEPASSWORD, "");
        SetFocus(hNewPW);
    } else {
        ConvertString(szNew);
        // The dialog ends only once the password is stored. When the write
        // fails it stays open with the fields as typed, so that OK can be
        // tried again, and the configure dialog keeps protection from being
        // switched on for a password that is not there.
        // An empty one clears the password, and protection goes off with
        // it, first: the saver's prompt would take an empty answer, and the
        // file is never to hold protection on without a password.
        if ((szNew[0] || WriteProfileInt(szAppName, szIsPassword, 0)) &&
            WritePrivateProfileString(szScreenSaver, szPassword, szNew, szIniFile)) {
            bPasswordUnsaved = FALSE;
            EndDialog(hDlg, TRUE);
            ClearText(szStoredPW, sizeof szStoredPW);
            if (nHelp) WinHelp(hDlg, szHelpFile, HELP_QUIT, 0L);
            fStored = TRUE;
        } else {
            bPasswordUnsaved = TRUE;
            ShowWriteFailure(hDlg, "The new password could not be saved.", szChangePW);
        }
    }
    ClearText(szOld, sizeof szOld);
    ClearText(szNew, sizeof szNew);
    ClearText(szRetyped, sizeof szRetyped);
    return fStored;
}

BOOL CALLBACK DlgChangePassword(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    char szText[21];
    BOOL fText;
    (void)lParam;

    if (msg == WM_INITDIALOG) {
        hOldPW = GetDlgItem(hDlg, ID_OLDPASSWORD);
        hNewPW = GetDlgItem(hDlg, ID_NEWPASSWORD);
        hRetypePW = GetDlgItem(hDlg, ID_RETYPEPASSWORD);
        hOK = GetDlgItem(hDlg, IDOK);
        hOldLabel = GetDlgItem(hDlg, ID_OLDLABEL);
        hNewLabel = GetDlgItem(hDlg, ID_NEWLABEL);
        hRetypeLabel = GetDlgItem(hDlg, ID_RETYPELABEL);
        PostMessage(hOldPW, EM_LIMITTEXT, 20, 0L);
        PostMessage(hNewPW, EM_LIMITTEXT, 20, 0L);
        PostMessage(hRetypePW, EM_LIMITTEXT, 20, 0L);
        GetPrivateProfileString(szScreenSaver, szPassword, "", szStoredPW, sizeof szStoredPW, szIniFile);
        if (szStoredPW[0]) {
            EnableWindow(hNewPW, FALSE);
            EnableWindow(hNewLabel, FALSE);
            EnableWindow(hRetypePW, FALSE);
            EnableWindow(hRetypeLabel, FALSE);
            SetFocus(hOldPW);
        } else {
            EnableWindow(hOldPW, FALSE);
            EnableWindow(hOldLabel, FALSE);
            SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0L);
            EnableWindow(hOK, FALSE);
            SetFocus(hNewPW);
        }
        return FALSE;
    }

    if (msg == WM_COMMAND) {
        switch (wParam) {
        case IDOK: return ChangePassword(hDlg);

        case IDCANCEL:
            EndDialog(hDlg, FALSE);
            ClearText(szStoredPW, sizeof szStoredPW);
            if (nHelp) WinHelp(hDlg, szHelpFile, HELP_QUIT, 0L);
            return FALSE;

        case ID_OLDPASSWORD:
            GetDlgItemText(hDlg, ID_OLDPASSWORD, szText, sizeof szText);
            fText = szText[0] != 0;
            ClearText(szText, sizeof szText);
            EnableWindow(hNewPW, fText);
            EnableWindow(hNewLabel, fText);
            EnableWindow(hRetypePW, fText);
            EnableWindow(hRetypeLabel, fText);
            return FALSE;

        case ID_NEWPASSWORD:
            GetDlgItemText(hDlg, ID_NEWPASSWORD, szText, sizeof szText);
            fText = szText[0] != 0;
            ClearText(szText, sizeof szText);
            if (szStoredPW[0]) {
                EnableWindow(hOK, TRUE);
            } else {
                SendMessage(hDlg, DM_SETDEFID, fText ? IDOK : IDCANCEL, 0L);
                EnableWindow(hOK, fText);
            }
            return FALSE;

        case ID_PWHELP: Help(hDlg); return FALSE;
        }
        return FALSE;
    }

    if (msg == MyHelpMessage) Help(hDlg);
    return FALSE;
}
