// Bishop tables and term, queen attack sets, pinned pieces.
#include <gtest/gtest.h>

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "eval/bishops_queens.h"
#include "eval/eval_common.h"
#include "tests/test_support.h"

namespace {


// The bishop tables the term uses for the position of the FEN text.
pst_entry_t tables_for(const char* fen) {
    game_t* game = new_game_from_fen(fen);
    pst_entry_t out;
    build_bishop_tables(&out, game->cur, evaluate_pawn_structure(game));
    destroy_game(game);
    return out;
}

int bishop_term(const char* fen, uint64_t attacks[2], uint64_t xrays[2]) {
    game_t* game = new_game_from_fen(fen);
    const int32_t king_sq[2] = {king_square_of(game->cur, 0), king_square_of(game->cur, 1)};
    const int score = evaluate_bishops(game, evaluate_pawn_structure(game), king_sq, attacks, xrays);
    destroy_game(game);
    return score;
}

TEST(BishopTables, WithoutPawnsAreTheBaseTableAndItsMirror) {
    // A fresh game: the bishop table key of a pawnless board is its pawn key,
    // which must not be mistaken for an unwritten slot.
    game_t* game = new_game_from_fen("4k3/8/8/8/8/8/8/2B1K3 w - -");
    EXPECT_EQ(bishop_table_key(game->cur), game->cur->pawn_key);
    const int32_t king_sq[2] = {E1, E8};
    uint64_t attacks[2], xrays[2];
    evaluate_bishops(game, evaluate_pawn_structure(game), king_sq, attacks, xrays);
    const pst_entry_t* cached = pst_cache_probe(game->bishop_tables, game->cur->pawn_key);
    ASSERT_NE(cached, nullptr);
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(cached->white[s], bishop_base_table[s]) << s;
        EXPECT_EQ(cached->black[s], bishop_base_table[63 - s]) << s;
    }
    // Spot checks against the printed rows: b2 is 8 and d4 12 for white.
    EXPECT_EQ(cached->white[B2], 8);
    EXPECT_EQ(cached->white[D4], 12);
    EXPECT_EQ(cached->black[B7], 8);
    destroy_game(game);
}

struct table_case_t {
    const char* fen;
    int colour;
    int square;
    int value;
};

TEST(BishopTables, PawnDependentValues) {
    const table_case_t cases[] = {
        // Fianchetto: b3 and c2 give b2 base 8 + 8; the loose b3 and the
        // tight c2 (it defends b3) penalise only squares behind them.
        {"4k3/8/8/8/8/1P6/2P5/4K3 w - -", 0, B2, 16},
        // ... and the trap on a2 for a black bishop.
        {"4k3/8/8/8/8/1P6/2P5/4K3 w - -", 1, A2, -127},
        // With a2 as well the fianchetto is worth 15: 8 + 15.
        {"4k3/8/8/8/8/1P6/P1P5/4K3 w - -", 0, B2, 23},
        {"4k3/2p5/1p6/8/8/8/8/4K3 w - -", 1, B7, 16},
        {"4k3/p1p5/1p6/8/8/8/8/4K3 w - -", 1, B7, 23},
        // A white pawn on a7 is no help to black's fianchetto.
        {"4k3/P1p5/1p6/8/8/8/8/4K3 w - -", 1, B7, 16},
        // Start position: traps on a2 and h2; c1 = 4 - 10 (from d2) - 10
        // (from b2); d3 = 6 - 5 for the pawn on d2.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, A2, -127},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, H2, -127},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, C1, -16},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, D3, 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, D6, 1},
        // The lesser trap: b4 and c3 shut a black bishop in on a3.
        {"4k3/8/8/8/1P6/2P5/8/4K3 w - -", 1, A3, -80},
        {"4k3/8/8/8/8/1PP5/8/4K3 w - -", 1, A3, -80},
        {"4k3/8/5pp1/8/8/8/8/4K3 w - -", 0, H6, -80},
        {"4k3/8/5p2/6p1/8/8/8/4K3 w - -", 0, H6, -80},
        // The other six trap squares, each by both pairs of enemy pawns.
        {"4k3/1pp5/8/8/8/8/8/4K3 w - -", 0, A7, -127},
        {"4k3/2p5/1p6/8/8/8/8/4K3 w - -", 0, A7, -127},
        {"4k3/5pp1/8/8/8/8/8/4K3 w - -", 0, H7, -127},
        {"4k3/5p2/6p1/8/8/8/8/4K3 w - -", 0, H7, -127},
        {"4k3/8/8/8/8/8/5PP1/4K3 w - -", 1, H2, -127},
        {"4k3/8/8/8/8/6P1/5P2/4K3 w - -", 1, H2, -127},
        {"4k3/8/8/8/8/5PP1/8/4K3 w - -", 1, H3, -80},
        {"4k3/8/8/8/6P1/5P2/8/4K3 w - -", 1, H3, -80},
        {"4k3/8/1pp5/8/8/8/8/4K3 w - -", 0, A6, -80},
        {"4k3/8/2p5/1p6/8/8/8/4K3 w - -", 0, A6, -80},
        // Half a pair traps nothing: black's a2 keeps its base value 2.
        {"4k3/8/8/8/8/8/2P5/4K3 w - -", 1, A2, 2},
        // King-side fianchettos: 8 + 8, and 8 + 15 with the rook pawn.
        {"4k3/8/8/8/8/6P1/5P2/4K3 w - -", 0, G2, 16},
        {"4k3/8/8/8/8/6P1/5P1P/4K3 w - -", 0, G2, 23},
        {"4k3/5p2/6p1/8/8/8/8/4K3 w - -", 1, G7, 16},
        {"4k3/5p1p/6p1/8/8/8/8/4K3 w - -", 1, G7, 23},
        // The e-pawns at home shut in e3 and e6: 6 - 5.
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0, E3, 1},
        {"4k3/4p3/8/8/8/8/8/4K3 w - -", 1, E6, 1},
        // Outpost d5 from the pawn on e4: base 12 + 12/2 + 15 + 4/2 = 35.
        {"4k3/8/8/8/4P3/8/8/4K3 w - -", 0, D5, 35},
        // Black's outpost e4 from d5 counts its rank from black's side (7 - 3):
        // 12 + 6 + 15 + 4/2 = 35.
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", 1, E4, 35},
        // d4 defends e5, so d4 is tight and e5 loose. d4: 12 - 15 - 15 (its
        // own square along both steps) - 10 (from e5 down-left) = -28.
        {"4k3/8/8/4P3/3P4/8/8/4K3 w - -", 0, D4, -28},
        // c3: 6 - 15 (from d4) - 10 (from e5 two steps down-left) = -19.
        {"4k3/8/8/4P3/3P4/8/8/4K3 w - -", 0, C3, -19},
        // Loose c2 and e4 both reach c2 down-left: penalised once there
        // (-10), once more down-right (-10): 6 - 20 = -14.
        {"4k3/8/8/8/4P3/8/2P5/4K3 w - -", 0, C2, -14},
        // A pawn blocked head-on is tight: e4 loses 30 (12 - 30 = -18), the
        // blocking black e5 likewise in black's table (12 - 30).
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", 0, E4, -18},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", 1, E5, -18},
    };
    for (const table_case_t& c : cases) {
        const pst_entry_t t = tables_for(c.fen);
        EXPECT_EQ(c.colour ? t.black[c.square] : t.white[c.square], c.value)
            << c.fen << " colour " << c.colour << " square " << c.square;
    }
}

TEST(BishopTerm, CentralBishopCountsItsSquares) {
    // Bd4 is worth 12; it attacks 13 squares (c3, b2, a1, e5, f6, g7, h8 and
    // c5, b6, a7, e3, f2, g1), c3, e3, c5, f6 of the ring and e5 of the centre:
    // 12 + 13 + 4 + 1 = 30. Black has no bishop, so its sets are empty.
    uint64_t attacks[2] = {1, 1}, xrays[2] = {1, 1};
    EXPECT_EQ(bishop_term("4k3/p7/8/8/3B4/8/7P/4K3 w - -", attacks, xrays), 30);
    EXPECT_EQ(popcount64(attacks[0]), 13);
    EXPECT_EQ(attacks[0] & square_bit(D4), 0u);
    EXPECT_EQ(attacks[1], 0u);
    EXPECT_EQ(xrays[1], 0u);
}

TEST(BishopTerm, XraySquaresInTheRingCountHalfRoundedDown) {
    // Bd2 behind knights on c3 and e3, no pawns: base 8. Attacks c1, e1, c3,
    // e3 (4, two in the ring); x-rays e3-f4-g5-h6, c3-b4-a5, c1 and e1, of
    // which e3, f4 and c3 lie in the ring: 3 / 2 = 1. 8 + 4 + 2 + 1 = 15.
    uint64_t attacks[2], xrays[2];
    EXPECT_EQ(bishop_term("7k/8/8/8/8/2N1N3/3B4/7K w - -", attacks, xrays), 15);
    EXPECT_EQ(xrays[0], square_bit(E3) | square_bit(F4) | square_bit(G5) | square_bit(H6) | square_bit(C3) | square_bit(B4) | square_bit(A5) | square_bit(C1) |
                            square_bit(E1));
}

TEST(BishopTerm, BlackBishopsCountAgainstWhite) {
    // The mirror of the central bishop above, for black: -30.
    uint64_t attacks[2], xrays[2];
    EXPECT_EQ(bishop_term("4k3/7p/8/3b4/8/8/P7/4K3 w - -", attacks, xrays), -30);
    EXPECT_EQ(attacks[0], 0u);
    EXPECT_EQ(popcount64(attacks[1]), 13);
}

TEST(BishopTerm, NoBishopReturnsZeroAndLeavesThePairs) {
    uint64_t attacks[2] = {0x55, 0x66}, xrays[2] = {0x77, 0x88};
    EXPECT_EQ(bishop_term("4k3/pppppppp/8/8/8/8/PPPPPPPP/RN2K3 w - -", attacks, xrays), 0);
    EXPECT_EQ(attacks[0], 0x55u);
    EXPECT_EQ(attacks[1], 0x66u);
    EXPECT_EQ(xrays[0], 0x77u);
    EXPECT_EQ(xrays[1], 0x88u);
}

TEST(BishopTerm, EntryCachedWithOneColourServesBoth) {
    // White's Bf3 takes black's Bd5 (a capture of a piece keeps the pawn
    // key), and the tables get cached while only white has a bishop. Back on
    // the first position the cached entry must give what a fresh game gives.
    const char* fen = "4k3/pp6/8/3b4/8/5B2/PP6/4K3 w - -";
    const int32_t king_sq[2] = {E1, E8};
    uint64_t a[2], x[2];
    game_t* fresh = new_game_from_fen(fen);
    const int expected = evaluate_bishops(fresh, evaluate_pawn_structure(fresh), king_sq, a, x);
    destroy_game(fresh);

    game_t* game = new_game_from_fen(fen);
    const uint64_t key = bishop_table_key(game->cur);
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    const int i = find_move_by_squares(&list, F3, D5);
    ASSERT_GE(i, 0);
    make_move(game, list.moves[i]);
    ASSERT_EQ(bishop_table_key(game->cur), key);
    evaluate_bishops(game, evaluate_pawn_structure(game), king_sq, a, x);
    EXPECT_EQ(a[1], 0u);
    unmake_move(game);
    ASSERT_NE(pst_cache_probe(game->bishop_tables, key), nullptr);
    EXPECT_EQ(evaluate_bishops(game, evaluate_pawn_structure(game), king_sq, a, x), expected);
    destroy_game(game);
}

TEST(BishopTableKey, BlockedPawnsEnterTheKey) {
    // A white piece in front of a black pawn changes the key by that pawn's
    // square; the pawn key alone does not see it.
    game_t* game = new_game_from_fen("4k3/8/4p3/4N3/8/8/8/4K3 w - -");
    EXPECT_EQ(bishop_table_key(game->cur), game->cur->pawn_key ^ square_bit(E6));
    ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/4b3/4P3/4K3 w - -"), FEN_OK);
    EXPECT_EQ(bishop_table_key(game->cur), game->cur->pawn_key ^ square_bit(E2));
    destroy_game(game);
}

TEST(QueenTerm, FillsAttackAndXraySetsAndScoresNothing) {
    game_t* game = new_game_from_fen("4k3/8/8/8/8/8/8/3QK3 w - -");
    const int32_t king_sq[2] = {E1, E8};
    attack_maps_t maps = {};
    EXPECT_EQ(evaluate_queens(game, nullptr, king_sq, &maps), 0);
    // Qd1: rank a1-c1 and e1 (4), file d2-d8 (7), e2-h5 (4), c2-a4 (3).
    EXPECT_EQ(popcount64(maps.queen[0]), 18);
    EXPECT_EQ(maps.queen[0] & square_bit(D1), 0u);
    // X-rays: e1 through h1 behind the king, the line ends a1, d8, h5, a4,
    // and d1 itself (a file ray of length 0 toward rank 1).
    EXPECT_EQ(maps.queen_xray[0],
              square_bit(E1) | square_bit(F1) | square_bit(G1) | square_bit(H1) | square_bit(A1) | square_bit(D8) | square_bit(H5) | square_bit(A4) | square_bit(D1));
    EXPECT_EQ(maps.queen[1], 0u);
    EXPECT_EQ(maps.queen_xray[1], 0u);
    destroy_game(game);
}

TEST(QueenTerm, NoQueenWritesNothing) {
    game_t* game = new_game_from_fen("4k3/8/8/8/8/8/8/3RK3 w - -");
    const int32_t king_sq[2] = {E1, E8};
    attack_maps_t maps;
    memset(&maps, 0xAB, sizeof(maps));
    EXPECT_EQ(evaluate_queens(game, nullptr, king_sq, &maps), 0);
    for (int c = 0; c < 2; c++) {
        EXPECT_EQ(maps.queen[c], 0xABABABABABABABABULL);
        EXPECT_EQ(maps.queen_xray[c], 0xABABABABABABABABULL);
    }
    destroy_game(game);
}

}  // namespace
