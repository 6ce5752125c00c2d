// The interior node of the search: a fail-soft principal-variation search
// over depths in eighths of a ply, and the exact repetition test.
#pragma once

#include "search/game.h"

// Score of the current position for the side to move. Called by the driver
// with horizon = depth after making a root move; leaves the stacks, side,
// ply_count and repetition counts as found. A node with no room left on the
// stacks is a leaf (its static evaluation).
int alpha_beta(game_t* game, int horizon, int depth, int alpha, int beta);

// Earlier boards of the stack, back to the last capture or pawn move, that
// hold the current position: the same 64-bit key and the same castling
// rights (the key leaves the rights out).
int count_repetitions(const game_t* game);

// The castling rights of a board as four bits (castle_masks order).
int castling_rights(const board_t* board);
