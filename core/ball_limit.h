// How many balls the gas holds at most: the size of its ball table. The
// program clamps its setting to it, and so does every front end.
#pragma once

constexpr int kMaxBalls = 100;
