// Leaf counts of the legal move tree, for checking the generator.
#pragma once

#include <cstdint>

#include "search/game.h"

// True when the side that just moved left its own king attacked.
bool mover_in_check(const game_t* game);

uint64_t perft(game_t* game, int depth);
