/*
 * Fills board records and recomputes their derived values. A record is cleared first, then pieces
 * are added one by one, which keeps the piece sets, material and keys in step. Side to move and en
 * passant are not covered by that, so code that sets them must update the key too. The recount and
 * the composed key scan the squares and ignore the running values.
 */
#include "board/board.h"

#include <cstring>

const char* const piece_letters[6] = {"P", "N", "B", "R", "Q", "K"};
const char* const promotion_letters[6] = {"p", "n", "b", "r", "q", "k"};
const char* const file_names[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
const char* const rank_names[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
const char* const square_names[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};
const char kind_letters_lower[7] = "pnbrqk";

void clear_board(board_t* board) { memset(board, 0, sizeof(*board)); }

// The square must be empty: a repeated call would leave the sets unchanged, yet add the value
// again and XOR the key back out. Example: a black rook (0x88) on a8 (56) gives c = 1, k = 3,
// value 550 and slot 384 + 192 + 56 = 632.
void put_piece(board_t* board, int square, uint8_t code) {
    const uint64_t bit = 1ULL << square;
    const int c = code >> 7;
    const int k = piece_kind_index[code & 0x3F];
    const int slot = zobrist_slot(c, k, square);
    board->by_kind[k] |= bit;
    board->by_colour[c] |= bit;
    board->material[c] = (int16_t)(board->material[c] + piece_value[piece_value_index[code & 0x3F]]);
    board->key ^= zobrist_keys[slot];
    board->pawn_key ^= zobrist_keys[slot];
}

void recount_material(board_t* board) {
    board->material[0] = 0;
    board->material[1] = 0;
    for (int sq = 0; sq < 64; sq++) {
        const int code = piece_on(board, sq);
        if (!code || (code & PIECE_KING)) continue;
        const int c = code >> 7;
        board->material[c] = (int16_t)(board->material[c] + piece_value[piece_value_index[code & 0x3F]]);
    }
}

void set_initial_position(board_t* board) {
    clear_board(board);
    for (int sq = 8; sq < 16; sq++) put_piece(board, sq, PIECE_PAWN);
    for (int sq = 48; sq < 56; sq++) put_piece(board, sq, PIECE_PAWN | COLOUR_BLACK);
    static const uint8_t back_rank[8] = {PIECE_ROOK,  PIECE_KNIGHT, PIECE_BISHOP, PIECE_QUEEN,
                                         PIECE_KING,  PIECE_BISHOP, PIECE_KNIGHT, PIECE_ROOK};
    for (int f = 0; f < 8; f++) {
        put_piece(board, f, back_rank[f]);
        put_piece(board, 56 + f, (uint8_t)(back_rank[f] | COLOUR_BLACK));
    }
    // Ranks 1, 2, 7 and 8. This must be set separately because put_piece leaves unmoved alone.
    board->unmoved = 0xFFFF00000000FFFFULL;
    recount_material(board);
}

uint64_t compose_key(const board_t* board, int side) {
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++) {
        const int code = piece_on(board, sq);
        if (code) key ^= zobrist_keys[zobrist_slot(code >> 7, piece_kind_index[code & 0x3F], sq)];
    }
    if (side) key ^= zobrist_keys[ZOBRIST_SIDE];
    // No test for a missing en-passant square is needed: ep_square 0 selects a key that is itself
    // 0.
    key ^= zobrist_keys[ZOBRIST_EP + board->ep_square];
    return key;
}
