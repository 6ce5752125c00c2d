// King square tables, built per pawn structure and phase, and king safety.
#include "eval/king.h"

#include <cstring>

#include "board/tables.h"

// A single kind weighs 0, so the weight counts only combinations: a minor piece with a rook (index
// 2 + 4 = 6) gives 1, a minor piece with a queen (2 + 8 = 10) gives 2.
const int32_t king_attack_pattern_weight[32] = {
    0, 0, 0, 0, 0, 0, 1, 1,  // 0-7
    0, 1, 2, 2, 2, 3, 3, 3,  // 8-15
    0, 0, 0, 0, 1, 1, 2, 2,  // 16-23
    2, 3, 3, 3, 3, 3, 3, 3,  // 24-31
};

// The largest count is 34, for a king one rank short of the far edge: 8 attacked + 8 undefended +
// 3 holes + 12 for rank + 3 for the pattern. New terms in king_danger_count must keep the index
// below 40.
const int32_t king_danger_table[40] = {
    0,   2,   3,   6,   12,  18,  25,  37,  50,  75,   // 0-9
    100, 125, 150, 175, 200, 225, 250, 275, 300, 325,  // 10-19
    350, 375, 400, 425, 450, 475, 500, 525, 550, 575,  // 20-29
    600, 600, 600, 600, 600, 600, 600, 600, 600, 600,  // 30-39
};

// Shared buffer: the next table miss overwrites it, so a pointer to it is good only until then.
pst_entry_t king_pst_scratch;

namespace {

// White's first rank and black's eighth, files a to h.
constexpr int8_t BACK_RANK[8] = {-2, 0, 0, -7, -5, -7, 0, -2};

int8_t clamp8(int v) { return (int8_t)(v > 127 ? 127 : v < -128 ? -128 : v); }

void add_on_file(int8_t* table, int file, int delta) {
    for (int s = file; s < 64; s += 8) table[s] = saturate_add(table[s], delta);
}

// With phase_units 12 and n = 10, white's king costs -4 * 100 / 8 = -50 against a queen and -25
// without one.
int king_danger(const board_t* board, const attack_maps_t* maps, int c, const int32_t king_sq[2],
                int phase_units) {
    const int n = king_danger_count(board, maps, c, king_sq[c], king_sq[1 - c]);
    const bool enemy_queen = (board->by_kind[KIND_QUEEN] & board->by_colour[1 - c]) != 0;
    // Negative for white's king, positive for black's: the term is white's view.
    const int weight = c ? phase_units - 8 : 8 - phase_units;
    return weight * king_danger_table[n] / (enemy_queen ? 8 : 16);
}

}  // namespace

// build_king_tables blends by phase, so the phase must be part of the key, or tables built for
// another phase would be reused. phase_units has to be a valid square number here.
uint64_t king_table_key(const board_t* board, int phase_units) {
    // Salted with the key of a white king on square phase_units.
    return board->pawn_key ^ zobrist_keys[zobrist_slot(0, KIND_KING, phase_units)];
}

void build_king_tables(const pawn_entry_t* entry, int phase_units) {
    const int p = phase_units;
    int8_t* white = king_pst_scratch.white;
    int8_t* black = king_pst_scratch.black;
    if (p <= 6) {
        memcpy(white, centre_table, 64);
        memcpy(black, centre_table, 64);
        return;
    }

    for (int s = 0; s < 64; s++) {
        const int r = s >> 3;
        white[s] = (int8_t)(-2 * r * r);
        black[s] = (int8_t)(-2 * (7 - r) * (7 - r));
    }
    for (int f = 0; f < 8; f++) {
        // Replaces the 0 that the rank formula gives the home rank, and must precede the file
        // penalties so that they add to it.
        white[f] = BACK_RANK[f];
        black[56 + f] = BACK_RANK[f];
    }

    const unsigned open = entry->open_files;
    for (int f = 0; f < 8; f++) {
        // The edge tests avoid a shift by -1 on the a-file; the final & 1 keeps just the
        // neighbour's bit.
        const unsigned beside = ((f > 0 ? open >> (f - 1) : 0) | (f < 7 ? open >> (f + 1) : 0)) & 1;
        if ((open >> f) & 1) {
            add_on_file(white, f, -20);
            add_on_file(black, f, -20);
        } else if (beside) {
            add_on_file(white, f, -15);
            add_on_file(black, f, -15);
        }
        // Stacks with the penalty for a neighbouring open file: white's king loses 15 + 20 on such
        // a file. On the eighth rank that makes -98 - 35 = -133, which saturates to -128.
        if ((entry->half_open_white >> f) & 1) {
            add_on_file(white, f, -20);
            add_on_file(black, f, -10);
        }
        if ((entry->half_open_black >> f) & 1) {
            add_on_file(white, f, -10);
            add_on_file(black, f, -20);
        }
    }

    // Toward the endgame the king belongs in the centre.
    for (int s = 0; s < 64; s++) {
        // At p = 16 the middlegame value counts fully, at p = 11 each side counts half, and near 6
        // centre_table takes over, meeting the early return above.
        white[s] = clamp8((centre_table[s] * (16 - p) + white[s] * (p - 6)) / 10);
        black[s] = clamp8((centre_table[s] * (16 - p) + black[s] * (p - 6)) / 10);
    }
}

int king_danger_count(const board_t* board, const attack_maps_t* maps, int c, int king_square,
                      int enemy_king_square) {
    const int e = 1 - c;
    const uint64_t zone = king_attacks[king_square];
    // The enemy king is left out of this set, so it adds to attacked but not to undefended. The
    // own king is likewise missing from own: a square that it alone guards counts as undefended.
    const uint64_t enemy = maps->pawn[e] | maps->knight[e] | maps->bishop[e] | maps->rook[e] | maps->queen[e];
    const uint64_t own = maps->pawn[c] | maps->knight[c] | maps->bishop[c] | maps->rook[c] | maps->queen[c];
    const uint64_t enemy_king = king_attacks[enemy_king_square];

    int bits = 0;
    if (maps->pawn[e] & zone) bits |= 1;
    if ((maps->knight[e] | maps->bishop[e]) & zone) bits |= 2;
    if (maps->rook[e] & zone) bits |= 4;
    if (maps->queen[e] & zone) bits |= 8;
    if (enemy_king & zone) bits |= 16;

    const int rank = king_square >> 3;
    const int front_rank = c ? rank - 1 : rank + 1;
    const uint64_t front = (front_rank >= 0 && front_rank <= 7) ? zone & rank_mask(front_rank) : 0;

    const int attacked = popcount64(zone & (enemy | enemy_king));
    const int undefended = popcount64(zone & enemy & ~own);
    // Any own piece fills a hole, not just a pawn. A king on g1 with one hole and one undefended
    // square hit by a rook scores 1 + 1 + 1 + 0 + 0 = 3.
    const int holes = popcount64(front & ~board->by_colour[c]);
    const int rank_term = 2 * (c ? 7 - rank : rank);
    return attacked + undefended + holes + rank_term + king_attack_pattern_weight[bits];
}

int evaluate_king_safety(game_t* game, const pawn_entry_t* entry, const attack_maps_t* maps,
                         const int32_t king_sq[2], int phase_units) {
    const board_t* board = game->cur;
    const uint64_t key = king_table_key(board, phase_units);
    pst_cache_prefetch(game->king_tables, key);
    const pst_entry_t* tables = pst_cache_probe(game->king_tables, key);
    if (!tables) {
        build_king_tables(entry, phase_units);
        // The store copies the entry with its key, so the key must be set first or later probes of
        // this slot would miss.
        king_pst_scratch.key = key;
        pst_cache_store(game->king_tables, key, &king_pst_scratch);
        tables = &king_pst_scratch;
    }

    int kt = tables->white[king_sq[0]] - tables->black[king_sq[1]];
    // The weight is zero at 8 and would change sign below it, turning danger into a bonus.
    if (phase_units > 8) {
        kt += king_danger(board, maps, 0, king_sq, phase_units);
        kt += king_danger(board, maps, 1, king_sq, phase_units);
    }
    return kt;
}
