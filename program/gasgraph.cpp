// The ball renderer. It holds the ball bitmap for the life of the saver
// window, and a window context with a memory context only while the gas runs
// its start-up or one tick: each bracket is opened and closed within one
// message.

#include "program/gasgraph.h"

#include "core/molvane.h"
#include "program/skeleton.h"

HWND myhWnd;
HBITMAP hbmImage;
BITMAP bm;
HDC hDC;
HDC hMemDC;
HBITMAP hbmOld;
RECT rcWnd;
RECT rcFill;
char szDIBName[8] = "BALLDIB";  // never written

void ResetGasGraphGlobals()
{
    myhWnd = 0;
    hbmImage = 0;
    bm = BITMAP{};
    hDC = 0;
    hMemDC = 0;
    hbmOld = 0;
    rcWnd = RECT{};
    rcFill = RECT{};
}

void gasgraph_drawready()
{
    hDC = GetDC(myhWnd);
    hMemDC = CreateCompatibleDC(hDC);
    hbmOld = (HBITMAP)SelectObject(hMemDC, hbmImage);
}

void gasgraph_drawfinish()
{
    // The ball bitmap stays selected: deleting the memory context leaves it
    // alive for the next bracket.
    DeleteDC(hMemDC);
    ReleaseDC(myhWnd, hDC);
}

void gasgraph_initialize(HWND hWnd, WORD wNrBalls, WORD wBallSpeed)
{
    myhWnd = hWnd;
    hbmImage = LoadBitmap(hMainInstance, szDIBName);
    GetObject(hbmImage, 14, &bm);
    gasgraph_drawready();
    gas_initialiser(wNrBalls, (double)wBallSpeed);
    gasgraph_drawfinish();
}

void gasgraph_iterate(HWND hWnd)
{
    myhWnd = hWnd;
    gasgraph_drawready();
    gas_iterer();
    gasgraph_drawfinish();
}

void gasgraph_finish()
{
    gas_afslut();
    if (hbmImage) DeleteObject(hbmImage);
}

void gasgraph_getscrdim(int16_t* maxx, int16_t* maxy)
{
    GetClientRect(myhWnd, &rcWnd);
    *maxx = rcWnd.right - rcWnd.left;
    *maxy = rcWnd.bottom - rcWnd.top;
}

void gasgraph_sletcirkel(int16_t x, int16_t y)
{
    rcFill.left = x;
    rcFill.top = y;
    rcFill.right = x + bm.bmWidth;
    rcFill.bottom = y + bm.bmHeight;
    FillRect(hDC, &rcFill, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void gasgraph_cirkel(int16_t x, int16_t y)
{
    if (!hbmOld) return;
    BitBlt(hDC, x, y, bm.bmWidth, bm.bmHeight, hMemDC, 0, 0, SRCCOPY);
}
