// Rook and knight terms and their per-pawn-structure square tables.
#include <cstring>

#include "board/board.h"
#include "board/tables.h"
#include "eval/eval_common.h"

// On a miss a pair is built here, copied to the cache and read from here, so a null cache costs
// only a rebuild on each call.
pst_entry_t rook_pst_scratch;
pst_entry_t knight_pst_scratch;

namespace {

inline void add_to_rank(int8_t* table, int rank, int v) {
    for (int f = 0; f < 8; f++) table[8 * rank + f] = saturate_add(table[8 * rank + f], v);
}

inline void add_to_set(int8_t* table, uint64_t squares, int v) {
    for (; squares; squares &= squares - 1) {
        const int sq = lowest_square(squares);
        table[sq] = saturate_add(table[sq], v);
    }
}

// Overwrites instead of adding, so the order relative to other terms matters.
inline void set_on_set(int8_t* table, uint64_t squares, int8_t v) {
    for (; squares; squares &= squares - 1) table[lowest_square(squares)] = v;
}

// Outposts, enemy passers, weak enemy pawns and unsafe squares for one
// colour's knight table.
void knight_table_terms(int8_t* table, uint64_t outposts, bool white, uint64_t own_pawns,
                        uint64_t enemy_pawns, uint64_t enemy_passed, uint64_t enemy_weak) {
    for (uint64_t o = outposts; o; o ^= 1ULL << highest_square(o)) {
        const int s = highest_square(o);
        const int r = white ? (s >> 3) : 7 - (s >> 3);
        // On d5 for white, r is 4; were centre_table 10 there, the outpost would gain 5 + 15 + 2 =
        // 22 and each square a knight's jump away 11. Overlapping outposts add up.
        const int bonus = centre_table[s] / 2 + 15 + r / 2;
        table[s] = saturate_add(table[s], bonus);
        add_to_set(table, knight_attacks[s], bonus / 2);
    }
    // The square in front of an enemy passer, seen from the enemy's side.
    const uint64_t stops = white ? enemy_passed >> 8 : enemy_passed << 8;
    // A square that bears on several such targets collects the bonus once for each.
    for (uint64_t p = stops; p; p &= p - 1) add_to_set(table, knight_attacks[lowest_square(p)], 3);
    for (uint64_t p = enemy_weak; p; p &= p - 1) add_to_set(table, knight_attacks[lowest_square(p)], 1);

    // Squares where a knight would be taken by a pawn or is blocked by its own pawn.
    const uint64_t unsafe = (white ? black_pawn_attacks(enemy_pawns) : white_pawn_attacks(enemy_pawns)) | own_pawns;
    if (!unsafe) return;
    uint64_t near_unsafe = 0;
    // Knight jumps are symmetric, so this gathers the squares with at least one unsafe jump.
    // Others skip the mobility penalty: a corner whose two jumps are both fine keeps its value,
    // though n would be 2.
    for (uint64_t u = unsafe; u; u &= u - 1) near_unsafe |= knight_attacks[lowest_square(u)];
    for (uint64_t t = near_unsafe; t; t &= t - 1) {
        const int sq = lowest_square(t);
        const int n = popcount64(knight_attacks[sq] & ~unsafe);
        const int half_centre = centre_table[sq] / 2;
        // With no usable jump the value is replaced, discarding earlier bonuses, which is why this
        // pass comes last.
        if (n == 0)
            table[sq] = -50;
        else if (n == 1)
            table[sq] = saturate_add(table[sq], -(20 + half_centre));
        else if (n == 2)
            table[sq] = saturate_add(table[sq], -(10 + half_centre));
        else if (n == 3)
            table[sq] = saturate_add(table[sq], -half_centre);
    }
}

}  // namespace

uint64_t rook_table_key(const board_t* board, const int32_t king_sq[2]) {
    // Salted with the keys of a white and a black king on the squares 0..7
    // that the two kings' ranks number: one pair per structure and king ranks.
    const uint64_t x = board->pawn_key ^ zobrist_keys[zobrist_slot(0, KIND_KING, king_sq[0] >> 3)] ^
                       zobrist_keys[zobrist_slot(1, KIND_KING, king_sq[1] >> 3)];
    // Only the low 32 bits of x count; the casts copy bit 31 into the upper half. Probes and
    // stores must both take their key from here, or they would not match.
    return (uint64_t)(int64_t)(int32_t)(uint32_t)x;
}

void build_rook_tables(pst_entry_t* out, const board_t* board, const pawn_entry_t* entry,
                       const int32_t king_sq[2]) {
    // Clears the key too, so the caller sets it after the build. Of the king squares only the
    // ranks are used below, which is what lets rook_table_key hold ranks alone.
    memset(out, 0, sizeof(*out));
    int8_t* tw = out->white;
    int8_t* tb = out->black;
    const uint64_t pawns = board->by_kind[KIND_PAWN];
    const uint64_t W = pawns & board->by_colour[0];
    const uint64_t B = pawns & board->by_colour[1];

    // Rearmost pawns and the ranks next to the kings.
    int V = (king_sq[1] >> 3) - 1;
    if (V < 0) V = 0;
    int u = (king_sq[0] >> 3) + 1;
    if (u > 7) u = 7;
    if (B) {
        // The highest black pawn is the rearmost one from black's side. With it on a7 and the king
        // on g8, both ranks are 6 and white's rooks gain 40 there.
        const int U = highest_square(B) >> 3;
        add_to_rank(tw, U, V == U ? 40 : 20);
    }
    if (W) {
        const int X = lowest_square(W) >> 3;
        add_to_rank(tb, X, u == X ? 40 : 20);
        if (X > 3) add_to_rank(tw, V, 20);
        if (X <= 4) add_to_rank(tb, u, 20);
    } else {
        // Without white pawns nothing shelters either king's neighbouring
        // rank, so both rook bonuses apply.
        add_to_rank(tw, V, 20);
        add_to_rank(tb, u, 20);
    }

    for (int f = 0; f < 8; f++) {
        const uint8_t fbit = (uint8_t)(1 << f);
        if (entry->open_files & fbit) {
            // Assigned, not added: on an open file the rank bonuses given above are lost.
            for (int r = 0; r < 8; r++) tw[8 * r + f] = tb[8 * r + f] = 25;
        } else if (entry->half_open_white & fbit) {
            int r = 0;
            // The break leaves r on the pawn's rank, so that square counts in both loops. With a
            // lone black pawn on e5, e1 to e5 give white 10 and e5 to e8 give black 2.
            for (; r < 8; r++) {
                const int sq = 8 * r + f;
                tw[sq] = saturate_add(tw[sq], 10);
                if (pawns & (1ULL << sq)) break;
            }
            for (; r < 8; r++) tb[8 * r + f] = saturate_add(tb[8 * r + f], 2);
        } else if (entry->half_open_black & fbit) {
            int r = 7;
            for (; r >= 0; r--) {
                const int sq = 8 * r + f;
                tb[sq] = saturate_add(tb[sq], 10);
                if (pawns & (1ULL << sq)) break;
            }
            for (; r >= 0; r--) tw[8 * r + f] = saturate_add(tw[8 * r + f], 2);
        }
    }

    // The squares from a white pawn up to a black pawn ahead on its file, both ends included: e4
    // against e6 sets e4, e5 and e6 to -5. This must precede the additions below, or it would
    // erase them.
    const uint64_t between = north_fill(W) & south_fill(B);
    set_on_set(tw, between, -5);
    set_on_set(tb, between, -5);

    // A white pawn blocked by a black pawn directly ahead costs its whole rank 5, once per such
    // pawn.
    for (uint64_t p = W & (B >> 8); p; p &= p - 1) add_to_rank(tw, lowest_square(p) >> 3, -5);
    for (uint64_t p = B & (W << 8); p; p &= p - 1) add_to_rank(tb, lowest_square(p) >> 3, -5);

    const uint64_t wpassed = entry->passed & W;
    const uint64_t bpassed = entry->passed & B;
    // Two and three squares ahead of the own passer; the square directly ahead is untouched, and
    // shifts past the last rank vanish.
    add_to_set(tw, wpassed << 16, -7);
    add_to_set(tw, wpassed << 24, -3);
    add_to_set(tb, bpassed >> 16, -7);
    add_to_set(tb, bpassed >> 24, -3);

    for (uint64_t p = wpassed; p; p &= p - 1) {
        // Behind the passer a rook of either colour gains. Two white passers on one file give the
        // squares behind the rear one 20 twice.
        const uint64_t below = south_fill(1ULL << lowest_square(p)) >> 8;
        add_to_set(tw, below, 20);
        add_to_set(tb, below, 20);
    }
    for (uint64_t p = bpassed; p; p &= p - 1) {
        const uint64_t above = north_fill(1ULL << lowest_square(p)) << 8;
        add_to_set(tw, above, 20);
        add_to_set(tb, above, 20);
    }

    // Takes the square behind an edge pawn that another pawn protects.
    add_to_set(tw, (W & EDGE_FILES & white_pawn_attacks(W)) >> 8, -7);
    add_to_set(tb, (B & EDGE_FILES & black_pawn_attacks(B)) << 8, -7);
}

void build_knight_tables(pst_entry_t* out, const board_t* board, const pawn_entry_t* entry) {
    out->key = 0;
    memcpy(out->white, centre_table, 64);
    memcpy(out->black, centre_table, 64);
    // The fifth and sixth ranks as each side sees them: indexes 4 and 5 for white, 3 and 2 for
    // black.
    add_to_rank(out->white, 4, 2);
    add_to_rank(out->white, 5, 2);
    add_to_rank(out->black, 3, 2);
    add_to_rank(out->black, 2, 2);

    const uint64_t pawns = board->by_kind[KIND_PAWN];
    const uint64_t W = pawns & board->by_colour[0];
    const uint64_t B = pawns & board->by_colour[1];
    knight_table_terms(out->white, entry->outposts[0], true, W, B, entry->passed & B, entry->weak & B);
    knight_table_terms(out->black, entry->outposts[1], false, B, W, entry->passed & W, entry->weak & W);
}

int evaluate_rooks(game_t* game, const pawn_entry_t* entry, const int32_t king_sq[2],
                   uint64_t rook_pair[2], uint64_t rook_xray_pair[2]) {
    const board_t* board = game->cur;
    const uint64_t rooks = board->by_kind[KIND_ROOK];
    // Returns before the attack arrays are written, so the caller must pass them zeroed. No tables
    // are cached either, and a later probe may miss.
    if (!rooks) return 0;

    const uint64_t key = rook_table_key(board, king_sq);
    const pst_entry_t* tables = pst_cache_probe(game->rook_tables, key);
    if (!tables) {
        build_rook_tables(&rook_pst_scratch, board, entry, king_sq);
        rook_pst_scratch.key = key;
        pst_cache_store(game->rook_tables, key, &rook_pst_scratch);
        tables = &rook_pst_scratch;
    }

    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    int score = 0;
    for (int c = 0; c < 2; c++) {
        const uint64_t own = rooks & board->by_colour[c];
        const int8_t* table = c ? tables->black : tables->white;
        rook_pair[c] = 0;
        rook_xray_pair[c] = 0;
        bool connected = false;
        int sum = 0;
        for (uint64_t r = own; r; r ^= 1ULL << highest_square(r)) {
            const int sq = highest_square(r);
            const uint64_t a = rook_attacks_of(occ, sq) & ~(1ULL << sq);
            rook_pair[c] |= a;
            rook_xray_pair[c] |= rook_xray_of(occ, sq);
            // Seven attacked squares are neutral: a rook on an empty board attacks 14 and gets +7
            // before its table value.
            sum += popcount64(a) - 7 + table[sq];
            // Looks only at lower squares, so a linked pair is noticed once, from its upper rook.
            // It also proves there are at least two rooks, which the second lookup below relies
            // on.
            if (a & own & ((1ULL << sq) - 1)) connected = true;
        }
        if (connected) {
            // The two rooks visited last, the lowest two.
            const int low = lowest_square(own);
            const int next = lowest_square(own & (own - 1));
            if ((low & 7) == (next & 7))
                sum += 10;
            else if ((low >> 3) == (next >> 3))
                sum += 5;
        }
        score += c ? -sum : sum;
    }
    return score;
}

int evaluate_knights(game_t* game, const pawn_entry_t* entry, const int32_t king_sq[2],
                     uint64_t knight_pair[2]) {
    (void)king_sq;
    const board_t* board = game->cur;
    const uint64_t knights = board->by_kind[KIND_KNIGHT];
    if (!knights) return 0;

    // The knight tables depend on pawns alone, so the pawn key needs no salt.
    const uint64_t key = board->pawn_key;
    const pst_entry_t* tables = pst_cache_probe(game->knight_tables, key);
    if (!tables) {
        build_knight_tables(&knight_pst_scratch, board, entry);
        knight_pst_scratch.key = key;
        pst_cache_store(game->knight_tables, key, &knight_pst_scratch);
        tables = &knight_pst_scratch;
    }

    int score = 0;
    // Cleared only once knights exist; without any, the early return leaves the caller's arrays as
    // they were.
    knight_pair[0] = 0;
    for (uint64_t n = knights & board->by_colour[0]; n; n ^= 1ULL << highest_square(n)) {
        const int sq = highest_square(n);
        score += tables->white[sq];
        // Whole jump patterns are merged, including squares held by own pieces, so the map also
        // shows what the knights defend.
        knight_pair[0] |= knight_attacks[sq];
    }
    knight_pair[1] = 0;
    for (uint64_t n = knights & board->by_colour[1]; n; n ^= 1ULL << highest_square(n)) {
        const int sq = highest_square(n);
        score -= tables->black[sq];
        knight_pair[1] |= knight_attacks[sq];
    }
    return score;
}
