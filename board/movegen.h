// Pseudo-legal move generation and check evasions.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int PROMO_ALL = 0x1E;
constexpr int PROMO_QUEEN = 0x10;

// By colour index: the rank on which a king can be checked by a pawn that
// may be taken en passant.
extern const int32_t ep_check_rank[2];

// side is the side to move as a byte (COLOUR_WHITE 0 or COLOUR_BLACK 0x80),
// as in game_t.side; every generator appends to or sets the list.
void generate_moves_masked(move_list_t* list, const board_t* board, uint64_t from_mask, uint64_t to_mask,
                           int side, int promo_set);
void generate_moves(move_list_t* list, const board_t* board, int side);
void generate_captures(move_list_t* list, const board_t* board, int side);
void generate_quiet_moves(move_list_t* list, const board_t* board, int side);
void generate_quiet_checks(move_list_t* list, const board_t* board, int side);
int move_is_pseudo_legal(move_t move, const board_t* board);
int find_move_by_squares(const move_list_t* list, int from, int to);
void generate_evasions(move_list_t* list, const board_t* board, int side);
