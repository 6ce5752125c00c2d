// Tables and constants of the evaluation pipeline, shared with the tests.
#pragma once

#include <cstdint>

// [dR + 4][dM + 4]: rook units and minor pieces of the side to move less the
// opponent's, each clamped to -4..+4.
extern const int8_t imbalance_table[9][9];
// By a colour's pawn count.
extern const int32_t pawn_count_adjust[16];
// By min(rook units of both sides, 4).
extern const int32_t doubled_pawn_penalty[5];
// White: ranks 6-8; black: ranks 1-3.
extern const uint64_t far_ranks_mask[2];

constexpr int LAZY_MARGIN = 1500;
constexpr int LAZY_MARGIN_LATE = 500;
constexpr int BISHOP_PAIR_BONUS = 50;
constexpr int PAWN_RACE_BONUS = 500;
constexpr int UNSTOPPABLE_PASSERS_BONUS = 600;
constexpr uint64_t DEVELOPMENT_SQUARES = 0x7600000000000076ULL;
