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

#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))

// ---- KERNEL: the profile file ---------------------------------------------
// The profile calls live with the program's file access (saver/profile.cpp);
// the platform only says where its Windows directory is.
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename);
int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer, LPCSTR lpszFilename);
BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFilename);
