// Move ordering of the interior search: the key of each move, the choice of
// the first move, and the ordering memory (killers, mate killers, counter and
// follow-up moves, history).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/game.h"

// White rows with rank 1 first, from the rank-8-first table of the text.
inline constexpr int8_t ORDER_WHITE_ROWS[3][64] = {
    {-15, 0, 0, 0,  0,  0, 0, -15,    // pawn, rank 1
     -5,  5, 5, 0,  0,  5, 5, -5,     // 2
     -15, 0, 0, 0,  0,  0, 0, -15,    // 3
     -15, 0, 0, 20, 20, 0, 0, -15,    // 4
     -15, 0, 0, 0,  0,  0, 0, -15,    // 5
     -15, 0, 0, 0,  0,  0, 0, -15,    // 6
     -5,  5, 5, 0,  0,  5, 5, -5,     // 7
     -15, 0, 0, 0,  0,  0, 0, -15},   // 8
    {0, 2, 4, 4,  4,  4,  2, 0,       // knight, rank 1
     2, 4, 6, 6,  6,  6,  4, 2,
     4, 6, 8, 10, 10, 8,  6, 4,
     4, 8, 10, 12, 12, 10, 8, 4,
     4, 8, 10, 12, 12, 10, 8, 4,
     4, 6, 8, 10, 10, 8,  6, 4,
     2, 4, 6, 8,  8,  6,  4, 2,
     0, 2, 4, 6,  6,  4,  2, 0},
    {0, 2, 4, 6,  6,  4,  2, 0,       // bishop, rank 1
     2, 8, 6, 8,  8,  6,  8, 2,
     4, 6, 6, 6,  6,  6,  6, 4,
     6, 8, 10, 12, 12, 10, 8, 6,
     6, 8, 10, 12, 12, 10, 8, 6,
     4, 6, 8, 8,  8,  8,  6, 4,
     2, 6, 6, 8,  8,  6,  6, 2,
     0, 2, 4, 6,  6,  4,  2, 0},
};

struct order_square_table_t {
    int8_t v[6][2][64];
};

// Rook, queen and king rows are 0; black rows mirror the white ones by rank.
constexpr order_square_table_t build_order_square_table() {
    order_square_table_t t{};
    for (int k = 0; k < 3; k++)
        for (int s = 0; s < 64; s++) {
            t.v[k][0][s] = ORDER_WHITE_ROWS[k][s];
            t.v[k][1][s] = ORDER_WHITE_ROWS[k][s ^ 56];
        }
    return t;
}
inline constexpr order_square_table_t order_square_table = build_order_square_table();

// What a node knows when it keys its moves.
struct order_context_t {
    const board_t* board;
    int p;           // ply counter of the node
    move_t hash_move;
    move_t pm;       // opponent's last move, 0 when absent
    move_t pp;       // own move two plies back, 0 when absent
};

int move_order_key(const game_t* game, const order_context_t* ctx, move_t m);

// Keys every move of the list into keys[] and returns the index of the
// first move whose key is strictly greater than every key before it.
int key_moves(const game_t* game, const order_context_t* ctx, const move_list_t* list, int* keys);

inline int counter_index(move_t prev, int c) {
    return 2 * (64 * move_from(prev) + move_to(prev)) + c;
}
inline int32_t* history_entry(game_t* game, move_t m) {
    const int piece = move_piece(m);
    return &game->history_table[6 * (piece >> 7) + piece_kind_index[piece & 0x3F]][move_to(m)];
}

// A move that raised alpha at a node not in check.
void remember_counter_moves(game_t* game, move_t m, move_t pm, move_t pp);
// A beta cut-off at ply p.
void remember_cutoff(game_t* game, int p, move_t m, int score, bool in_check);
