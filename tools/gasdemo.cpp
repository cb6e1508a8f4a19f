// Runs the gas on an imaginary screen and prints, once per simulated second,
// the clock, how many balls changed course and the total kinetic energy.
//
//   gasdemo [balls [speed [seconds [width height]]]]

#include <cstdio>
#include <cstdlib>

#include "core/molvane.h"

namespace {
// The size handed to the gas by gasgraph_getscrdim. main replaces it only when both width and
// height are given, and does so before it sets up the gas.
int16_t screen_w = 640, screen_h = 480;
}

void gasgraph_getscrdim(int16_t* w, int16_t* h)
{
    *w = screen_w;
    *h = screen_h;
}
// The gas draws through these two calls; left empty, they make a run show nothing but its text.
void gasgraph_cirkel(int16_t, int16_t) {}
void gasgraph_sletcirkel(int16_t, int16_t) {}

int main(int argc, char** argv)
{
    const int balls = argc > 1 ? std::atoi(argv[1]) : 50;
    const int speed = argc > 2 ? std::atoi(argv[2]) : 201;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    if (argc > 5) {
        screen_w = static_cast<int16_t>(std::atoi(argv[4]));
        screen_h = static_cast<int16_t>(std::atoi(argv[5]));
    }
    // Checked while still int, because the cast to uint16_t below would wrap: 65536 balls would
    // become 0.
    if (balls < 0 || balls > 65535 || speed < 0 || speed > 65535 || seconds < 0) {
        std::fprintf(stderr, "usage: gasdemo [balls [speed [seconds [width height]]]]\n");
        return 2;
    }

    gas_initialiser(static_cast<uint16_t>(balls), speed);
    std::printf("%d balls at speed %d on %dx%d, ticks of 10 ms\n", maxmol, speed, screen_w, screen_h);
    std::printf("%8s %12s %22s\n", "clock", "new courses", "kinetic energy");
    for (int s = 1; s <= seconds; s++) {
        long course_changes = 0;
        // 100 ticks of 10 ms make the one simulated second of a printed line.
        for (int tick = 0; tick < 100; tick++) {
            extended stamps[100];
            for (int i = 0; i < maxmol; i++) stamps[i] = a[i].t0;
            gas_iterer();
            // A ball counts once per tick if its t0 differs afterwards, however often it changed
            // within that tick.
            for (int i = 0; i < maxmol; i++) course_changes += a[i].t0 != stamps[i];
        }
        extended e = 0;
        // Sums squared speeds with no mass or factor of one half: a ball with velocity (3, 4) adds
        // 25.
        for (int i = 0; i < maxmol; i++) e += a[i].vx * a[i].vx + a[i].vy * a[i].vy;
        std::printf("%8.1f %12ld %22.15Lf\n", static_cast<double>(t), course_changes, static_cast<long double>(e));
    }
    return 0;
}
