// The program's pictures, as the bytes its resources hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// "BALLDIB": the ball, an 11 by 11 device-independent bitmap in 16 colours,
// header, palette and bottom-up pixel rows.
extern const std::array<uint8_t, 192> balldib;

// Icon 100: one 32 by 32 image in 16 colours, in the layout of an icon
// resource (header of doubled height, palette, colour rows, mask rows).
extern const std::array<uint8_t, 744> icon100;
