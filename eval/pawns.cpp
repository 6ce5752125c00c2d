/*
 * Turns the white and black pawn sets into one pawn_entry_t and keeps it in a direct-mapped table
 * indexed by the low bits of the pawn key. Each colour's sets are derived first; the score, passer
 * terms, file bytes and outposts are then combined from them, and outposts need the sets of both
 * colours. The black functions mirror the white ones with shifts and ranks reversed, so a change
 * to one side needs its twin. evaluate_pawn_structure returns a pointer into the table, which
 * stays valid until another structure lands in the same slot.
 */
#include "eval/pawns.h"

#include <cstdlib>

#include "board/board.h"
#include "board/tables.h"
#include "eval/eval_common.h"
#include "eval/pst_cache.h"
#include "search/lifecycle.h"

// Twelve per pawn. The zeros from index 11 lie beyond the eight pawns a colour can have.
const int32_t isolated_pawn_penalty[16] = {
    0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 0, 0, 0, 0, 0,
};
const int32_t backward_pawn_penalty[16] = {
    0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 0, 0, 0, 0, 0,
};

namespace {

constexpr uint64_t RANK_2_WINGS = 0x000000000000E700ULL;  // a2 b2 c2 f2 g2 h2
constexpr uint64_t RANK_7_WINGS = 0x00E7000000000000ULL;

// Occupied files as a byte, bit f for file f.
inline uint8_t files_of(uint64_t b) { return (uint8_t)(south_fill(b) & 0xFF); }
// The multiplication copies the file byte into all eight ranks; the copies do not overlap, so
// nothing carries.
inline uint64_t files_to_mask(uint8_t files) { return (uint64_t)files * FILE_A; }
// The masks drop bits that a shift by one would wrap from the h-file to the a-file or back, onto
// another rank.
inline uint64_t beside(uint64_t b) { return ((b << 1) & FILE_A_CLEAR) | ((b >> 1) & FILE_H_CLEAR); }

inline int clamp_count(int n) { return n > 15 ? 15 : n; }

// The sets of one colour that the score and the other fields are made of.
struct pawn_sets_t {
    // span and reach both hold squares the pawns attack now or after advancing, but span ignores
    // blockers while reach stops at enemy pawns.
    uint64_t attacks, span, reach, passed, doubled, unsupported, backward, isolated, unprotectable;
};

void white_sets(pawn_sets_t* s, uint64_t W, uint64_t B) {
    s->attacks = white_pawn_attacks(W);
    s->span = white_pawn_attacks(north_fill(W));
    uint64_t path = W, step = W;
    for (int i = 0; i < 6; i++) {
        // Own pawns do not stop the advance. Six steps take a pawn from its second rank to the
        // last.
        step = (step << 8) & ~B;
        path |= step;
    }
    s->reach = white_pawn_attacks(path);
    const uint64_t black_front = south_fill(B);
    // A black pawn on d5 stops a white pawn on e4 from being passed but not one on e5, since its
    // attacks start a rank below it.
    s->passed = W & ~black_front & ~black_pawn_attacks(black_front);
    s->doubled = W & (north_fill(W) << 8);
    // Keeps pawns with no neighbour level with them or behind them on an adjacent file.
    s->unsupported = W & ~s->span & ~(s->span >> 8);
    // Looks further up the file for squares covered by a neighbour ahead. With pawns on a2 and b4,
    // b4 covers a5 and beyond, three ranks ahead of a2, so a2 is backward rather than isolated.
    s->backward = s->unsupported & ((s->span >> 8) | (s->span >> 24) | (s->span >> 40) | (s->span >> 56));
    s->isolated = s->unsupported & ~s->backward;
    // A neighbour stands behind, but an enemy pawn blocks it from coming up to protect: white e4
    // and d2 against a black pawn on d3 put e4 in this set.
    s->unprotectable = W & ~beside(W) & ~s->reach & ~s->unsupported;
}

void black_sets(pawn_sets_t* s, uint64_t B, uint64_t W) {
    s->attacks = black_pawn_attacks(B);
    s->span = black_pawn_attacks(south_fill(B));
    uint64_t path = B, step = B;
    for (int i = 0; i < 6; i++) {
        step = (step >> 8) & ~W;
        path |= step;
    }
    s->reach = black_pawn_attacks(path);
    const uint64_t white_front = north_fill(W);
    s->passed = B & ~white_front & ~white_pawn_attacks(white_front);
    s->doubled = B & (south_fill(B) >> 8);
    s->unsupported = B & ~s->span & ~(s->span << 8);
    s->backward = s->unsupported & ((s->span << 8) | (s->span << 24) | (s->span << 40) | (s->span << 56));
    s->isolated = s->unsupported & ~s->backward;
    s->unprotectable = B & ~beside(B) & ~s->reach & ~s->unsupported;
}

int island_score(uint64_t pawns) {
    const uint8_t files = files_of(pawns);
    if (!files) return 0;
    // Counts the last file of each run. Files a, b and d (binary 1011) leave bits b and d, two
    // islands, for -5. The early return keeps an empty set from scoring +5.
    const int islands = popcount64((uint64_t)(files & ~(files >> 1)));
    return -5 * (islands - 1);
}

// Pawns alone on their file.
inline uint64_t alone_on_file(uint64_t pawns) {
    return pawns & ~(north_fill(pawns) << 8) & ~(south_fill(pawns) >> 8);
}

int white_score(const pawn_sets_t& s, uint64_t W, uint64_t B) {
    int score = 20 * popcount64(W & CENTRE_FOUR);
    if ((W & (square_bit(19) | square_bit(27))) && (W & square_bit(18))) score += 5;  // c3 with d3 or d4
    if (W & square_bit(26)) score += 10;                                // c4
    score -= 15 * popcount64(W & EDGE_FILES);
    score += 5 * popcount64(W & RANK_2_WINGS);
    score += island_score(W);
    score += popcount64(W & s.attacks);
    score += popcount64(W & rank_mask(3)) + 2 * popcount64(W & rank_mask(4)) +
             8 * popcount64(W & rank_mask(5)) + 64 * popcount64(W & rank_mask(6));
    score += 7 * popcount64(W & RANKS_5_TO_8 & ~s.backward & ~files_to_mask(files_of(B)));
    // Isolated passers are spared here, as they are scored through passer_score.
    score -= isolated_pawn_penalty[clamp_count(popcount64(s.isolated & ~s.passed))];
    // Only backward pawns with no other own pawn on their file are charged.
    score -= backward_pawn_penalty[clamp_count(popcount64(s.backward & alone_on_file(W)))];
    score -= backward_pawn_penalty[clamp_count(popcount64(s.unprotectable & FILES_B_TO_G))];
    return score;
}

int black_score(const pawn_sets_t& s, uint64_t B, uint64_t W) {
    // Positive is good for black; build_pawn_entry subtracts it.
    int score = 20 * popcount64(B & CENTRE_FOUR);
    if ((B & (square_bit(43) | square_bit(35))) && (B & square_bit(42))) score += 5;  // c6 with d6 or d5
    if (B & square_bit(34)) score += 10;                                // c5
    score -= 15 * popcount64(B & EDGE_FILES);
    score += 5 * popcount64(B & RANK_7_WINGS);
    score += island_score(B);
    score += popcount64(B & s.attacks);
    score += popcount64(B & rank_mask(4)) + 2 * popcount64(B & rank_mask(3)) +
             8 * popcount64(B & rank_mask(2)) + 64 * popcount64(B & rank_mask(1));
    score += 7 * popcount64(B & RANKS_1_TO_4 & ~s.backward & ~files_to_mask(files_of(W)));
    score -= isolated_pawn_penalty[clamp_count(popcount64(s.isolated & ~s.passed))];
    score -= backward_pawn_penalty[clamp_count(popcount64(s.backward & alone_on_file(B)))];
    score -= backward_pawn_penalty[clamp_count(popcount64(s.unprotectable & FILES_B_TO_G))];
    return score;
}

uint64_t connected(uint64_t passed) {
    const uint8_t files = files_of(passed);
    // Tests files only, so passers on a2 and b7 count as connected. The cast drops the bit shifted
    // past the h-file.
    return passed & files_to_mask((uint8_t)((files << 1) | (files >> 1)));
}

}  // namespace

void build_pawn_entry(pawn_entry_t* e, uint64_t W, uint64_t B) {
    pawn_sets_t w, b;
    white_sets(&w, W, B);
    black_sets(&b, B, W);

    e->score = white_score(w, W, B) - black_score(b, B, W);

    int passer_score = 0, passer_advance = 0;
    for (uint64_t p = w.passed; p; p &= p - 1) {
        // A passer on the seventh rank (r = 6) adds 27 to passer_score and 70 to passer_advance.
        const int r = lowest_square(p) >> 3;
        passer_score += 15 + 2 * r;
        passer_advance += 10 * r + (r == 6 ? 10 : 0);
    }
    for (uint64_t p = b.passed; p; p &= p - 1) {
        const int r = 7 - (lowest_square(p) >> 3);
        passer_score -= 15 + 2 * r;
        passer_advance -= 10 * r + (r == 6 ? 10 : 0);
    }
    e->passer_score = (int16_t)passer_score;
    e->passer_advance = (int16_t)passer_advance;

    const uint8_t wf = files_of(W), bf = files_of(B);
    // The operand is promoted to int, so the cast is needed to cut the complement back to eight
    // files.
    e->open_files = (uint8_t)~(wf | bf);
    e->half_open_white = (uint8_t)(bf & ~wf);
    e->half_open_black = (uint8_t)(wf & ~bf);

    e->doubled = w.doubled | b.doubled;
    e->weak = w.isolated | w.backward | w.unprotectable | b.isolated | b.backward | b.unprotectable;
    e->passed = w.passed | b.passed;
    e->connected_passers = connected(w.passed) | connected(b.passed);

    e->weak_stops[0] = (b.unsupported >> 8) & RANKS_5_TO_8;
    // Leaving out rank 1 costs nothing: a white pawn's stop square cannot lie there.
    e->weak_stops[1] = (w.unsupported << 8) & RANKS_2_TO_4;
    // Squares white attacks now that no black pawn can reach to attack by advancing, plus weak
    // stops that white pawns could come to cover.
    e->outposts[0] = (w.attacks & ~b.reach) | (e->weak_stops[0] & w.span);
    e->outposts[1] = (b.attacks & ~w.reach) | (e->weak_stops[1] & b.span);
}

pawn_table_t* pawn_table_new(uint64_t entries) {
    pawn_table_t* table = (pawn_table_t*)calloc_or_exit(1, sizeof(pawn_table_t), "the pawn table");
    table->entries = (pawn_entry_t*)calloc_or_exit((size_t)entries, sizeof(pawn_entry_t), "the pawn table");
    table->size = entries;
    return table;
}

void pawn_table_free(pawn_table_t* table) {
    if (!table) return;
    free(table->entries);
    free(table);
}

// Lookup only: a miss returns null and builds nothing, unlike evaluate_pawn_structure, which needs
// the table to exist.
pawn_entry_t* pawn_table_probe(pawn_table_t* table, uint64_t key) {
    if (!table) return nullptr;
    pawn_entry_t* slot = &table->entries[key & (table->size - 1)];
    return slot->key == key ? slot : nullptr;
}

pawn_entry_t* evaluate_pawn_structure(game_t* game) {
    const board_t* board = game->cur;
    const uint64_t key = board->pawn_key;
    pawn_entry_t* slot = &game->pawn_table->entries[key & (game->pawn_table->size - 1)];
    if (slot->key == key) return slot;
    const uint64_t pawns = board->by_kind[KIND_PAWN];
    // Replaces whatever structure held the slot. The key is written separately because the builder
    // leaves it alone.
    build_pawn_entry(slot, pawns & board->by_colour[0], pawns & board->by_colour[1]);
    slot->key = key;
    return slot;
}
