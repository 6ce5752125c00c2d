// Bishop and queen terms.
#include "eval/bishops_queens.h"

#include <cstring>

#include "board/tables.h"
#include "eval/eval_common.h"

namespace {

// Rows as they read from White's side of the board: rank 8 first.
constexpr int8_t BISHOP_BASE_ROWS[8][8] = {
    {0, 2, 4, 6, 6, 4, 2, 0},      // rank 8
    {2, 6, 6, 8, 8, 6, 6, 2},      // rank 7
    {4, 6, 8, 8, 8, 8, 6, 4},      // rank 6
    {6, 8, 10, 12, 12, 10, 8, 6},  // rank 5
    {6, 8, 10, 12, 12, 10, 8, 6},  // rank 4
    {4, 6, 6, 6, 6, 6, 6, 4},      // rank 3
    {2, 8, 6, 8, 8, 6, 8, 2},      // rank 2
    {0, 2, 4, 6, 6, 4, 2, 0},      // rank 1
};

// Wraps the array because a constexpr function cannot return a bare one.
struct square_table_t {
    int8_t v[64];
};

// Turns the printed layout into square order: s = 0 (a1) reads the last row, s = 63 (h8) the
// first.
constexpr square_table_t by_square(const int8_t (&rows)[8][8]) {
    square_table_t t{};
    for (int s = 0; s < 64; s++) t.v[s] = rows[7 - (s >> 3)][s & 7];
    return t;
}

constexpr square_table_t BISHOP_BASE = by_square(BISHOP_BASE_ROWS);


// The diagonal steps toward a colour's own side, without wrapping files.
uint64_t back_left(uint64_t b, int c) { return c ? (b << 7) & FILE_H_CLEAR : (b >> 9) & FILE_H_CLEAR; }
// Right means toward file h for both colours. A white step from d4 is 27 - 7 = 20, e3; a step from
// file h would land on file a and is masked out.
uint64_t back_right(uint64_t b, int c) { return c ? (b << 9) & FILE_A_CLEAR : (b >> 7) & FILE_A_CLEAR; }

// Changes each square of the set once, so overlapping diagonals joined into one set do not add up
// within a call.
void add_on(int8_t* table, uint64_t set, int delta) {
    while (set) {
        const int s = highest_square(set);
        set &= ~square_bit(s);
        table[s] = saturate_add(table[s], delta);
    }
}

// Needs every listed square to hold a pawn; one out of two is not enough.
bool all_in(uint64_t pawns, uint64_t squares) { return (pawns & squares) == squares; }

// A bishop on square earns a bonus when its own pawns stand on all of needs; an own pawn on corner
// raises it.
struct fianchetto_t {
    int colour, square;
    uint64_t needs;
    int corner;
};
constexpr fianchetto_t FIANCHETTOS[4] = {
    {0, B2, square_bit(B3) | square_bit(C2), A2},
    {0, G2, square_bit(G3) | square_bit(F2), H2},
    {1, B7, square_bit(B6) | square_bit(C7), A7},
    {1, G7, square_bit(G6) | square_bit(F7), H7},
};

// Here colour is the bishop's side, and either of the two enemy pawn sets is enough to spring the
// trap.
struct trap_t {
    int colour, square, value;
    uint64_t enemy_pawns, or_enemy_pawns;
};
constexpr trap_t TRAPS[8] = {
    {1, A2, -127, square_bit(B2) | square_bit(C2), square_bit(B3) | square_bit(C2)},
    {1, H2, -127, square_bit(G2) | square_bit(F2), square_bit(G3) | square_bit(F2)},
    {0, A7, -127, square_bit(B7) | square_bit(C7), square_bit(B6) | square_bit(C7)},
    {0, H7, -127, square_bit(G7) | square_bit(F7), square_bit(G6) | square_bit(F7)},
    {1, A3, -80, square_bit(B3) | square_bit(C3), square_bit(B4) | square_bit(C3)},
    {1, H3, -80, square_bit(G3) | square_bit(F3), square_bit(G4) | square_bit(F3)},
    {0, A6, -80, square_bit(B6) | square_bit(C6), square_bit(B5) | square_bit(C6)},
    {0, H6, -80, square_bit(G6) | square_bit(F6), square_bit(G5) | square_bit(F6)},
};

// Squares inside the ring or the centre four count again on top of the plain count, and ring
// squares in the x-ray set count half, rounded down. The sets are unions, so a square hit by two
// bishops counts once.
int centre_count(uint64_t attacks, uint64_t xrays) {
    return popcount64(attacks) + popcount64(attacks & CENTRE_RING_MASK) +
           popcount64(attacks & CENTRE_FOUR) + popcount64(xrays & CENTRE_RING_MASK) / 2;
}

}  // namespace

const int8_t (&bishop_base_table)[64] = BISHOP_BASE.v;

// Holds the tables built on a cache miss, and is overwritten by the next miss.
pst_entry_t bishop_pst_scratch;

// The key must reflect whatever build_bishop_tables reads, or cached tables would be reused for a
// position they do not fit. Shifting the enemy set one rank back marks pawns with any enemy piece
// right ahead: a black piece on e5 (36) marks a white pawn on e4 (28).
uint64_t bishop_table_key(const board_t* board) {
    const uint64_t pawns = board->by_kind[KIND_PAWN];
    const uint64_t white_pawns = pawns & board->by_colour[0];
    const uint64_t black_pawns = pawns & board->by_colour[1];
    // Pawns blocked head-on change the diagonals, so they are part of the key.
    return board->pawn_key ^ (white_pawns & (board->by_colour[1] >> 8)) ^
           (black_pawns & (board->by_colour[0] << 8));
}

// Starts from the base values and adjusts them in steps. The trap values must come last, because
// they replace a square's value where the earlier steps add to it.
void build_bishop_tables(pst_entry_t* out, const board_t* board, const pawn_entry_t* entry) {
    memset(out, 0, sizeof(*out));
    int8_t* tables[2] = {out->white, out->black};
    for (int s = 0; s < 64; s++) {
        out->white[s] = bishop_base_table[s];
        // Turning the board by 63 - s gives Black the same values, since the rows are symmetric:
        // g7 (54) reads b2 (9), which is 8, the same as g2.
        out->black[s] = bishop_base_table[63 - s];
    }

    for (int c = 0; c < 2; c++) {
        uint64_t outposts = entry->outposts[c] & BISHOP_OUTPOST_ZONE;
        while (outposts) {
            const int s = highest_square(outposts);
            outposts &= ~square_bit(s);
            // Rank counted from the colour's own side, so r / 2 rewards advanced outposts alike
            // for both: a white outpost on e5 has r = 4 and gets 2 on top of the 15.
            const int r = c ? 7 - (s >> 3) : (s >> 3);
            tables[c][s] = saturate_add(tables[c][s], centre_table[s] / 2 + 15 + r / 2);
        }
    }

    const uint64_t pawns = board->by_kind[KIND_PAWN];
    const uint64_t pawn_sets[2] = {pawns & board->by_colour[0], pawns & board->by_colour[1]};
    for (int c = 0; c < 2; c++) {
        const uint64_t own = pawn_sets[c], enemy = pawn_sets[1 - c];
        const uint64_t blocked = c ? own & (enemy << 8) : own & (enemy >> 8);
        // Squares from which an own pawn defends another own pawn.
        const uint64_t defending = own & pawn_attacks_set(own, 1 - c);
        // Pawns that are blocked by an enemy pawn or defend another pawn are unlikely to move
        // soon, so they cost more and reach three steps back instead of two.
        const uint64_t tight = blocked | defending;
        const uint64_t loose = own & ~tight;
        // Each pass handles one diagonal direction, and the pawn's own square is in both. A
        // blocked white pawn on d4 takes 15 from c3, b2 and a1, then from e3, f2 and g1, and 30 in
        // total from d4.
        for (int step = 0; step < 2; step++) {
            auto d = [step, c](uint64_t b) { return step ? back_right(b, c) : back_left(b, c); };
            const uint64_t t1 = d(tight), t2 = d(t1), t3 = d(t2);
            add_on(tables[c], tight | t1 | t2 | t3, -15);
            const uint64_t l1 = d(loose), l2 = d(l1);
            add_on(tables[c], loose | l1 | l2, -10);
        }
    }

    // A centre pawn still at home shuts in its bishop.
    if (pawn_sets[0] & square_bit(D2)) out->white[D3] = saturate_add(out->white[D3], -5);
    // The penalty lies on the square right in front of the home pawn, where a bishop would stop it
    // from advancing.
    if (pawn_sets[0] & square_bit(E2)) out->white[E3] = saturate_add(out->white[E3], -5);
    if (pawn_sets[1] & square_bit(D7)) out->black[D6] = saturate_add(out->black[D6], -5);
    if (pawn_sets[1] & square_bit(E7)) out->black[E6] = saturate_add(out->black[E6], -5);

    for (const fianchetto_t& f : FIANCHETTOS) {
        const uint64_t own = pawn_sets[f.colour];
        if (!all_in(own, f.needs)) continue;
        const int bonus = (own & square_bit(f.corner)) ? 15 : 8;
        tables[f.colour][f.square] = saturate_add(tables[f.colour][f.square], bonus);
    }

    for (const trap_t& t : TRAPS) {
        const uint64_t enemy = pawn_sets[1 - t.colour];
        // Assigned, not added: no outpost or base value can soften a trapped bishop.
        if (all_in(enemy, t.enemy_pawns) || all_in(enemy, t.or_enemy_pawns))
            tables[t.colour][t.square] = (int8_t)t.value;
    }
}

int evaluate_bishops(game_t* game, const pawn_entry_t* pawns, const int32_t king_sq[2],
                     uint64_t bishop_attacks[2], uint64_t bishop_xrays[2]) {
    (void)king_sq;
    const board_t* board = game->cur;
    const uint64_t bishops = board->by_kind[KIND_BISHOP];
    // Returns before touching the output arrays, so without bishops they keep what the caller put
    // there.
    if (!bishops) return 0;

    const uint64_t key = bishop_table_key(board);
    const pst_entry_t* tables = pst_cache_probe(game->bishop_tables, key);
    if (!tables) {
        build_bishop_tables(&bishop_pst_scratch, board, pawns);
        // Set after the build, which clears the whole entry first.
        bishop_pst_scratch.key = key;
        pst_cache_store(game->bishop_tables, key, &bishop_pst_scratch);
        tables = &bishop_pst_scratch;
    }

    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    int score = 0;
    for (int c = 0; c < 2; c++) {
        bishop_attacks[c] = 0;
        bishop_xrays[c] = 0;
        const int8_t* values = c ? tables->black : tables->white;
        uint64_t own = bishops & board->by_colour[c];
        while (own) {
            const int s = highest_square(own);
            own &= ~square_bit(s);
            score += c ? -values[s] : values[s];
            // Removes only this bishop's own square from its own attacks; a bishop guarded by
            // another one stays in the union.
            bishop_attacks[c] |= bishop_attacks_of(occ, s) & ~square_bit(s);
            bishop_xrays[c] |= bishop_xray_of(occ, s);
        }
    }
    return score + centre_count(bishop_attacks[0], bishop_xrays[0]) -
           centre_count(bishop_attacks[1], bishop_xrays[1]);
}

// Adds nothing to the score: the result is the attack and x-ray maps. With no queen on the board
// they are left untouched; with one, both colours are reset, so the side without a queen gets
// empty maps.
int evaluate_queens(game_t* game, const pawn_entry_t* pawns, const int32_t king_sq[2],
                    attack_maps_t* maps) {
    (void)pawns;
    (void)king_sq;
    const board_t* board = game->cur;
    const uint64_t queens = board->by_kind[KIND_QUEEN];
    if (!queens) return 0;
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    for (int c = 0; c < 2; c++) {
        maps->queen[c] = 0;
        maps->queen_xray[c] = 0;
        uint64_t own = queens & board->by_colour[c];
        while (own) {
            const int s = highest_square(own);
            own &= ~square_bit(s);
            maps->queen[c] |= queen_attacks_of(occ, s) & ~square_bit(s);
            // The own square is not masked here, and the file and rank tables include it at an
            // edge: a queen on a1 has a1 in its x-ray map.
            maps->queen_xray[c] |= rook_xray_of(occ, s) | bishop_xray_of(occ, s);
        }
    }
    return 0;
}
