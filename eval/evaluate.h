// The static evaluation, and the tables and constants of its pipeline.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/pawns.h"
#include "search/game.h"

// The score of game->cur for the side to move, side being that side's byte
// (0 white, 0x80 black); alpha and beta only steer the two lazy exits.
int evaluate(game_t* game, int side, int alpha, int beta);
// s: colour index (0 white, 1 black) of the side to move; c: colour index of
// the pawns tested. Adds or subtracts the bonus and returns 1 when the
// defending king cannot catch c's advanced connected passers.
int score_passed_pawn_race(const board_t* board, const pawn_entry_t* entry, int s, int c, int* score);
// Material and imbalance for the side to move; side is its byte (0 or 0x80).
int material_imbalance(game_t* game, int side);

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
