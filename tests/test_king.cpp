// King square tables and the king-zone danger.
#include <gtest/gtest.h>

#include <cstring>

#include "board/tables.h"
#include "eval/eval_common.h"
#include "eval/king.h"
#include "tests/test_support.h"

extern pst_entry_t king_pst_scratch;

namespace {


constexpr uint8_t FILE_BIT_A = 1, FILE_BIT_B = 2, FILE_BIT_D = 8, FILE_BIT_E = 16, FILE_BIT_F = 32;

// A pawn entry with only the file bytes the king tables read.
pawn_entry_t files(uint8_t open, uint8_t half_open_white, uint8_t half_open_black) {
    pawn_entry_t e = {};
    e.open_files = open;
    e.half_open_white = half_open_white;
    e.half_open_black = half_open_black;
    return e;
}

TEST(KingDangerTable, ValuesAndLength) {
    const int expected_head[10] = {0, 2, 3, 6, 12, 18, 25, 37, 50, 75};
    for (int n = 0; n < 10; n++) EXPECT_EQ(king_danger_table[n], expected_head[n]) << n;
    EXPECT_EQ(king_danger_table[10], 100);
    EXPECT_EQ(king_danger_table[20], 350);
    EXPECT_EQ(king_danger_table[30], 600);
    EXPECT_EQ(king_danger_table[39], 600);
    EXPECT_EQ(sizeof(king_danger_table) / sizeof(king_danger_table[0]), 40u);
}

TEST(KingAttackPatternWeight, ByEnemyKinds) {
    const int ones[] = {6, 7, 9, 20, 21}, twos[] = {10, 11, 12, 22, 23, 24};
    const int threes[] = {13, 14, 15, 25, 26, 27, 28, 29, 30, 31};
    const int zeros[] = {0, 1, 2, 3, 4, 5, 8, 16, 17, 18, 19};
    for (int i : ones) EXPECT_EQ(king_attack_pattern_weight[i], 1) << i;
    for (int i : twos) EXPECT_EQ(king_attack_pattern_weight[i], 2) << i;
    for (int i : threes) EXPECT_EQ(king_attack_pattern_weight[i], 3) << i;
    for (int i : zeros) EXPECT_EQ(king_attack_pattern_weight[i], 0) << i;
}

TEST(KingTables, LowPhaseCopiesTheCentreTable) {
    for (int p : {0, 3, 6}) {
        const pawn_entry_t e = files(0xFF, 0, 0);
        build_king_tables(&e, p);
        for (int s = 0; s < 64; s++) {
            EXPECT_EQ(king_pst_scratch.white[s], centre_table[s]) << p << " " << s;
            EXPECT_EQ(king_pst_scratch.black[s], centre_table[s]) << p << " " << s;
        }
    }
}

struct king_value_case_t {
    pawn_entry_t entry;
    int phase;
    int colour;
    int square;
    int value;
};

TEST(KingTables, BaseFilesAndBlend) {
    const pawn_entry_t closed = files(0, 0, 0);
    const king_value_case_t cases[] = {
        // Base -2 r r, back rank by file, no file term at full phase.
        {closed, 16, 0, E1, -5},
        {closed, 16, 0, G1, 0},
        {closed, 16, 0, E4, -18},
        {closed, 16, 0, A8, -98},
        {closed, 16, 1, E8, -5},
        {closed, 16, 1, D8, -7},
        {closed, 16, 1, E1, -98},
        {closed, 16, 1, E5, -18},
        // Open e-file: -20 on it, -15 beside it, nothing further away.
        {files(FILE_BIT_E, 0, 0), 16, 0, E2, -22},  // -2 - 20
        {files(FILE_BIT_E, 0, 0), 16, 0, D2, -17},  // -2 - 15
        {files(FILE_BIT_E, 0, 0), 16, 1, F7, -17},  // -2 - 15
        {files(FILE_BIT_E, 0, 0), 16, 0, C2, -2},
        // Open d- and f-files: e lies beside both and still loses 15 once.
        {files(FILE_BIT_D | FILE_BIT_F, 0, 0), 16, 0, E3, -23},  // -8 - 15
        // Black pawns only on e: -20 for white, -10 for black; white only the reverse.
        {files(0, FILE_BIT_E, 0), 16, 0, E2, -22},
        {files(0, FILE_BIT_E, 0), 16, 1, E7, -12},
        {files(0, 0, FILE_BIT_E), 16, 0, E2, -12},
        {files(0, 0, FILE_BIT_E), 16, 1, E7, -22},
        // Blend (centre x (16 - p) + T x (p - 6)) / 10, truncated toward zero.
        {closed, 11, 0, E1, 0},     // (6 x 5 - 5 x 5) / 10 = 5 / 10
        {closed, 11, 0, A8, -49},   // (0 - 98 x 5) / 10
        {closed, 13, 0, E5, -18},   // (12 x 3 - 32 x 7) / 10 = -188 / 10
        {closed, 7, 0, A2, 1},      // (2 x 9 - 2 x 1) / 10 = 16 / 10
        // Above 16 the centre weighs negative: (6 x -2 - 98 x 12) / 10 = -118.
        {closed, 18, 0, D8, -118},
    };
    for (const king_value_case_t& c : cases) {
        build_king_tables(&c.entry, c.phase);
        const int8_t* t = c.colour ? king_pst_scratch.black : king_pst_scratch.white;
        EXPECT_EQ(t[c.square], c.value) << "phase " << c.phase << " colour " << c.colour << " square " << c.square;
    }
}

TEST(KingTables, ValuesBeyondTheByteSaturate) {
    // Open a-file, black pawns only on b: white's b8 is -98 - 15 - 20 = -133,
    // which must stay strongly negative rather than wrap to +123.
    const pawn_entry_t e = files(FILE_BIT_A, FILE_BIT_B, 0);
    build_king_tables(&e, 16);
    EXPECT_EQ(king_pst_scratch.white[B8], -128);
    // The same for black's b1 with white pawns only on b.
    const pawn_entry_t m = files(FILE_BIT_A, 0, FILE_BIT_B);
    build_king_tables(&m, 16);
    EXPECT_EQ(king_pst_scratch.black[B1], -128);
    // Far above 16 the blend itself leaves the byte: open a-file at p = 18,
    // white a8: (0 - 118 x 12) / 10 = -141.
    const pawn_entry_t o = files(FILE_BIT_A, 0, 0);
    build_king_tables(&o, 18);
    EXPECT_EQ(king_pst_scratch.white[A8], -128);
    // Fifteen queens a side give p = 60: a8 is (0 - 118 x 54) / 10, far
    // below the byte; g1 (centre 2, back rank 0) is (2 x -44) / 10 = -8.
    build_king_tables(&o, 60);
    EXPECT_EQ(king_pst_scratch.white[A8], -128);
    EXPECT_EQ(king_pst_scratch.white[G1], -8);
}

TEST(KingSafety, StartPositionIsZero) {
    game_t* game = new_game_from_fen(nullptr);
    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    attack_maps_t maps = {};
    maps.pawn[0] = 0xFF0000ULL;
    maps.pawn[1] = 0xFF0000000000ULL;
    const int32_t king_sq[2] = {E1, E8};
    EXPECT_EQ(king_danger_count(game->cur, &maps, 0, E1, E8), 0);
    EXPECT_EQ(king_danger_count(game->cur, &maps, 1, E8, E1), 0);
    EXPECT_EQ(evaluate_king_safety(game, entry, &maps, king_sq, 16), 0);
    destroy_game(game);
}

TEST(KingSafety, LowPhaseReadsTheCentreTableOnly) {
    // p = 2: tables are the centre table and there is no danger term, however
    // much attacks the zone. Ke1 (6) against Kd5 (12).
    game_t* game = new_game_from_fen("8/8/8/3k4/8/8/8/R3K2R w - -");
    attack_maps_t maps;
    memset(&maps, 0xFF, sizeof(maps));
    const int32_t king_sq[2] = {E1, D5};
    EXPECT_EQ(evaluate_king_safety(game, evaluate_pawn_structure(game), &maps, king_sq, 2), -6);
    destroy_game(game);
}

TEST(KingDangerCount, ShieldedKingCountsItsRank) {
    game_t* game = new_game_from_fen("4k3/8/3ppp2/8/8/3PPP2/8/4K3 w - -");
    attack_maps_t maps = {};
    // White king on e2 behind d3, e3, f3: n = 2 x 1; black's on e7: 2 x (7 - 6).
    EXPECT_EQ(king_danger_count(game->cur, &maps, 0, E2, E8), 2);
    EXPECT_EQ(king_danger_count(game->cur, &maps, 1, E7, E1), 2);
    destroy_game(game);
}

TEST(KingDangerCount, CountsAttacksDefendersHolesAndKinds) {
    // White Kg1 behind f2 and g2 with h2 open. Black's queen reaches h2, g2
    // and f1, a black knight h2; a white rook covers f1. Zone f1, h1, f2, g2, h2.
    // A = 3 (h2, g2, f1), B = 2 (h2, g2), H = 1 (h2), rank 0, kinds 2 + 8 -> 2.
    game_t* game = new_game_from_fen("q5k1/8/8/8/8/8/5PP1/6K1 w - -");
    attack_maps_t maps = {};
    maps.queen[1] = square_bit(H2) | square_bit(G2) | square_bit(F1);
    maps.knight[1] = square_bit(H2);
    maps.rook[0] = square_bit(F1);
    EXPECT_EQ(king_danger_count(game->cur, &maps, 0, G1, G8), 3 + 2 + 1 + 0 + 2);
    // The enemy king next to the zone adds to A and to the kinds: g3 reaches
    // f2, g2, h2, so A = 4 (f2 too) and the kinds are 2 + 8 + 16 -> 3.
    EXPECT_EQ(king_danger_count(game->cur, &maps, 0, G1, G3), 4 + 2 + 1 + 0 + 3);
    destroy_game(game);
}

TEST(KingDangerCount, StaysInsideTheTableWhenEverythingAttacks) {
    // Every enemy set full, nothing defended, king on e7 with an empty rank
    // in front: 8 + 8 + 3 + 12 + 3 = 34, the most any king can collect.
    game_t* game = new_game_from_fen("8/4K3/8/8/8/8/8/k7 w - -");
    attack_maps_t maps = {};
    maps.pawn[1] = maps.knight[1] = maps.bishop[1] = maps.rook[1] = maps.queen[1] = ~0ULL;
    EXPECT_EQ(king_danger_count(game->cur, &maps, 0, E7, E5), 34);
    destroy_game(game);
}

// The danger part of evaluate_king_safety: the whole term less the two table values.
int danger_at(game_t* game, const attack_maps_t* maps, const int32_t king_sq[2], int phase) {
    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    const int kt = evaluate_king_safety(game, entry, maps, king_sq, phase);
    const pst_entry_t* t = pst_cache_probe(game->king_tables, king_table_key(game->cur, phase));
    EXPECT_NE(t, nullptr);
    return t ? kt - (t->white[king_sq[0]] - t->black[king_sq[1]]) : 0;
}

TEST(KingSafety, DangerWeightedByPhaseAndEnemyQueen) {
    // White's count is 8 (table 50, as above); black's king on g8 with an
    // empty rank in front counts 3 (table 6).
    // With a black queen: -(p - 8) x 50 / 8; no white queen: (p - 8) x 6 / 16.
    attack_maps_t maps = {};
    maps.queen[1] = square_bit(H2) | square_bit(G2) | square_bit(F1);
    maps.knight[1] = square_bit(H2);
    maps.rook[0] = square_bit(F1);
    const int32_t king_sq[2] = {G1, G8};
    game_t* game = new_game_from_fen("q5k1/8/8/8/8/8/5PP1/6K1 w - -");
    ASSERT_EQ(king_danger_count(game->cur, &maps, 1, G8, G1), 3);
    EXPECT_EQ(danger_at(game, &maps, king_sq, 8), 0);
    EXPECT_EQ(danger_at(game, &maps, king_sq, 9), -6 + 0);    // -50/8, 6/16
    EXPECT_EQ(danger_at(game, &maps, king_sq, 12), -25 + 1);  // -200/8, 24/16
    EXPECT_EQ(danger_at(game, &maps, king_sq, 16), -50 + 3);  // -400/8, 48/16
    destroy_game(game);

    // Without the black queen on the board white's danger is halved.
    game = new_game_from_fen("6k1/8/8/8/8/8/5PP1/6K1 w - -");
    EXPECT_EQ(danger_at(game, &maps, king_sq, 16), -25 + 3);  // -400/16
    destroy_game(game);
}

TEST(KingSafety, PhaseSelectsItsOwnCacheEntry) {
    game_t* game = new_game_from_fen("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -");
    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    attack_maps_t maps = {};
    const int32_t king_sq[2] = {E1, E8};
    evaluate_king_safety(game, entry, &maps, king_sq, 16);
    EXPECT_NE(pst_cache_probe(game->king_tables, king_table_key(game->cur, 16)), nullptr);
    EXPECT_EQ(pst_cache_probe(game->king_tables, king_table_key(game->cur, 12)), nullptr);
    evaluate_king_safety(game, entry, &maps, king_sq, 12);
    const pst_entry_t* t12 = pst_cache_probe(game->king_tables, king_table_key(game->cur, 12));
    ASSERT_NE(t12, nullptr);
    // At p = 12 white's e1 blends to (6 x 4 - 5 x 6) / 10 = 0.
    EXPECT_EQ(t12->white[E1], 0);
    destroy_game(game);
}

}  // namespace
