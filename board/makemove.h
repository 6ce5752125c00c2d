// Making and taking back moves on the game's board stack.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/game.h"

// Returned by make_move when the stacks are full: nothing was made.
constexpr uint8_t MOVE_REFUSED = 0xFF;

uint8_t make_move(game_t* game, move_t move);
void unmake_move(game_t* game);

// Whether the current board agrees with itself and with the game: the piece
// sets do not overlap, the key equals the key composed from scratch, material
// matches the pieces, the pawn key differs from the pawns' own keys by the
// constant fixed when the game's first board was set up, the en-passant square
// suits the side to move and in_check tells the truth. A walk over the whole
// board: for assertions in the debug build, which make_move makes after every move.
bool board_is_consistent(const game_t* game);

// True while one more move fits on the game's stacks.
inline bool game_has_room(const game_t* game) { return game->ply_count + 1 < game->capacity; }
