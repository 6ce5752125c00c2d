// Evaluation counts, the shared constant tables and the cache primitives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "eval/eval_common.h"
#include "eval/pawns.h"
#include "eval/pst_cache.h"
#include "test_support.h"

namespace {

TEST(EvalCounts, CountsOfTheBoard) {
    const struct {
        const char* fen;
        // Pairs are white first, then black. In each row phase_units is the sum of the M and R
        // pairs, 4 + 4 + 6 + 3 = 17 in the second. There the extra white queen lifts R from 4 to
        // 6, and the lost black rook lowers it from 4 to 3.
        int P[2], M[2], R[2], pieces[2], phase_units, king_sq[2];
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {8, 8}, {4, 4}, {4, 4}, {7, 7}, 16, {4, 60}},
        // A second white queen, once with black's h8 rook gone.
        {"rnbqkbn1/pppppppQ/8/8/8/8/PPPPPPP1/RNBQKBNR b KQq - 0 1",
         {7, 7}, {4, 4}, {6, 3}, {8, 6}, 17, {4, 60}},
        {"rnbqkbnr/ppppppp1/8/8/8/7Q/PPPPPPP1/RNBQKBNR b KQkq - 0 1",
         {7, 7}, {4, 4}, {6, 4}, {8, 7}, 18, {4, 60}},
        // Kings off their home squares; black has no minor piece.
        {"6k1/5ppp/8/3q4/8/2N5/PP3PPP/3R2K1 w - - 0 1",
         {5, 3}, {1, 0}, {1, 2}, {2, 1}, 4, {6, 62}},
    };
    for (const auto& c : cases) {
        // Adds the FEN to any failure in this pass, so the inner checks need to print only the
        // colour index.
        SCOPED_TRACE(c.fen);
        game_t* game = new_game_from_fen(c.fen);
        eval_counts_t k;
        compute_eval_counts(game->cur, &k);
        for (int col = 0; col < 2; col++) {
            EXPECT_EQ(k.P[col], c.P[col]) << col;
            EXPECT_EQ(k.M[col], c.M[col]) << col;
            EXPECT_EQ(k.R[col], c.R[col]) << col;
            EXPECT_EQ(k.pieces[col], c.pieces[col]) << col;
            EXPECT_EQ(k.king_sq[col], c.king_sq[col]) << col;
        }
        EXPECT_EQ(k.phase_units, c.phase_units);
        destroy_game(game);
    }
}

TEST(EvalCounts, MissingKingTakesItsHomeSquare) {
    // highest_square of an empty set is undefined; every table must still
    // get a square on the board.
    game_t* game = new_game_from_fen(nullptr);
    clear_board(game->cur);
    // White has a piece but no king, so its king square must fall back to 4 (e1) and not pick up
    // the rook's 27. Black's king on 50 (c7) must be reported where it stands.
    put_piece(game->cur, 27, PIECE_ROOK);
    put_piece(game->cur, 50, PIECE_KING | COLOUR_BLACK);
    eval_counts_t k;
    compute_eval_counts(game->cur, &k);
    EXPECT_EQ(k.king_sq[0], 4);
    EXPECT_EQ(k.king_sq[1], 50);
    destroy_game(game);
}

TEST(SharedTables, CentreTable) {
    // The four distinct rows, rank 1 (= rank 8) to rank 4 (= rank 5).
    const int rows[4][8] = {
        {0, 2, 4, 6, 6, 4, 2, 0},
        {2, 4, 6, 8, 8, 6, 4, 2},
        {4, 6, 8, 10, 10, 8, 6, 4},
        {6, 8, 10, 12, 12, 10, 8, 6},
    };
    for (int s = 0; s < 64; s++) {
        const int r = s / 8, f = s % 8;
        // Ranks 5 to 8 fold back onto rows 3 to 0. Square 35 (d5) has r = 4, which reads row 3,
        // file 3: 12. Square 60 (e8) reads row 0, file 4: 6.
        EXPECT_EQ(centre_table[s], rows[r < 4 ? r : 7 - r][f]) << s;
    }
    // Indexed by colour, with ranks counted from 0: white promotes on 7, black on 0.
    EXPECT_EQ(promotion_rank[0], 7);
    EXPECT_EQ(promotion_rank[1], 0);
}

TEST(SharedTables, PawnPenaltiesStopAfterTenPawns) {
    // 12 for each pawn up to 120 at index 10; indices 11 to 15 hold 0, not a capped value.
    const int isolated[16] = {0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 0, 0, 0, 0, 0};
    const int backward[16] = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 0, 0, 0, 0, 0};
    for (int k = 0; k < 16; k++) {
        EXPECT_EQ(isolated_pawn_penalty[k], isolated[k]) << k;
        EXPECT_EQ(backward_pawn_penalty[k], backward[k]) << k;
    }
}

TEST(SquareTableCache, StoreCopiesTheEntryWithItsOwnKey) {
    pst_cache_t* cache = pst_cache_new(8);
    EXPECT_EQ(cache->size, 8u);
    pst_entry_t e;
    for (int s = 0; s < 64; s++) {
        // The two arrays run in opposite directions within -32 to 31, so they fit int8_t and a
        // swap of white and black would show.
        e.white[s] = (int8_t)(s - 32);
        e.black[s] = (int8_t)(31 - s);
    }
    e.key = 0x1234567800000003ULL;
    pst_cache_store(cache, e.key, &e);
    const pst_entry_t* hit = pst_cache_probe(cache, e.key);
    // The slot is the key modulo the size: this key ends in 3, and with 8 entries it lands in slot
    // 3. ASSERT stops the test here on a miss, before memcmp reads through the pointer.
    ASSERT_EQ(hit, &cache->entries[3]);
    EXPECT_EQ(memcmp(hit, &e, sizeof(e)), 0);
    // Same slot, other high bits: the full key decides.
    EXPECT_EQ(pst_cache_probe(cache, 0x0000000000000003ULL), nullptr);
    // Adding 8 leaves the slot at 3 (11 modulo 8), so only the key comparison can turn this probe
    // away.
    EXPECT_EQ(pst_cache_probe(cache, 0x1234567800000003ULL + 8), nullptr);

    // The slot takes the entry's own key field, not the slot argument.
    pst_entry_t other = e;
    // 0x99 is 153, which belongs to slot 1 of 8. Finding it in slot 3 proves that the argument
    // chose the slot while the key came from the entry.
    other.key = 0x99;
    pst_cache_store(cache, 3, &other);
    EXPECT_EQ(cache->entries[3].key, 0x99u);
    // A slot holds one entry, so the second store has displaced the first.
    EXPECT_EQ(pst_cache_probe(cache, e.key), nullptr);

    // A null entry leaves the slot as it was. A null cache makes a store do nothing and a probe
    // miss.
    pst_cache_store(cache, 3, nullptr);
    EXPECT_EQ(cache->entries[3].key, 0x99u);
    pst_cache_store(nullptr, 3, &e);
    EXPECT_EQ(pst_cache_probe(nullptr, 3), nullptr);
    pst_cache_free(cache);
}

TEST(SquareTableCache, FreshCacheIsEmpty) {
    pst_cache_t* cache = pst_cache_new(PST_CACHE_ENTRIES);
    // Samples every 4099th slot. Empty slots carry key 0, so the non-zero key probed below has to
    // miss.
    for (uint64_t i = 0; i < cache->size; i += 4099) EXPECT_EQ(cache->entries[i].key, 0u) << i;
    EXPECT_EQ(pst_cache_probe(cache, 0x5555), nullptr);
    pst_cache_free(cache);
}

TEST(ScoreCache, StoreReplacesAndProbeComparesTheFullKey) {
    score_cache_t* cache = score_cache_new(4);
    EXPECT_EQ(cache->size, 4u);
    EXPECT_EQ(score_cache_probe(cache, 6), nullptr);
    // Keys 6, 2 and 10 all fall in slot 2 of 4. Key 2 must therefore miss while 6 is stored, and
    // storing 10 evicts 6 without any condition.
    score_cache_store(cache, 6, -321);
    score_entry_t* hit = score_cache_probe(cache, 6);
    ASSERT_EQ(hit, &cache->entries[2]);
    EXPECT_EQ(hit->value, -321);
    EXPECT_EQ(score_cache_probe(cache, 2), nullptr);
    score_cache_store(cache, 10, 77);  // same slot
    EXPECT_EQ(score_cache_probe(cache, 6), nullptr);
    // Checked with ASSERT because the next line dereferences the result of the same probe.
    ASSERT_NE(score_cache_probe(cache, 10), nullptr);
    EXPECT_EQ(score_cache_probe(cache, 10)->value, 77);
    score_cache_store(nullptr, 10, 1);
    EXPECT_EQ(score_cache_probe(nullptr, 10), nullptr);
    score_cache_free(cache);
}

}  // namespace
