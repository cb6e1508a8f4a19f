// The ball renderer: paints the gas into the saver window.
#pragma once

#include "platform/win16.h"

void gasgraph_initialize(HWND hWnd, WORD wNrBalls, WORD wBallSpeed);
void gasgraph_iterate(HWND hWnd);
void gasgraph_finish();
void gasgraph_drawready();
void gasgraph_drawfinish();

// The renderer's state, readable by tests.
extern HWND myhWnd;
extern HBITMAP hbmImage;
extern BITMAP bm;
extern HDC hDC;
extern HDC hMemDC;
extern HBITMAP hbmOld;
extern RECT rcWnd;
extern RECT rcFill;
extern char szDIBName[8];
// Every global above as a fresh load of the module has it.
void ResetGasGraphGlobals();
