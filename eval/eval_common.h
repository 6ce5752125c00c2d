// Vocabulary shared by the evaluation terms: the per-evaluation counts, the
// attack maps, two constant tables, and the declarations of every term.
//
// Where each group is defined:
//   eval/pawns.cpp           pawn structure and pawn table (eval/pawns.h)
//   eval/pst_cache.cpp       square-table and score caches (eval/pst_cache.h)
//   eval/rooks_knights.cpp   evaluate_rooks, evaluate_knights, their tables
//   eval/ordering.cpp        prepare_ordering_tables
//   eval/bishops_queens.cpp  evaluate_bishops, evaluate_queens, bishop_table_key
//   eval/king.cpp            evaluate_king_safety, build_king_tables
//   eval/endgame.cpp         evaluate_lone_king, scale_drawish_endings,
//                            fade_by_halfmove_clock
//   eval/evaluate.cpp        evaluate, score_passed_pawn_race,
//                            material_imbalance (declared in eval/evaluate.h)
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/pst_cache.h"
#include "search/game.h"

// Counts of the current board, taken once at the start of an evaluation.
struct eval_counts_t {
    int32_t P[2];       // pawns
    int32_t M[2];       // knights and bishops
    int32_t R[2];       // rook units: rooks plus twice the queens
    int32_t pieces[2];  // units other than king and pawns
    int32_t phase_units;
    int32_t king_sq[2];
};

// Squares attacked per colour (white first), filled by the piece terms.
struct attack_maps_t {
    uint64_t queen[2];
    uint64_t queen_xray[2];
    uint64_t rook[2];
    uint64_t rook_xray[2];
    uint64_t bishop[2];
    uint64_t bishop_xray[2];
    uint64_t knight[2];
    uint64_t pawn[2];
};

// Each square and every square ahead of it, toward rank 8 or toward rank 1.
inline uint64_t north_fill(uint64_t b) {
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
    return b;
}
inline uint64_t south_fill(uint64_t b) {
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
    return b;
}

// 2 x (min(file, 7 - file) + min(rank, 7 - rank)); rank 1 first, files a to h.
inline constexpr int8_t centre_table[64] = {
    0, 2, 4, 6,  6,  4,  2, 0,  // rank 1
    2, 4, 6, 8,  8,  6,  4, 2,  // rank 2
    4, 6, 8, 10, 10, 8,  6, 4,  // rank 3
    6, 8, 10, 12, 12, 10, 8, 6,  // rank 4
    6, 8, 10, 12, 12, 10, 8, 6,  // rank 5
    4, 6, 8, 10, 10, 8,  6, 4,  // rank 6
    2, 4, 6, 8,  8,  6,  4, 2,  // rank 7
    0, 2, 4, 6,  6,  4,  2, 0,  // rank 8
};

// Rank index of each colour's queening rank.
inline constexpr int32_t promotion_rank[2] = {7, 0};

// Home squares stand in for a missing king, so that a set-up board without
// one still gives every table a square inside the board.
constexpr int KING_HOME_SQUARE[2] = {4, 60};

// c: colour index (0 white, 1 black), as everywhere in the evaluation terms;
// only evaluate and material_imbalance take the side to move as a byte.
inline int king_square_of(const board_t* board, int c) {
    const uint64_t kings = board->by_kind[KIND_KING] & board->by_colour[c];
    return kings ? highest_square(kings) : KING_HOME_SQUARE[c];
}

inline void compute_eval_counts(const board_t* board, eval_counts_t* counts) {
    const uint64_t minors = board->by_kind[KIND_KNIGHT] | board->by_kind[KIND_BISHOP];
    for (int c = 0; c < 2; c++) {
        const uint64_t own = board->by_colour[c];
        counts->P[c] = popcount64(own & board->by_kind[KIND_PAWN]);
        counts->M[c] = popcount64(own & minors);
        counts->R[c] = popcount64(own & board->by_kind[KIND_ROOK]) +
                       2 * popcount64(own & board->by_kind[KIND_QUEEN]);
        counts->pieces[c] = popcount64(own) - 1 - counts->P[c];
        counts->king_sq[c] = king_square_of(board, c);
    }
    counts->phase_units = counts->M[0] + counts->M[1] + counts->R[0] + counts->R[1];
}

// Process-wide scratch entries in which a missing table pair is built.
extern pst_entry_t rook_pst_scratch;
extern pst_entry_t knight_pst_scratch;
extern pst_entry_t bishop_pst_scratch;
extern pst_entry_t king_pst_scratch;

// --- Rooks and knights (eval/rooks_knights.cpp) ---

// Low 32 bits of pawn_key ^ king-rank salts, sign-extended to 64 bits.
uint64_t rook_table_key(const board_t* board, const int32_t king_sq[2]);
void build_rook_tables(pst_entry_t* out, const board_t* board, const pawn_entry_t* entry,
                       const int32_t king_sq[2]);
void build_knight_tables(pst_entry_t* out, const board_t* board, const pawn_entry_t* entry);
int evaluate_rooks(game_t* game, const pawn_entry_t* entry, const int32_t king_sq[2],
                   uint64_t rook_pair[2], uint64_t rook_xray_pair[2]);
int evaluate_knights(game_t* game, const pawn_entry_t* entry, const int32_t king_sq[2],
                     uint64_t knight_pair[2]);

// --- Move-ordering tables (eval/ordering.cpp) ---

void prepare_ordering_tables(game_t* game);

// --- Bishops and queens (eval/bishops_queens.cpp) ---

uint64_t bishop_table_key(const board_t* board);
int evaluate_bishops(game_t* game, const pawn_entry_t* pawns, const int32_t king_sq[2],
                     uint64_t bishop_attacks[2], uint64_t bishop_xrays[2]);
int evaluate_queens(game_t* game, const pawn_entry_t* pawns, const int32_t king_sq[2],
                    attack_maps_t* maps);

// --- King (eval/king.cpp) ---

int evaluate_king_safety(game_t* game, const pawn_entry_t* entry, const attack_maps_t* maps,
                         const int32_t king_sq[2], int phase_units);
void build_king_tables(const pawn_entry_t* entry, int phase_units);

// --- Endgames (eval/endgame.cpp) ---

// s: colour index of the side to move.
// True with *verdict set when the lone-king rules decide the position.
bool evaluate_lone_king(const board_t* board, int s, const eval_counts_t* counts,
                        const int32_t king_sq[2], int* verdict);
// The scaled score; *return_now is set when evaluate must return it at once.
int scale_drawish_endings(const board_t* board, int s, const eval_counts_t* counts,
                          const int32_t king_sq[2], const attack_maps_t* maps, int score,
                          bool* return_now);
int fade_by_halfmove_clock(const game_t* game, int score);

