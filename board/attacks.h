// Attack queries on a board.
//
// Colour arguments of the attack queries are colour bytes (COLOUR_WHITE 0,
// COLOUR_BLACK 0x80); they are only tested for zero, so any non-zero value
// means black. find_pinned_pieces alone takes a colour index (0 or 1).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/tables.h"

// 1 when a piece of the colour (byte) attacks the square.
inline int square_attacked(const board_t* board, int square, int colour) {
    const int c = colour ? 1 : 0;
    const uint64_t a = board->by_colour[c];
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    const uint64_t queens = board->by_kind[KIND_QUEEN];
    if (a & (board->by_kind[KIND_ROOK] | queens) & rook_attacks_of(occ, square)) return 1;
    if (a & (board->by_kind[KIND_BISHOP] | queens) & bishop_attacks_of(occ, square)) return 1;
    if (a & ((knight_attacks[square] & board->by_kind[KIND_KNIGHT]) |
             (king_attacks[square] & board->by_kind[KIND_KING])))
        return 1;
    if (pawn_attacks_set(a & board->by_kind[KIND_PAWN], c) & (1ULL << square)) return 1;
    return 0;
}

// Every square a piece of the colour (byte) attacks.
uint64_t attacked_squares(const board_t* board, int colour);
// The pieces of the colour (byte) that attack the square.
uint64_t side_attackers_of(const board_t* board, int colour, int square);
// The pieces of both colours that attack the square.
uint64_t attackers_of(const board_t* board, int square);
// X-ray sets of the colour's (byte) sliders, and their first blockers.
uint64_t xray_attacks(const board_t* board, int colour);
void xray_attacks_and_blockers(const board_t* board, int colour, uint64_t* xrays, uint64_t* blockers);

// The pieces of colour index colour (0 white, 1 black) that stand alone
// between square and an enemy slider of slider_mask on the same line.
uint64_t find_pinned_pieces(const board_t* board, uint64_t slider_mask, int colour, int square);
