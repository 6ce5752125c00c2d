// Rook and knight terms and their per-pawn-structure square tables.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "board/tables.h"
#include "board_test_util.h"
#include "eval/eval_common.h"
#include "test_support.h"

namespace {

int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

uint64_t bits(std::initializer_list<const char*> names) {
    uint64_t b = 0;
    for (const char* n : names) b |= 1ULL << sq(n);
    return b;
}

// Tables are written as they look from white's side: rank 8 first.
using rows_t = int[8][8];

void expect_table(const int8_t* table, const rows_t& rows, const char* what) {
    for (int r = 7; r >= 0; r--)
        for (int f = 0; f < 8; f++)
            EXPECT_EQ(table[8 * r + f], rows[7 - r][f]) << what << " at " << (char)('a' + f) << (r + 1);
}

struct built_t {
    game_t* game;
    const pawn_entry_t* entry;
    int32_t king_sq[2];
};

built_t set_up(const char* fen) {
    built_t b;
    EXPECT_EQ(check_fen(fen), FEN_OK) << fen;
    b.game = new_game_from_fen(fen);
    b.entry = evaluate_pawn_structure(b.game);
    b.king_sq[0] = king_square_of(b.game->cur, 0);
    b.king_sq[1] = king_square_of(b.game->cur, 1);
    return b;
}

pst_entry_t rook_tables_of(const char* fen) {
    built_t b = set_up(fen);
    pst_entry_t out;
    build_rook_tables(&out, b.game->cur, b.entry, b.king_sq);
    destroy_game(b.game);
    return out;
}

pst_entry_t knight_tables_of(const char* fen) {
    built_t b = set_up(fen);
    pst_entry_t out;
    build_knight_tables(&out, b.game->cur, b.entry);
    destroy_game(b.game);
    return out;
}

int rook_term(const char* fen, uint64_t pair[2], uint64_t xray[2]) {
    built_t b = set_up(fen);
    const int score = evaluate_rooks(b.game, b.entry, b.king_sq, pair, xray);
    destroy_game(b.game);
    return score;
}

TEST(SquareTables, SaturatingAddStaysInRange) {
    const struct {
        int8_t value;
        int delta;
        int8_t expected;
    } cases[] = {{100, 50, 127}, {-100, -50, -128}, {5, -3, 2}, {127, 0, 127}, {-128, 1, -127}};
    for (const auto& c : cases) EXPECT_EQ(saturate_add(c.value, c.delta), c.expected);
}

TEST(RookTables, StartPosition) {
    // Rank bonuses of the rearmost pawns are replaced by -5 between the pawns.
    const pst_entry_t t = rook_tables_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const rows_t expected = {
        {0, 0, 0, 0, 0, 0, 0, 0},         {-5, -5, -5, -5, -5, -5, -5, -5}, {-5, -5, -5, -5, -5, -5, -5, -5},
        {-5, -5, -5, -5, -5, -5, -5, -5}, {-5, -5, -5, -5, -5, -5, -5, -5}, {-5, -5, -5, -5, -5, -5, -5, -5},
        {-5, -5, -5, -5, -5, -5, -5, -5}, {0, 0, 0, 0, 0, 0, 0, 0},
    };
    expect_table(t.white, expected, "white");
    expect_table(t.black, expected, "black");
}

TEST(RookTables, OpenAndHalfOpenFiles) {
    // Kings e1/e8; white a2 b2, black b7 c7. Rearmost black pawn on rank 7 =
    // rank beside the black king: white +40 there. Rearmost white pawn on
    // rank 2 = rank beside the white king: black +40, and +20 more (X <= 4).
    // a: white pawns only (black +10 from a8 down to a2, white +2 on a2, a1);
    // b: both colours, -5 between b2 and b7; c: black pawns only (white +10
    // c1..c7, black +2 on c7, c8); d-h open: 25.
    const pst_entry_t t = rook_tables_of("4k3/1pp5/8/8/8/8/PP6/4K3 w - - 0 1");
    const rows_t white = {
        {0, 0, 0, 25, 25, 25, 25, 25},   {40, -5, 50, 25, 25, 25, 25, 25}, {0, -5, 10, 25, 25, 25, 25, 25},
        {0, -5, 10, 25, 25, 25, 25, 25}, {0, -5, 10, 25, 25, 25, 25, 25},  {0, -5, 10, 25, 25, 25, 25, 25},
        {2, -5, 10, 25, 25, 25, 25, 25}, {2, 0, 10, 25, 25, 25, 25, 25},
    };
    const rows_t black = {
        {10, 0, 2, 25, 25, 25, 25, 25},  {10, -5, 2, 25, 25, 25, 25, 25},  {10, -5, 0, 25, 25, 25, 25, 25},
        {10, -5, 0, 25, 25, 25, 25, 25}, {10, -5, 0, 25, 25, 25, 25, 25},  {10, -5, 0, 25, 25, 25, 25, 25},
        {70, -5, 60, 25, 25, 25, 25, 25}, {0, 0, 0, 25, 25, 25, 25, 25},
    };
    expect_table(t.white, white, "white");
    expect_table(t.black, black, "black");
}

TEST(RookTables, BlockedPassedAndDefendedPawns) {
    // Kings d1/d8. White a3 b2 e4 g5, black e5 h4; passers a3 b2 g5 h4.
    // Black's rearmost pawn e5 is not beside the black king: white +20 on
    // rank 5. White's rearmost b2 is: black +40 +20 on rank 2.
    // e4/e5 block each other: -5 on both squares, then -5 on rank 4 (white)
    // and on rank 5 (black). Passers: -7/-3 two and three squares ahead in
    // the owner's table; +20 in both tables behind them. a3 is defended by
    // b2: white -7 on a2.
    const pst_entry_t t = rook_tables_of("3k4/8/8/4p1P1/4P2p/P7/1P6/3K4 w - - 0 1");
    const rows_t white = {
        {0, 0, 25, 25, 0, 25, -3, 20},      {0, 0, 25, 25, 0, 25, -7, 20},   {-3, 0, 25, 25, 0, 25, 0, 20},
        {13, 17, 25, 25, -5, 25, 22, 40},   {-5, -12, 20, 20, -10, 20, 17, 5}, {2, 0, 25, 25, 0, 25, 22, 10},
        {15, 2, 25, 25, 0, 25, 22, 10},     {22, 22, 25, 25, 0, 25, 22, 10},
    };
    const rows_t black = {
        {10, 10, 25, 25, 0, 25, 10, 22}, {10, 10, 25, 25, 0, 25, 10, 22},  {10, 10, 25, 25, 0, 25, 10, 22},
        {5, 5, 20, 20, -10, 20, 5, 17},  {10, 10, 25, 25, -5, 25, 20, 2},  {10, 10, 25, 25, 0, 25, 20, 0},
        {80, 70, 25, 25, 60, 25, 80, 53}, {20, 20, 25, 25, 0, 25, 20, -3},
    };
    expect_table(t.white, white, "white");
    expect_table(t.black, black, "black");
}

TEST(RookTables, RearmostWhitePawnDecidesBothKingRankBonuses) {
    // Kings e1/e8 (u = 1, V = 6), one white a-pawn, files b-h open. The
    // white bonus on rank 7 needs the pawn above rank 4, the black one on
    // rank 2 needs it on rank 5 or lower; on rank 5 both apply.
    // a7 in T_w: rank bonus and the -7/-3 in front of the passer.
    // a2 in T_b: +20 on the pawn's rank or beside the white king, +20
    // behind the passer.
    const struct {
        const char* fen;
        int white_a7, black_a2;
    } cases[] = {
        {"4k3/8/8/8/P7/8/8/4K3 w - - 0 1", -3, 40},       // rank 4: black bonus only
        {"4k3/8/8/P7/8/8/8/4K3 w - - 0 1", 20 - 7, 40},   // rank 5: both
        {"4k3/8/P7/8/8/8/8/4K3 w - - 0 1", 20, 20},       // rank 6: white bonus only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const pst_entry_t t = rook_tables_of(c.fen);
        EXPECT_EQ(t.white[sq("a7")], c.white_a7);
        EXPECT_EQ(t.black[sq("a2")], c.black_a2);
        EXPECT_EQ(t.white[sq("b7")], 25);
    }
}

TEST(RookTables, KingsOnTheEdgeRanksAndDefendedBlackRookPawn) {
    // White king h8, black king a1: the ranks beside them stay on the board
    // (u = 7, V = 0). White b5 (X = 4: both bonuses), black g7 and h6.
    const pst_entry_t t = rook_tables_of("7K/6p1/7p/1P6/8/8/8/k7 w - - 0 1");
    // b1: +20 on rank V, +2 below the b5 pawn, +20 behind the passer.
    EXPECT_EQ(t.white[sq("b1")], 42);
    // b8: +20 on rank u, +10 down the file to b5.
    EXPECT_EQ(t.black[sq("b8")], 30);
    // h7 above h6, which g7 defends: +2 up the file, +20 behind the passer, -7.
    EXPECT_EQ(t.black[sq("h7")], 15);
}

TEST(RookTables, WithoutWhitePawnsBothKingRanksGainTheBonus) {
    // Black a7 only, kings e1/e8. White: +40 on rank 7 (beside the black
    // king) and, with no white pawn to decide, +20 there too; +10 up the
    // a-file to a7. Black: +20 on rank 2 beside the white king; +2 on a7, a8,
    // and a8 +20 behind the black passer.
    const pst_entry_t t = rook_tables_of("4k3/p7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(t.white[sq("a7")], 70);
    EXPECT_EQ(t.white[sq("a6")], 10);
    EXPECT_EQ(t.black[sq("a2")], 20);
    EXPECT_EQ(t.black[sq("a8")], 22);
    EXPECT_EQ(t.black[sq("a1")], 0);
    EXPECT_EQ(t.white[sq("e7")], 25);  // open file
}

TEST(RookTables, StackedBonusesSaturate) {
    // Six white passers on the e-file, king h1. Black e2: +40 +20 (rank
    // beside the white king) and +20 behind each of five passers above it:
    // 160, held at 127 instead of wrapping to -96. White e1: +2 and +20 x 6.
    const pst_entry_t t = rook_tables_of("k7/4P3/4P3/4P3/4P3/4P3/4P3/7K w - - 0 1");
    EXPECT_EQ(t.black[sq("e2")], 127);
    EXPECT_EQ(t.white[sq("e1")], 122);
}

TEST(RookTerm, StartPositionBalances) {
    uint64_t pair[2], xray[2];
    EXPECT_EQ(rook_term("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", pair, xray), 0);
}

TEST(RookTerm, MobilityTablesAndConnection) {
    // Without pawns every file is open: every table entry is 25.
    const struct {
        const char* fen;
        int expected;
    } cases[] = {
        // a4: 14 squares -> 32; a1: 7 -> 25; same file +10.
        {"4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", 67},
        // d1: 11 -> 29; a1: 10 -> 28; same rank +5.
        {"4k3/8/8/8/8/8/8/R2RK3 w - - 0 1", 62},
        // King c1 between: e1 12 -> 30, a1 9 -> 27, not connected.
        {"7k/8/8/8/8/8/8/R1K1R3 w - - 0 1", 57},
        // a8 (14 -> 32) sees a1 and sets the flag; the two lowest, a1 and h1,
        // share a rank: +5 although the king stands between them.
        // 32 + 30 + 27 + 5.
        {"R7/8/3k4/8/8/8/8/R1K4R w - - 0 1", 94},
        // Black a8: 8 squares -> -26; a4: 14 -> -32; same file -10.
        {"r3k3/8/8/8/r7/8/8/4K3 b - - 0 1", -68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        uint64_t pair[2], xray[2];
        EXPECT_EQ(rook_term(c.fen, pair, xray), c.expected);
    }
}

TEST(RookTerm, FillsBothColoursPairs) {
    uint64_t pair[2] = {~0ULL, ~0ULL}, xray[2] = {~0ULL, ~0ULL};
    rook_term("4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", pair, xray);
    const uint64_t a_file = 0x0101010101010101ULL;
    const uint64_t rank4_east = 0xFEULL << 24, rank1_b_to_e = 0x1EULL;
    EXPECT_EQ(pair[0], a_file | rank4_east | rank1_b_to_e);
    EXPECT_EQ(pair[1], 0u);
    // a1 x-rays: itself (west end), e1..h1 past the king, a4..a8 past the
    // other rook; a4 x-rays: a8, a1, h4 and itself (west end).
    EXPECT_EQ(xray[0], bits({"a1", "e1", "f1", "g1", "h1", "a4", "a5", "a6", "a7", "a8", "h4"}));
    EXPECT_EQ(xray[1], 0u);
}

TEST(RookTerm, NoRookLeavesPairsAndCacheAlone) {
    built_t b = set_up("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1");
    uint64_t pair[2] = {11, 22}, xray[2] = {33, 44};
    EXPECT_EQ(evaluate_rooks(b.game, b.entry, b.king_sq, pair, xray), 0);
    EXPECT_EQ(pair[0], 11u);
    EXPECT_EQ(pair[1], 22u);
    EXPECT_EQ(xray[0], 33u);
    EXPECT_EQ(xray[1], 44u);
    EXPECT_EQ(pst_cache_probe(b.game->rook_tables, rook_table_key(b.game->cur, b.king_sq)), nullptr);
    destroy_game(b.game);
}

TEST(RookTerm, KeyFollowsKingRanksAndKeepsThirtyTwoBits) {
    board_t board;
    set_initial_position(&board);
    const int32_t home[2] = {sq("e1"), sq("e8")};
    const int32_t along_rank[2] = {sq("d1"), sq("g8")};
    const int32_t white_up[2] = {sq("e2"), sq("e8")};
    const int32_t black_down[2] = {sq("e1"), sq("e7")};
    const uint64_t key = rook_table_key(&board, home);
    EXPECT_EQ(rook_table_key(&board, along_rank), key);
    EXPECT_NE(rook_table_key(&board, white_up), key);
    EXPECT_NE(rook_table_key(&board, black_down), key);
    for (const int32_t* ks : {home, white_up, black_down}) {
        const uint64_t k = rook_table_key(&board, ks);
        EXPECT_EQ(k >> 32, (k & 0x80000000ULL) ? 0xFFFFFFFFULL : 0u);
    }
}

TEST(RookTerm, ReadsThePairStoredUnderItsKey) {
    // A hit uses the cached pair as it is: a pair of 100s stored under the
    // position's key scores 100 per rook instead of the built 25.
    built_t b = set_up("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    pst_entry_t fake;
    fake.key = rook_table_key(b.game->cur, b.king_sq);
    memset(fake.white, 100, 64);
    memset(fake.black, 100, 64);
    pst_cache_store(b.game->rook_tables, fake.key, &fake);
    uint64_t pair[2], xray[2];
    // a1: a2..a8 and b1..e1, 11 squares: 11 - 7 + 100.
    EXPECT_EQ(evaluate_rooks(b.game, b.entry, b.king_sq, pair, xray), 104);
    destroy_game(b.game);
}

TEST(RookTerm, MissStoresThePairUnderItsKey) {
    built_t b = set_up("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    uint64_t pair[2], xray[2];
    EXPECT_EQ(evaluate_rooks(b.game, b.entry, b.king_sq, pair, xray), 11 - 7 + 25);
    const uint64_t key = rook_table_key(b.game->cur, b.king_sq);
    const pst_entry_t* cached = pst_cache_probe(b.game->rook_tables, key);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->key, key);
    EXPECT_EQ(cached->white[sq("a1")], 25);
    destroy_game(b.game);
}

TEST(KnightTables, StartPosition) {
    // b1: centre 2, two safe jumps (a3, c3): 2 - (10 + 1) = -9. c3 keeps its
    // centre value 8: six of its jumps are safe.
    const pst_entry_t t = knight_tables_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(t.white[sq("b1")], -9);
    EXPECT_EQ(t.white[sq("g1")], -9);
    EXPECT_EQ(t.black[sq("b8")], -9);
    EXPECT_EQ(t.black[sq("g8")], -9);
    EXPECT_EQ(t.white[sq("c3")], 8);
    uint64_t pair[2] = {~0ULL, ~0ULL};
    built_t b = set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(evaluate_knights(b.game, b.entry, b.king_sq, pair), 0);
    EXPECT_EQ(pair[0], knight_attacks[sq("b1")] | knight_attacks[sq("g1")]);
    EXPECT_EQ(pair[1], knight_attacks[sq("b8")] | knight_attacks[sq("g8")]);
    destroy_game(b.game);
}

TEST(KnightTables, OutpostsPassersAndUnsafeSquares) {
    // A lone white pawn on e4: white outposts d5 and f5. Black's unsafe
    // squares are d5 and f5; e4 is passed and weak.
    const pst_entry_t t = knight_tables_of("k7/8/8/8/4P3/8/8/K7 w - - 0 1");
    const struct {
        const char* square;
        bool white;
        int expected;
    } cases[] = {
        // f5: centre 10, rank 5 +2, outpost 10/2 + 15 + 4/2 = 22.
        {"f5", true, 34},
        // d5: 12 + 2 + (6 + 15 + 2 = 23).
        {"d5", true, 37},
        // e3: centre 10, a jump from both outposts: +11 +11.
        {"e3", true, 32},
        // d6: 10 + 2 + 11 (a jump from f5).
        {"d6", true, 23},
        // Black c6: centre 8, +3 as a jump from e5 (in front of the passer).
        {"c6", false, 11},
        // Black d3: centre 10, rank 3 +2, +3 from e5.
        {"d3", false, 15},
        // Black c3: 8 + 2, +1 as a jump from the weak e4 pawn.
        {"c3", false, 11},
        // Black g7: three safe jumps: 4 - 4/2.
        {"g7", false, 2},
        // Black h4: 6 + 2, three safe jumps: - 6/2.
        {"h4", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.square);
        EXPECT_EQ((c.white ? t.white : t.black)[sq(c.square)], c.expected);
    }
}

TEST(KnightTables, TrappedCorners) {
    // White b3 c2 f2. a1: both jumps on own pawns: -50, replacing the +9 the
    // b3 outpost gave it. h1: one safe jump (g3): 9 (from the g3 outpost)
    // - 20 = -11.
    const pst_entry_t t = knight_tables_of("k6K/8/8/8/8/1P6/2P2P2/8 w - - 0 1");
    EXPECT_EQ(t.white[sq("a1")], -50);
    EXPECT_EQ(t.white[sq("h1")], -11);
}

TEST(KnightTerm, ScoresBothColours) {
    // T_w[f5] 34 - T_b[g7] 2.
    built_t b = set_up("k7/6n1/8/5N2/4P3/8/8/K7 w - - 0 1");
    uint64_t pair[2];
    EXPECT_EQ(evaluate_knights(b.game, b.entry, b.king_sq, pair), 32);
    EXPECT_EQ(pair[0], knight_attacks[sq("f5")]);
    EXPECT_EQ(pair[1], knight_attacks[sq("g7")]);
    destroy_game(b.game);
}

TEST(KnightTerm, NoKnightLeavesPairAlone) {
    built_t b = set_up("k7/8/8/8/4P3/8/8/K7 w - - 0 1");
    uint64_t pair[2] = {5, 6};
    EXPECT_EQ(evaluate_knights(b.game, b.entry, b.king_sq, pair), 0);
    EXPECT_EQ(pair[0], 5u);
    EXPECT_EQ(pair[1], 6u);
    EXPECT_EQ(pst_cache_probe(b.game->knight_tables, b.game->cur->pawn_key), nullptr);
    destroy_game(b.game);
}

TEST(KnightTerm, PairCachedWithWhiteKnightsOnlyServesBlackKnights) {
    // Cache the pair while only a white knight stands, then add a black
    // knight without changing the pawn key: the cached black table must give
    // what a fresh build gives.
    const char* both = "k7/6n1/8/5N2/4P3/8/8/K7 w - - 0 1";
    built_t fresh = set_up(both);
    uint64_t pair[2];
    const int expected = evaluate_knights(fresh.game, fresh.entry, fresh.king_sq, pair);
    destroy_game(fresh.game);

    built_t b = set_up("k7/8/8/5N2/4P3/8/8/K7 w - - 0 1");
    evaluate_knights(b.game, b.entry, b.king_sq, pair);
    const uint64_t key = b.game->cur->pawn_key;
    put_piece(b.game->cur, sq("g7"), PIECE_KNIGHT | COLOUR_BLACK);
    b.game->cur->pawn_key = key;
    EXPECT_EQ(evaluate_knights(b.game, b.entry, b.king_sq, pair), expected);
    destroy_game(b.game);
}

// The three terms and their attack pairs of one position.
struct terms_t {
    int score[3];
    uint64_t pairs[5][2];
};

terms_t piece_terms(game_t* game) {
    terms_t t = {};
    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    const int32_t king_sq[2] = {king_square_of(game->cur, 0), king_square_of(game->cur, 1)};
    t.score[0] = evaluate_rooks(game, entry, king_sq, t.pairs[0], t.pairs[1]);
    t.score[1] = evaluate_knights(game, entry, king_sq, t.pairs[2]);
    t.score[2] = evaluate_bishops(game, entry, king_sq, t.pairs[3], t.pairs[4]);
    return t;
}

void use_tiny_caches(game_t* game, uint64_t slots) {
    for (pst_cache_t** c : {&game->rook_tables, &game->knight_tables, &game->bishop_tables}) {
        pst_cache_free(*c);
        *c = pst_cache_new(slots);
    }
}

TEST(SquareTableCaches, SharedSlotsGiveWhatAFreshBuildGives) {
    // Random games with four-slot caches make many structures and king ranks
    // meet in one slot; every position must score as it does with empty caches.
    std::mt19937 rng(2103);
    game_t* game = new_game_from_fen(nullptr);
    game_t* fresh = new_game_from_fen(nullptr);
    use_tiny_caches(game, 4);
    int positions = 0;
    for (const std::string& start : board_test::random_game_starts()) {
        for (int g = 0; g < 4; g++) {
            board_test::set_position(game, start);
            board_test::random_walk(game, rng, 80, [&](game_t* walked) {
                *fresh->cur = *walked->cur;
                use_tiny_caches(fresh, 1);
                const terms_t a = piece_terms(walked), b = piece_terms(fresh);
                positions++;
                ASSERT_EQ(memcmp(a.score, b.score, sizeof(a.score)), 0) << board_test::fen_of(walked);
                ASSERT_EQ(memcmp(a.pairs, b.pairs, sizeof(a.pairs)), 0) << board_test::fen_of(walked);
            });
        }
    }
    EXPECT_GT(positions, 2000);
    destroy_game(game);
    destroy_game(fresh);
}

}  // namespace
