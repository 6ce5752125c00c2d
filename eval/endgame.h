// Endgame tables, shared with the tests.
#pragma once

#include <cstdint>

// 5 x |file + rank - 7|: the knight-and-bishop mate drives to a1 and h8.
extern const int8_t kbnk_corner_table[64];
// [0] the light squares, [1] the dark squares.
extern const uint64_t square_colour_mask[2];
// By pawn colour: the queening rank and the rank before it.
extern const uint64_t corner_zone_ranks[2];
// By pawn colour: the squares of the colour opposite to the queening square
// of an a-pawn (or of an h-pawn).
extern const uint64_t wrong_bishop_mask_a[2];
extern const uint64_t wrong_bishop_mask_h[2];

constexpr int FIFTY_FADE_START = 80;

// Chebyshev distance: the number of king steps between two squares.
inline int king_distance(int a, int b) {
    const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    const int f = df < 0 ? -df : df, r = dr < 0 ? -dr : dr;
    return f > r ? f : r;
}
