// Quiescence search, static exchange evaluation and the stable index sort
// that every search-time move sort uses.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/game.h"

constexpr int QSEARCH_DEPTH_FLOOR = -160;
constexpr int QSEARCH_DELTA_MARGIN = 500;

// Fail-soft score for the side to move; depth in eighths, 0 at the horizon,
// never positive. A node at ply MAX_PLY - 1 stands pat, so no node touches
// a per-ply entry past the arrays. A node in check with no legal evasion
// scores -MATE_SCORE (it is mated: every evasion was generated).
int quiescence_search(game_t* game, int depth, int alpha, int beta);

// Material balance, for the mover, of the exchange the move starts on its
// to-square (least valuable attacker first, either side free to stop).
int static_exchange_eval(const board_t* board, move_t move);

// Sorts order[0..n) by descending keys[order[i]]; equal keys keep their
// order. Allocates nothing (insertion sort, or a merge sort on the stack).
void sort_move_indices(int* order, int n, const int* keys);
// The same over 64-bit keys (the root's node counts).
void sort_move_indices64(int* order, int n, const int64_t* keys);
