// King square tables and the king-zone danger count, shared with the tests.
#pragma once

#include <cstdint>

#include "eval/eval_common.h"

// Weight of the set of enemy kinds reaching the zone: 1 pawns, 2 knights or
// bishops, 4 rooks, 8 queens, 16 the enemy king.
extern const int32_t king_attack_pattern_weight[32];
// Danger by the count n of king_danger_count.
extern const int32_t king_danger_table[40];

// The key of a king table pair: one pair per pawn structure and phase.
uint64_t king_table_key(const board_t* board, int phase_units);

// The danger count n of the king of colour index c on king_square, with the
// enemy king on enemy_king_square.
int king_danger_count(const board_t* board, const attack_maps_t* maps, int c, int king_square,
                      int enemy_king_square);
