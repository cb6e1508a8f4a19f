// The gas of hard discs: ball table, cell grid, start-up, the tick, walls,
// pair collisions and the sweep that finds them.
//
// Every expression below is written in the order in which it is to be
// evaluated, in extended unless it says otherwise; the file is compiled
// without contraction, so a second careful rendering of the same steps
// reproduces these trajectories bit for bit.

#include "core/molvane.h"
#include "core/truncate.h"

#include <algorithm>
#include <cmath>

molekyle a[kMaxBalls];
uint16_t maxmol;
molekyle* grid[kGridCells][kGridCells];
extended t;
int16_t maxx, maxy;
double temperatur;
int32_t idum;

namespace {

// Truncation toward zero into a 16-bit pixel coordinate. Out-of-range values
// saturate instead of being undefined, so a ball far off a huge screen still
// has a drawable (if invisible) pixel.
int16_t heltal(extended v)
{
    if (!(v > -32768.0L)) return v != v ? 0 : -32768;
    if (v >= 32767.0L) return 32767;
    return static_cast<int16_t>(truncate_toward_zero(v));
}

// Grid index of a drawn coordinate on a span of `laengde` pixels. A ball drawn
// outside the span (a collision can leave it beyond a bound) is filed in the
// nearest border cell; a span of no pixels files everything in cell 0.
int celle(int16_t gammel, extended laengde)
{
    if (!(laengde > 0)) return 0;
    const extended q = static_cast<extended>(kGridCells * static_cast<int32_t>(gammel)) / laengde;
    if (!(q > 0)) return 0;
    if (q >= kGridCells - 1) return kGridCells - 1;
    return truncate_toward_zero(q);
}

extended xpos(const molekyle* m, extended tau) { return m->x0 + m->vx * (tau - m->t0); }
extended ypos(const molekyle* m, extended tau) { return m->y0 + m->vy * (tau - m->t0); }

}  // namespace

// ---- Cell grid --------------------------------------------------------------

void sletgrid()
{
    for (auto& column : grid)
        for (auto& head : column) head = nullptr;
}

void tilfgrid(molekyle* a)
{
    const int c = celle(a->gammelx, maxx + cirkelradius);
    const int r = celle(a->gammely, maxy + cirkelradius);
    a->next = grid[c][r];
    grid[c][r] = a;
}

// ---- Start-up and the time step --------------------------------------------

void gas_initialiser(uint16_t mol, double temp)
{
    maxmol = mol <= kMaxBalls ? mol : kMaxBalls;
    temperatur = temp;
    gasgraph_getscrdim(&maxx, &maxy);
    maxx = heltal(maxx - cirkelradius);
    maxy = heltal(maxy - cirkelradius);
    myrandomize();
    sletgrid();
    // Every ball is stamped 0 below, so a restart in the same process starts
    // the clock again with them.
    t = 0;

    const int32_t m = static_cast<int32_t>(std::sqrt(static_cast<double>(maxmol)));
    for (int32_t n = 0; n < maxmol; n++) {
        molekyle* b = &a[n];
        b->x0 = ((n % m) + 1) * static_cast<int32_t>(maxx) / (m + 1);
        b->y0 = ((n / m) + 1) * static_cast<int32_t>(maxy) / (m + 2);
        b->vx = 0;
        b->vy = 0;
        b->t0 = 0;
        setcirkel(b);
        tilfgrid(b);
    }

    for (int i = 0; i < 4; i++) {
        uint16_t k = random(maxmol);
        // The generator can return its bound itself (about 3 draws in 10^8);
        // that ball would not be in use.
        if (k == maxmol && maxmol > 0) k = maxmol - 1;
        const double v = std::sqrt(static_cast<double>(static_cast<extended>(maxmol) * temperatur));
        a[k].vy = v;
        a[k].vx = v;
    }
}

void gas_iterer()
{
    slag();
    kant();
    sletgrid();
    t = t + tidsskridt;
    for (uint16_t n = 0; n < maxmol; n++) {
        testkant(&a[n]);
        flytcirkel(&a[n]);
        tilfgrid(&a[n]);
    }
}

void gas_afslut() {}

void setcirkel(molekyle* a)
{
    a->gammelx = heltal(xpos(a, t));
    a->gammely = heltal(ypos(a, t));
    gasgraph_cirkel(heltal(a->gammelx - cirkelradius), heltal(a->gammely - cirkelradius));
}

void flytcirkel(molekyle* a)
{
    gasgraph_sletcirkel(heltal(a->gammelx - cirkelradius), heltal(a->gammely - cirkelradius));
    setcirkel(a);
}

// ---- Walls -------------------------------------------------------------------

void testkant(molekyle* a)
{
    const extended R = cirkelradius;
    extended y, x, nt;

    // A client area of 2 * radius or less has no room for a ball along that
    // axis: there the balls stop moving along it and their centres are kept
    // between the two bounds.
    if (maxy <= R) {
        a->vy = 0;
        a->y0 = std::min(std::max(a->y0, std::min(R, static_cast<extended>(maxy))),
                         std::max(R, static_cast<extended>(maxy)));
    }
    if (maxx <= R) {
        a->vx = 0;
        a->x0 = std::min(std::max(a->x0, std::min(R, static_cast<extended>(maxx))),
                         std::max(R, static_cast<extended>(maxx)));
    }

    // Each axis is folded back for as long as it takes: a ball that travels
    // further than its region within one tick would otherwise be reflected
    // once per tick and drift away.
    for (;;) {
        y = a->y0 + a->vy * (t - a->t0);
        if (y > maxy && a->vy > 0) {
            nt = (maxy - a->y0) / a->vy;
            a->t0 = a->t0 + nt;
            a->x0 = a->x0 + a->vx * nt;
            a->y0 = maxy;
            a->vy = -a->vy;
        } else if (y < R && a->vy < 0) {
            nt = (R - a->y0) / a->vy;
            a->t0 = a->t0 + nt;
            a->x0 = a->x0 + a->vx * nt;
            a->y0 = R;
            a->vy = -a->vy;
        } else {
            break;
        }
    }

    for (;;) {
        x = a->x0 + a->vx * (t - a->t0);
        if (x > maxx && a->vx > 0) {
            nt = (maxx - a->x0) / a->vx;
            a->t0 = a->t0 + nt;
            a->y0 = a->y0 + a->vy * nt;
            a->x0 = maxx;
            a->vx = -a->vx;
        } else if (x < R && a->vx < 0) {
            nt = (R - a->x0) / a->vx;
            a->t0 = a->t0 + nt;
            a->y0 = a->y0 + a->vy * nt;
            a->x0 = R;
            a->vx = -a->vx;
        } else {
            break;
        }
    }
}

void kantfelt(molekyle* list)
{
    while (list != nullptr) {
        testkant(list);
        list = list->next;
    }
}

void kant()
{
    constexpr int last = kGridCells - 1;
    for (int k = 0; k < last; k++) {
        kantfelt(grid[k][0]);
        kantfelt(grid[last][k]);
        kantfelt(grid[k + 1][last]);
        kantfelt(grid[0][k + 1]);
    }
}

// ---- Pairs -------------------------------------------------------------------

double brag(molekyle* a, molekyle* b)
{
    const extended R = cirkelradius;
    const extended T = t + tolerance;

    const extended tt = a->vx - b->vx;
    const extended yy = a->vy - b->vy;
    const extended ee = a->x0 - b->x0;
    const extended rr = a->y0 - b->y0;
    const extended qq = a->t0 * a->vx - b->t0 * b->vx;
    const extended ww = a->t0 * a->vy - b->t0 * b->vy;

    const extended c1 = tt * tt + yy * yy;
    const extended c2 =
        2 * (-a->t0 * (a->vx * a->vx + a->vy * a->vy) + (a->t0 + b->t0) * (a->vx * b->vx + a->vy * b->vy) -
             b->t0 * (b->vx * b->vx + b->vy * b->vy) + tt * ee + yy * rr);
    const extended c3 = -4 * R * R + qq * qq + ww * ww + ee * ee -
                        2 * (a->t0 * (a->vx * ee + a->vy * rr) - b->t0 * (b->vx * ee + b->vy * rr)) + rr * rr;
    const extended det = c2 * c2 - (4 * c1) * c3;

    if (det < 0) return ingenkollision;
    if (std::fabs(static_cast<double>(c1)) < tolerance) return ingenkollision;

    const extended s = c2 < 0 ? -1 : 1;
    const extended q = -0.5L * (c2 + s * std::sqrt(static_cast<double>(det)));
    const extended r1 = q / c1;
    if (det == 0) return r1 >= T ? static_cast<double>(r1) : ingenkollision;
    const extended r2 = c3 / q;

    if (r1 < T && r2 < T) return ingenkollision;
    if (r1 < r2 && r1 >= T) return static_cast<double>(r1);
    if (r2 >= T) return static_cast<double>(r2);
    return ingenkollision;
}

void spejl(molekyle* a, molekyle* b, double tid)
{
    a->x0 = a->x0 + a->vx * (tid - a->t0);
    a->y0 = a->y0 + a->vy * (tid - a->t0);
    b->x0 = b->x0 + b->vx * (tid - b->t0);
    b->y0 = b->y0 + b->vy * (tid - b->t0);
    a->t0 = tid;
    b->t0 = tid;

    const extended dx = a->x0 - b->x0;
    const extended dy = a->y0 - b->y0;
    const extended ll = dx * dx + dy * dy;
    const extended l1 = ((a->vx - b->vx) * dx / 2 + (a->vy - b->vy) * dy / 2) / ll;
    const extended l2 = ((b->vx - a->vx) * dx / 2 + (b->vy - a->vy) * dy / 2) / ll;

    a->vx = a->vx - (2 * dx) * l1;
    a->vy = a->vy - (2 * dy) * l1;
    b->vx = b->vx - (2 * dx) * l2;
    b->vy = b->vy - (2 * dy) * l2;
}

// ---- The sweep -----------------------------------------------------------------

void slag()
{
    constexpr int last = kGridCells - 1;
    for (int r = 0; r < last; r++) {
        slagheltfelt(grid[0][r], grid[1][r], grid[0][r + 1], grid[1][r + 1], nullptr);
        for (int c = 1; c < last; c++)
            slagheltfelt(grid[c][r], grid[c + 1][r], grid[c - 1][r + 1], grid[c][r + 1], grid[c + 1][r + 1]);
        slagheltfelt(grid[last][r], grid[last - 1][r + 1], grid[last][r + 1], nullptr, nullptr);
    }
    for (int c = 0; c < last; c++) slagheltfelt(grid[c][last], grid[c + 1][last], nullptr, nullptr, nullptr);
    slagheltfelt(grid[last][last], nullptr, nullptr, nullptr, nullptr);
}

void slagheltfelt(molekyle* a, molekyle* list1, molekyle* list2, molekyle* list3, molekyle* list4)
{
    for (molekyle* b = a; b != nullptr; b = b->next) slagfelt(b, b->next, list1, list2, list3, list4);
}

void slagfelt(molekyle* a, molekyle* list0, molekyle* list1, molekyle* list2, molekyle* list3, molekyle* list4)
{
    extended best = (t + tidsskridt) + tolerance;
    molekyle* blist = nullptr;

    molekyle* const lists[5] = {list0, list1, list2, list3, list4};
    for (molekyle* list : lists) {
        for (molekyle* b = list; b != nullptr; b = b->next) {
            const extended nt = brag(a, b);
            // "No collision" is not a time: once the clock has run for days it
            // would fall inside the window and every pair would collide.
            if (nt == ingenkollision) continue;
            if (nt < best) {
                best = nt;
                blist = b;
            }
        }
    }
    if (best < t + tidsskridt) spejl(a, blist, static_cast<double>(best));
}
