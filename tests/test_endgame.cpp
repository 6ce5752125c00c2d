// Endgame recognisers, drawish scaling and the half-move-clock fade.
#include <gtest/gtest.h>

#include "board/tables.h"
#include "eval/endgame.h"
#include "eval/eval_common.h"
#include "tests/test_support.h"

namespace {

game_t* game_at(const char* fen) { return new_root_game_from_fen(fen); }

int eval_fen(const char* fen) {
    game_t* game = game_at(fen);
    const int score = evaluate(game, game->side, -100000, 100000);
    destroy_game(game);
    return score;
}

struct lone_result_t {
    bool decided;
    int verdict;
};

lone_result_t lone_king(const char* fen) {
    game_t* game = game_at(fen);
    eval_counts_t k;
    compute_eval_counts(game->cur, &k);
    lone_result_t r = {false, 12345};
    r.decided = evaluate_lone_king(game->cur, game->side >> 7, &k, k.king_sq, &r.verdict);
    destroy_game(game);
    return r;
}

// The attack maps evaluate hands to the endgame rules, from the piece terms.
void fill_maps(game_t* game, const eval_counts_t* k, attack_maps_t* maps) {
    *maps = {};
    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    evaluate_rooks(game, entry, k->king_sq, maps->rook, maps->rook_xray);
    evaluate_knights(game, entry, k->king_sq, maps->knight);
    evaluate_bishops(game, entry, k->king_sq, maps->bishop, maps->bishop_xray);
    evaluate_queens(game, entry, k->king_sq, maps);
}

struct scaled_t {
    int score;
    bool return_now;
};

scaled_t scale(const char* fen, int score) {
    game_t* game = game_at(fen);
    eval_counts_t k;
    compute_eval_counts(game->cur, &k);
    attack_maps_t maps;
    fill_maps(game, &k, &maps);
    scaled_t r = {0, false};
    r.score = scale_drawish_endings(game->cur, game->side >> 7, &k, k.king_sq, &maps, score, &r.return_now);
    destroy_game(game);
    return r;
}

struct verdict_case_t {
    const char* fen;
    int score;
};

TEST(LoneKing, DeadDrawsScoreZeroWhoeverMoves) {
    const char* fens[] = {
        "8/8/8/4k3/8/8/8/4K3 w - -",   "8/8/8/4k3/8/8/8/4K3 b - -",   "8/8/8/4k3/8/8/8/3NK3 w - -",
        "8/8/8/4k3/8/8/8/3NK3 b - -",  "8/8/8/4k3/8/8/8/3BK3 w - -",  "8/8/8/4k3/8/8/8/3BK3 b - -",
        "8/8/8/4k3/8/8/8/2NNK3 w - -", "8/8/8/4k3/8/8/8/2NNK3 b - -", "8/8/8/4K3/8/8/8/2nnk3 w - -",
    };
    for (const char* fen : fens) {
        const lone_result_t r = lone_king(fen);
        EXPECT_TRUE(r.decided) << fen;
        EXPECT_EQ(r.verdict, 0) << fen;
        EXPECT_EQ(eval_fen(fen), 0) << fen;
    }
}

TEST(LoneKing, DriveToTheEdgeAndTheKnightBishopCorner) {
    const verdict_case_t cases[] = {
        // KR v K, lone king e4 (rank index 3: 2 x |36 - 42| = 12), kings 2 apart:
        // 550 + 12 - 16.
        {"8/8/8/8/4k3/8/2K5/7R w - -", 546},
        {"8/8/8/8/4k3/8/2K5/7R b - -", -546},
        // Lone king on the back rank: 550 + 84 - 8 x 2.
        {"4k3/8/2K5/8/8/8/8/7R w - -", 618},
        // Two rooks: 1100 + 84 - 16.
        {"4k3/8/2K5/8/8/8/8/6RR w - -", 1168},
        // Knight and dark-squared bishop (c1): a1 and h8 are the mating corners.
        {"8/8/8/8/8/2K5/8/k1BN4 w - -", 334},  // 10 x 35 - 8 x 2
        {"7k/8/5K2/8/8/8/8/2BN4 w - -", 334},
        {"7k/8/5K2/8/8/8/8/2BN4 b - -", -334},
        {"8/8/8/8/8/5K2/8/2BN3k w - -", -16},  // h1: only the distance counts
        // Light-squared bishop (d1): the corners change places.
        {"8/8/8/8/8/5K2/8/2NB3k w - -", 334},
        {"8/8/8/8/8/2K5/8/k1NB4 w - -", -16},
    };
    for (const verdict_case_t& c : cases) {
        const lone_result_t r = lone_king(c.fen);
        EXPECT_TRUE(r.decided) << c.fen;
        EXPECT_EQ(r.verdict, c.score) << c.fen;
        EXPECT_EQ(eval_fen(c.fen), c.score) << c.fen;
    }
}

TEST(LoneKing, PawnEndings) {
    struct case_t {
        const char* fen;
        bool decided;
    };
    const case_t cases[] = {
        // The black king stands in front of the pawn; white reaches no key square.
        {"8/8/8/4k3/4P3/8/8/4K3 w - -", true},
        // Black to move, already in front of the pawn on e6.
        {"8/8/4k3/8/4P3/8/8/4K3 b - -", true},
        // Black to move behind the pawn: the rule does not see the capture.
        {"8/8/8/8/4P3/4k3/8/4K3 b - -", false},
        // The white king already on a key square (d6): no verdict.
        {"4k3/8/3K4/8/4P3/8/8/8 w - -", false},
        // Outside the square of the pawn: the pawn runs, no verdict.
        {"8/4P3/8/8/8/8/k7/4K3 w - -", false},
        // Inside the square, but off the pawn's path.
        {"k7/8/8/8/8/4P3/8/4K3 w - -", false},
        // A pawn on the seventh has no key squares; the black king covers e8.
        {"4k3/4P3/8/8/8/8/8/4K3 w - -", true},
        // Black's pawn, mirrored: the white king on e4 in front of e5.
        {"4k3/8/8/4p3/4K3/8/8/8 b - -", true},
        // Rook pawn, lone king in the corner: always a draw without the right bishop.
        {"1k6/8/8/8/P7/8/8/4K3 w - -", true},
        {"1k6/8/8/8/P7/8/8/2B1K3 w - -", true},   // c1 is dark, a8 light
        {"1k6/8/8/8/P7/8/8/3BK3 w - -", false},   // d1 is light: the bishop covers a8
        // Black's h-pawn with the white king in the corner on h1.
        {"8/8/8/8/8/5k2/7p/7K w - -", true},
        // A knight or a rook on the board: no verdict.
        {"8/8/8/4k3/4P3/8/8/3NK3 w - -", false},
        {"8/8/8/4k3/4P3/8/8/3RK3 w - -", false},
        // Two pawns: the normal evaluation.
        {"8/8/8/4k3/4P3/8/3P4/4K3 w - -", false},
    };
    for (const case_t& c : cases) {
        const lone_result_t r = lone_king(c.fen);
        EXPECT_EQ(r.decided, c.decided) << c.fen;
        if (r.decided) {
            EXPECT_EQ(r.verdict, 0) << c.fen;
        }
    }
}

TEST(DrawishEndings, LoneMinorPiece) {
    // A knight without pawns cannot win however far ahead.
    EXPECT_EQ(scale("7k/ppp5/8/8/8/8/8/3NK3 w - -", 300).score, 0);
    // Not ahead: nothing changes.
    EXPECT_EQ(scale("7k/ppp5/8/8/8/8/8/3NK3 w - -", -300).score, -300);
    // Dark bishop (c1) with an a-pawn queening on light a8: a tenth.
    EXPECT_EQ(scale("6k1/6p1/8/8/P7/8/8/2B1K3 w - -", 505).score, 50);
    // The right bishop (d1): no change; pawns on both rook files: no change.
    EXPECT_EQ(scale("6k1/6p1/8/8/P7/8/8/3BK3 w - -", 505).score, 505);
    EXPECT_EQ(scale("6k1/6p1/8/8/P6P/8/8/2B1K3 w - -", 505).score, 505);
    // A black h-pawn queens on light h1: the dark bishop on d8 is the wrong one.
    EXPECT_EQ(scale("3bk3/7p/8/8/8/8/1P6/6K1 b - -", 505).score, 50);
    EXPECT_FALSE(scale("6k1/6p1/8/8/P7/8/8/2B1K3 w - -", 505).return_now);
}

TEST(DrawishEndings, QueenAgainstPawnOnTheSeventh) {
    // Black Kb1, Pa2 against Qh8 and a far white king: the corner fortress.
    // White to move, the area b3, c2 grows to every square within two steps;
    // Kf5 is outside it.
    scaled_t r = scale("7Q/8/8/5K2/8/8/p7/1k6 w - -", 700);
    EXPECT_TRUE(r.return_now);
    EXPECT_EQ(r.score, 0);
    // The white king close enough (e4 is two steps from c2): no change.
    r = scale("7Q/8/8/8/4K3/8/p7/1k6 w - -", 700);
    EXPECT_FALSE(r.return_now);
    EXPECT_EQ(r.score, 700);
    // The same set-up for a white pawn, seen from black: still a fortress.
    r = scale("1K6/P7/8/8/5k2/8/8/7q b - -", 700);
    EXPECT_TRUE(r.return_now);
    // A centre pawn is no fortress.
    r = scale("7Q/8/8/5K2/8/8/3p4/3k4 w - -", 700);
    EXPECT_FALSE(r.return_now);
    // The queen on a8 attacks the pawn, which the king on c1 does not guard.
    r = scale("Q7/8/8/5K2/8/8/p7/2k5 w - -", 700);
    EXPECT_FALSE(r.return_now);
    EXPECT_EQ(r.score, 700);
}

TEST(DrawishEndings, TwoPiecesWithoutPawns) {
    // Rook against bishop: only the kings' centre values, for the side to move.
    EXPECT_EQ(scale("k7/8/8/1b6/3K4/8/8/7R w - -", 400).score, 12 - 0);
    EXPECT_EQ(scale("k7/8/8/1b6/3K4/8/8/7R b - -", -400).score, 0 - 12);
    // Knight against bishop: the same.
    EXPECT_EQ(scale("8/8/8/2bk4/8/8/8/N6K w - -", 40).score, 0 - 12);
    // Queen against rook, and queen against a knight: left alone.
    EXPECT_EQ(scale("k7/8/8/2r5/3K4/8/8/6Q1 w - -", 400).score, 400);
    EXPECT_EQ(scale("k7/8/8/1n6/3K4/8/7Q/8 w - -", 400).score, 400);
}

TEST(DrawishEndings, TwoPiecesWithPawns) {
    const verdict_case_t quartered[] = {
        // Opposite-coloured bishops (c1 dark, c8 light).
        {"2b1k3/5p2/8/8/8/8/1P3P2/2B1K3 w - -", 100},
        // Queen against queen.
        {"3qk3/5p2/8/8/8/8/1P3P2/3QK3 w - -", 100},
    };
    for (const verdict_case_t& c : quartered) EXPECT_EQ(scale(c.fen, c.score).score, c.score / 4) << c.fen;
    // Bishops of one colour: no change.
    EXPECT_EQ(scale("3bk3/5p2/8/8/8/8/1P3P2/2B1K3 w - -", 100).score, 100);
    // Knight and bishop with every pawn and the knight on one wing: a half.
    EXPECT_EQ(scale("4k3/1p6/8/8/8/8/P1P5/1N2K1b1 w - -", 101).score, 50);
    EXPECT_EQ(scale("4k3/6p1/8/8/8/8/5P1P/1b2K1N1 w - -", 101).score, 50);
    // The knight on the other wing: no change.
    EXPECT_EQ(scale("4k3/1p6/8/8/8/8/P1P5/4K1bN w - -", 101).score, 101);
    // Rooks with pawns on both sides: no change.
    EXPECT_EQ(scale("r3k3/5p2/8/8/8/8/1P6/R3K3 w - -", 100).score, 100);
}

TEST(DrawishEndings, RookEndingPatterns) {
    // Pattern 1: pawn on e5, black king on e8, white king on rank 2, black rook
    // on the sixth, neither rook attacking anything: a draw, either side to move.
    scaled_t r = scale("4k3/8/r7/4P3/8/8/2K1R3/8 w - -", 200);
    EXPECT_TRUE(r.return_now);
    EXPECT_EQ(r.score, 0);
    EXPECT_TRUE(scale("4k3/8/r7/4P3/8/8/2K1R3/8 b - -", -200).return_now);
    // Pattern 3 needs the defender to move: pawn e6, white king on the
    // sixth (too far up for pattern 7), black rook on the first.
    EXPECT_TRUE(scale("4k3/8/2K1P3/8/8/8/4R3/r7 b - -", -200).return_now);
    r = scale("4k3/8/2K1P3/8/8/8/4R3/r7 w - -", 200);
    EXPECT_FALSE(r.return_now);
    // ... and without the pattern the defending king at the queening square halves.
    EXPECT_EQ(r.score, 100);
    // The white rook attacks the black rook: no pattern, but the half.
    r = scale("3k4/8/r3R3/4P3/8/8/2K5/8 w - -", 200);
    EXPECT_FALSE(r.return_now);
    EXPECT_EQ(r.score, 100);
    // The defending king far from the queening square: no change.
    r = scale("8/8/r7/4P3/8/8/2K1R3/k7 w - -", 200);
    EXPECT_FALSE(r.return_now);
    EXPECT_EQ(r.score, 200);
    // A black pawn, the same set-up mirrored (pattern 1).
    EXPECT_TRUE(scale("8/2k1r3/8/8/4p3/R7/8/4K3 b - -", 200).return_now);
}

TEST(DrawishEndings, EveryRookEndingPattern) {
    // R + P against R, white's pawn unless said otherwise; no rook attacks
    // anything in any of them. Without a pattern the defending king next to
    // or on the queening square halves 200.
    struct case_t {
        const char* fen;
        bool draw;
    };
    const case_t cases[] = {
        // 2: king at e7's side, pawn on the fourth, rook on the fifth; either side to move.
        {"4k3/8/8/r7/4P3/8/2K5/7R w - -", true},
        {"4k3/8/8/r7/4P3/8/2K5/7R b - -", true},
        {"4k3/8/r7/8/4P3/8/2K5/7R w - -", false},  // the rook on the sixth instead
        // 4: pawn on the fifth, rook on the first, the defender to move.
        {"4k3/8/8/4P3/8/2K5/7R/r7 b - -", true},
        {"4k3/8/8/4P3/8/2K5/7R/r7 w - -", false},
        // ... and the same for black's pawn, ranks counted from black's side.
        {"R7/7r/2k5/8/4p3/8/8/4K3 w - -", true},
        {"R7/7r/2k5/8/4p3/8/8/4K3 b - -", false},
        // 5: knight-file pawn on the sixth, king on the h-file, rook on the eighth.
        {"r6k/8/6P1/8/8/4K3/1R6/8 w - -", true},
        {"r6k/8/6P1/8/8/4K3/1R6/8 b - -", true},
        {"r4k2/8/6P1/8/8/4K3/1R6/8 w - -", false},  // the king on the f-file
        // 6: centre pawn on the sixth, rook on the eighth, the defender to move.
        {"r3k3/8/4P3/8/8/2K5/7R/8 b - -", true},
        {"r3k3/8/4P3/8/8/2K5/7R/8 w - -", false},
        // 7: centre pawn on the sixth, rook on the first, the attacker to move too.
        {"4k3/8/4P3/8/8/2K5/7R/r7 w - -", true},
    };
    for (const case_t& c : cases) {
        const scaled_t r = scale(c.fen, 200);
        EXPECT_EQ(r.return_now, c.draw) << c.fen;
        EXPECT_EQ(r.score, c.draw ? 0 : 100) << c.fen;
    }
}

TEST(DrawishEndings, QueenAgainstBishopPawnFortress) {
    struct case_t {
        const char* fen;
        bool fortress;
    };
    const case_t cases[] = {
        // Black Kb1 on the fortress squares b1, a1 of the c-pawn; the white
        // king outside the grown area around b2, b3 and d2.
        {"6Q1/8/8/7K/8/8/2p5/1k6 w - -", true},
        {"6Q1/8/8/8/8/4K3/2p5/1k6 w - -", false},  // e3 is next to d2
        // The black king off the fortress squares: a queen covering a1 breaks it.
        {"6Q1/8/8/7K/8/8/2p5/3k4 w - -", true},
        {"Q7/8/8/7K/8/8/2p5/3k4 w - -", false},
        // A white f-pawn with its king on h8, black's queen to move.
        {"7K/5P2/8/8/k7/8/8/1q6 b - -", true},
    };
    for (const case_t& c : cases) {
        const scaled_t r = scale(c.fen, 700);
        EXPECT_EQ(r.return_now, c.fortress) << c.fen;
        EXPECT_EQ(r.score, c.fortress ? 0 : 700) << c.fen;
    }
}

TEST(FadeByHalfmoveClock, PullsTowardZeroAndNeverFlips) {
    game_t* game = game_at(nullptr);
    struct case_t {
        int clock;
        int score;
        int faded;
    };
    const case_t cases[] = {
        {0, 300, 300},   {80, 300, 300}, {81, 300, 285},  // 19 x 300 / 20
        {90, 300, 150},  {90, 7, 3},     {90, -7, -3},    // truncated toward zero
        {99, 300, 15},   {100, 300, 0},  {101, 300, 0},
        {120, -300, 0},  {127, 300, 0},  {128, 300, 0},   // past the limit: 0, no sign change
        {300, 300, 0},
    };
    game->ply_count = 1;
    for (const case_t& c : cases) {
        game->halfmove_clock[0] = (uint16_t)c.clock;
        EXPECT_EQ(fade_by_halfmove_clock(game, c.score), c.faded) << "clock " << c.clock;
    }
    // The clock read is the one of the board before the current one.
    game->ply_count = 2;
    game->halfmove_clock[0] = 0;
    game->halfmove_clock[1] = 90;
    game->halfmove_clock[2] = 0;
    EXPECT_EQ(fade_by_halfmove_clock(game, 300), 150);
    // At the first board there is no earlier clock.
    game->ply_count = 0;
    game->halfmove_clock[0] = 90;
    EXPECT_EQ(fade_by_halfmove_clock(game, 300), 300);
    destroy_game(game);
}

}  // namespace
