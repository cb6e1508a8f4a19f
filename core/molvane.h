// The gas: up to 100 hard discs in the saver window, with walls and elastic
// collisions computed at their exact times.
//
// All state is module-level and visible, so that tests can set up and look at
// any situation. Reals are `extended`, the x87's 80-bit format (see
// core/extended.h); the places where a value narrows to a double are those
// marked in molvane.cpp.
// "int" of the original layout is int16_t here, "uint" uint16_t, "long"
// int32_t.
//
// The names are kept from the original, which were Danish:
//   molekyle        molecule: one ball
//   a, maxmol       the ball table and the number of balls in use
//   gammelx, -y     "old x": the centre pixel at which a ball was last drawn
//   heltal          integer: truncation toward zero to a pixel coordinate
//   celle           cell: the grid column or row of a drawn coordinate
//   sletgrid        "clear grid"; tilfgrid: "add to grid" (file a ball)
//   cirkelradius    circle radius; tidsskridt: time step
//   ingenkollision  "no collision": the time a pair that never meets gets
//   temperatur      temperature: the speed parameter of the start-up kicks
//   initialiser, iterer, afslut   start up, one tick, finish
//   setcirkel       draw a ball where it is; flytcirkel: move (erase, draw)
//   kant            edge: the walls (testkant: one ball, kantfelt: one cell)
//   brag            bang: the time at which two balls meet
//   spejl           mirror: the elastic response of a colliding pair
//   slag            blow: the sweep over neighbouring cells for collisions
//                   (slagfelt: one ball against lists, slagheltfelt: a cell)
//   felt            field: a cell of the grid
#pragma once

#include <cstdint>

#include "core/ball_limit.h"
#include "core/extended.h"
#include "core/ran0.h"

struct molekyle {
    extended t0;  // clock value at which the centre was at (x0, y0)
    extended x0;  // centre at t0, pixels from the left of the client area
    extended y0;  // centre at t0, pixels from the top (downward positive)
    extended vx;  // pixels per time unit
    extended vy;
    int16_t gammelx;  // centre pixel of the last draw
    int16_t gammely;
    molekyle* next;  // next ball of the same grid cell
};

// kMaxBalls (core/ball_limit.h) is the size of the ball table `a`.
constexpr int kGridCells = 25;  // columns, and rows, of `grid`

const double cirkelradius = 5.0;       // ball radius; also the smallest centre coordinate
const double tidsskridt = 0.1;         // clock advance per tick, and the collision window's length
const extended tolerance = 1e-10;      // a collision must lie at least this far ahead
const double ingenkollision = 999999;  // collision time reported when there is none

extern molekyle a[kMaxBalls];
extern uint16_t maxmol;
extern molekyle* grid[kGridCells][kGridCells];  // [column][row]
extern extended t;
extern int16_t maxx, maxy;  // largest allowed centre coordinates
extern double temperatur;
extern int32_t idum;

// Cell grid.
void sletgrid();
void tilfgrid(molekyle* a);

// Start-up and the time step.
void gas_initialiser(uint16_t mol, double temp);
void gas_iterer();
void gas_afslut();
void setcirkel(molekyle* a);
void flytcirkel(molekyle* a);

// Walls.
void testkant(molekyle* a);
void kantfelt(molekyle* list);
void kant();

// Pairs.
double brag(molekyle* a, molekyle* b);
void spejl(molekyle* a, molekyle* b, double tid);

// The sweep over neighbouring cells.
void slag();
void slagheltfelt(molekyle* a, molekyle* list1, molekyle* list2, molekyle* list3, molekyle* list4);
void slagfelt(molekyle* a, molekyle* list0, molekyle* list1, molekyle* list2, molekyle* list3, molekyle* list4);

// Drawing, provided by the renderer.
void gasgraph_getscrdim(int16_t* maxx, int16_t* maxy);
void gasgraph_cirkel(int16_t x, int16_t y);
void gasgraph_sletcirkel(int16_t x, int16_t y);
