// Numbers of the program's resources and of the controls in its dialogs.
#pragma once

// Strings.
#define idsIsPassword 1000
#define idsIniFile 1001
#define idsScreenSaver 1002
#define idsPassword 1003
#define idsDifferentPW 1004
#define idsChangePW 1005
#define idsBadOldPW 1006
#define idsAppName 1007
#define idsNoHelpMemory 1008
#define idsHelpFile 1009

// Icon.
#define ID_APP 100

// Dialogs.
#define DLG_CHANGEPASSWORD 2000
#define DLG_GETPASSWORD 2001
#define DLG_INVALIDPASSWORD 2002
#define DLG_SCRNSAVECONFIGURE 2003

// Controls of the configure dialog.
#define ID_NRBALLS 102
#define ID_BALLSPEED 103
#define ID_PASSWORDPROTECTED 108
#define ID_SETPASSWORD 109
#define ID_SETUPTIMER 200

// Controls of the password prompt and the invalid-password box.
#define ID_PROMPTPASSWORD 107
#define ID_PROMPTICON 108

// Controls of the change-password dialog.
#define ID_OLDLABEL 100
#define ID_NEWLABEL 101
#define ID_RETYPELABEL 102
#define ID_OLDPASSWORD 104
#define ID_NEWPASSWORD 105
#define ID_RETYPEPASSWORD 106
#define ID_PWHELP 109
