// Leaf counts of the legal move tree, for checking the generator.
#pragma once

#include <cstdint>

#include "search/game.h"

// True when the side that just moved left its own king attacked.
bool mover_in_check(const game_t* game);

// Called for each legal root move, in generation order, with its leaf count.
using perft_move_fn_t = void (*)(void* context, move_t move, uint64_t nodes);

// The leaf count depth plies below the current position (1 at depth 0);
// with on_root_move, also each root move's share of it.
uint64_t perft_divide(game_t* game, int depth, perft_move_fn_t on_root_move, void* context);
uint64_t perft(game_t* game, int depth);
