// Making and taking back moves on the game's board stack.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/game.h"

// Returned by make_move when the stacks are full: nothing was made.
constexpr uint8_t MOVE_REFUSED = 0xFF;

uint8_t make_move(game_t* game, move_t move);
void unmake_move(game_t* game);

// True while one more move fits on the game's stacks.
inline bool game_has_room(const game_t* game) { return game->ply_count + 1 < game->capacity; }
