// The static evaluation pipeline: its own terms, the lazy exits, colour
// symmetry and cache independence over many positions.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "eval/eval_common.h"
#include "eval/evaluate.h"
#include "tests/board_test_util.h"
#include "tests/test_support.h"

namespace {

constexpr int WIDE = 100000;

game_t* game_at(const char* fen) { return new_root_game_from_fen(fen); }

int full_eval(game_t* game) { return evaluate(game, game->side, -WIDE, WIDE); }

int eval_fen(const char* fen) {
    game_t* game = game_at(fen);
    const int score = full_eval(game);
    destroy_game(game);
    return score;
}

// The score from material to the pawn counts: the first lazy exit
// returns it when alpha lies far above.
int early_score(game_t* game) { return evaluate(game, game->side, WIDE, WIDE); }

// The score up to the pawn race, returned by the second lazy exit with alpha
// just at the first exit's margin. Valid while it stays below early + 1000.
int middle_score(game_t* game) {
    const int early = early_score(game);
    const int middle = evaluate(game, game->side, early + LAZY_MARGIN, WIDE);
    EXPECT_LT(middle, early + LAZY_MARGIN - LAZY_MARGIN_LATE) << "did not leave at the second exit";
    return middle;
}

struct score_case_t {
    const char* fen;
    int score;
};

TEST(Evaluate, StartPositionIsZeroForEitherSide) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"}) {
        game_t* game = game_at(fen);
        EXPECT_EQ(early_score(game), 0) << fen;
        EXPECT_EQ(middle_score(game), 0) << fen;
        EXPECT_EQ(full_eval(game), 0) << fen;
        destroy_game(game);
    }
}

TEST(Evaluate, MaterialImbalanceSimplificationAndPawnCounts) {
    const score_case_t cases[] = {
        // B+B v B: 325 + pair 50 + imbalance (0, +1) 90; three pieces, ahead:
        // 4 x 0 - 2 x 3 = -6.
        {"2b1k3/8/8/8/8/8/8/2B1KB2 w - -", 459},
        {"2b1k3/8/8/8/8/8/8/2B1KB2 b - -", -459},
        // Eight pawns against none: 800 + adjust[0] - adjust[8] = 800 - 50.
        {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - -", 750},
        {"4k3/8/8/8/8/8/PPPPPPPP/4K3 b - -", -750},
        // N + 3 pawns v 5 pawns: 125 + 90 + (4 x 8 - 2 x 1) + (0 - (-10))
        // + 4 x (3 - 5) = 247.
        {"6k1/ppppp3/8/8/8/5N2/PPP5/6K1 w - -", 247},
        // R + 3 v R + 2: 100 + 4 x 5 = 120, one rook each: 120 - 30 = 90,
        // then adjust[2] - adjust[3] = -5.
        {"r5k1/5pp1/8/8/8/8/5PPP/R5K1 w - -", 85},
        {"r5k1/5pp1/8/8/8/8/5PPP/R5K1 b - -", -85},
        // R + 2 v 3 pawns: 450 + imbalance (+1, 0) 100 + 4 x 5; a single rook
        // takes no quarter; adjust[3] - adjust[2] = +5.
        {"6k1/5ppp/8/8/8/8/6PP/R5K1 w - -", 575},
    };
    for (const score_case_t& c : cases) {
        game_t* game = game_at(c.fen);
        EXPECT_EQ(early_score(game), c.score) << c.fen;
        destroy_game(game);
    }
}

TEST(MaterialImbalance, MaterialPlusTheClampedTable) {
    const score_case_t cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
        // R v N + B: -100 + table[dR +1][dM -2] = -50.
        {"4k3/8/8/8/8/8/8/R3K1nb w - -", -150},
        // Nine queens against eight pawns: dR = 18 clamps to +4: 7975 + 126.
        {"QQQQQQQQ/Q7/8/8/8/8/pppppppp/K6k w - -", 8101},
    };
    for (const score_case_t& c : cases) {
        game_t* game = game_at(c.fen);
        EXPECT_EQ(material_imbalance(game, game->side), c.score) << c.fen;
        // For the other side the same with the sign turned.
        EXPECT_EQ(material_imbalance(game, game->side ^ COLOUR_BLACK), -c.score) << c.fen;
        destroy_game(game);
    }
}

// The pawn entry of the current board, as the evaluation read it.
const pawn_entry_t* entry_of(game_t* game) { return pawn_table_probe(game->pawn_table, game->cur->pawn_key); }

TEST(Evaluate, Development) {
    // After 1.Nc3, black to move: black's knights on b8, g8 -10, white's on
    // g1 +5; bishops -10 + 10; nine home squares unmoved. Symmetric pawns.
    game_t* game = game_at("rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq -");
    EXPECT_EQ(middle_score(game), -5);
    destroy_game(game);

    // 1.e4 e5 2.Qh5, black to move: the white queen on the fifth +12 for
    // black; the rest cancels. Plus the pawn structure for black.
    game = game_at("rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -");
    int middle = middle_score(game);
    EXPECT_EQ(middle, 12 - entry_of(game)->score);
    destroy_game(game);

    // A white queen on d2 in front of c1 and b2 (-10), white's centre pawn
    // on d4 against none (+15), knights and bishops cancel: 5.
    game = game_at("rnbqkbnr/pppppppp/8/8/3P4/8/PPPQPPPP/RNB1KBNR w KQkq -");
    middle = middle_score(game);
    EXPECT_EQ(middle, 5 + entry_of(game)->score);
    destroy_game(game);

    // White's knight still on b1 (-5), bishops cancel, seven home squares unmoved.
    game = game_at("r1b1kb1r/pppppppp/2n5/8/8/8/PPPPPPPP/RNB1KB1R w KQkq -");
    EXPECT_EQ(middle_score(game), -5);
    destroy_game(game);
    // With only b1, e1 and e8 unmoved the term is gone.
    game = game_at("r3k2r/pppppppp/2n5/8/8/8/PPPPPPPP/RN2K2R w KQkq -");
    EXPECT_EQ(middle_score(game), 0);
    destroy_game(game);
}


// The same FEN text with the other side to move.
std::string other_side_to_move(std::string fen) {
    const size_t at = fen.find(' ');
    fen[at + 1] = fen[at + 1] == 'w' ? 'b' : 'w';
    return fen;
}

TEST(Evaluate, DevelopmentQueenInFrontOfHomePieces) {
    // Each white queen square against the same position with the queen on a3:
    // -10 for white while every square the line names is unmoved, nothing once
    // one of them has moved. The colour-flipped twins are black's three lines.
    struct case_t {
        const char* queen_out;
        const char* queen_aside;
        std::vector<int> home;  // squares that must be unmoved
    };
    const case_t cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/4P3/PPPPQPPP/RNB1KBNR w KQkq -",
         "rnbqkbnr/pppppppp/8/8/8/Q3P3/PPPP1PPP/RNB1KBNR w KQkq -", {5}},      // e2: f1
        {"rnbqkbnr/pppppppp/8/8/8/3P4/PPPQPPPP/RNB1KBNR w KQkq -",
         "rnbqkbnr/pppppppp/8/8/8/Q2P4/PPP1PPPP/RNB1KBNR w KQkq -", {2, 9}},   // d2: c1, b2
        {"rnbqkbnr/pppppppp/8/8/8/5Q2/PPPPPPPP/RNB1KBNR w KQkq -",
         "rnbqkbnr/pppppppp/8/8/8/Q7/PPPPPPPP/RNB1KBNR w KQkq -", {6}},        // f3: g1
    };
    for (const case_t& c : cases) {
        for (const bool flip : {false, true}) {
            for (const bool owner_to_move : {true, false}) {
                std::string out = flip ? board_test::mirror_fen(c.queen_out) : c.queen_out;
                std::string aside = flip ? board_test::mirror_fen(c.queen_aside) : c.queen_aside;
                if (!owner_to_move) {
                    out = other_side_to_move(out);
                    aside = other_side_to_move(aside);
                }
                for (int moved = -1; moved < (int)c.home.size(); moved++) {
                    game_t* a = game_at(out.c_str());
                    game_t* b = game_at(aside.c_str());
                    if (moved >= 0) {
                        const uint64_t sq = 1ULL << (c.home[moved] ^ (flip ? 56 : 0));
                        a->cur->unmoved &= ~sq;
                        b->cur->unmoved &= ~sq;
                    }
                    const int expected = moved >= 0 ? 0 : owner_to_move ? -10 : 10;
                    EXPECT_EQ(middle_score(a) - middle_score(b), expected) << out << " moved " << moved;
                    destroy_game(a);
                    destroy_game(b);
                }
            }
        }
    }
}

TEST(Evaluate, PawnCountsBeyondTheTableReadItsLastRow) {
    // A board built by hand: sixteen white pawns against a bare king. Material
    // 1600 and pawn_count_adjust[0] - pawn_count_adjust[15] = -50.
    game_t* game = game_at("4k3/8/8/8/8/8/PPPPPPPP/4K3 w - -");
    game->cur->by_kind[KIND_PAWN] |= 0xFF0000ULL;
    game->cur->by_colour[0] |= 0xFF0000ULL;
    recount_material(game->cur);
    EXPECT_EQ(evaluate(game, COLOUR_WHITE, WIDE, WIDE), 1550);
    EXPECT_EQ(evaluate(game, COLOUR_BLACK, WIDE, WIDE), -1550);
    destroy_game(game);
}

TEST(Evaluate, Castling) {
    // Kings, rooks and the start pawns: up to the second lazy exit only the
    // castling term is left.
    const char* both = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -";
    const char* black_only = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w kq -";
    const char* black_only_b = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b kq -";
    const char* king_side = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Kkq -";
    struct case_t {
        const char* root;
        const char* cur;
        bool white_castled;
        int score;
    };
    const case_t cases[] = {
        {both, both, false, 0},              // -20 + 20
        {both, black_only, false, -20},      // white lost the right: -40 + 20
        {both, black_only_b, false, 20},     // black to move: -20 + 40
        {black_only, black_only, false, 20}, // no right at the root: nothing lost
        {both, both, true, 20},              // castled: nothing for white
        {both, king_side, false, 0},         // one rook still unmoved: not lost
    };
    for (const case_t& c : cases) {
        game_t* root = game_at(c.root);
        game_t* game = game_at(c.cur);
        game->cur->castled[0] = c.white_castled;
        game->root_board = root->cur;
        EXPECT_EQ(middle_score(game), c.score) << c.root << " -> " << c.cur;
        destroy_game(game);
        destroy_game(root);
    }
}

TEST(Evaluate, PassedPawnsWeightedByPhase) {
    // A lone white pawn on e5: score 29, passer_score 23, passer_advance 40.
    const score_case_t cases[] = {
        // Phase 1 (a black knight): early -322, + 29 + 23 + 40.
        {"4k3/8/8/4P3/8/8/8/4K2n w - -", -322 + 29 + 23 + 40},
        {"4k3/8/8/4P3/8/8/8/4K2n b - -", 322 - 29 - 23 - 40},
        // Phase 7, a lone pawn on e2 (score 0, passer_score 17,
        // passer_advance 10): (10 - 7) x 10 x sign / 4 truncates to 7 for
        // either side to move. Early: -2725 - 50 (pair) - 126 - 25 + 20.
        {"qr2k3/bbnn4/8/8/8/8/4P3/4K3 w - -", -2906 + 17 + 7},
        {"qr2k3/bbnn4/8/8/8/8/4P3/4K3 b - -", 2906 - 17 - 7},
        // Phase 8: early -3456, + 29 + 23 + (10 - 8) x 40 / 4.
        {"4k3/rrqbbnn1/8/4P3/8/8/8/4K3 w - -", -3456 + 29 + 23 + 20},
        // Phase 10: the advance no longer counts.
        {"4k3/rrqbbnnq/8/4P3/8/8/8/4K3 w - -", -4431 + 29 + 23},
        // Phase 14: neither passer sum counts.
        {"4k3/rrqbbnnq/6qq/4P3/8/8/8/4K3 w - -", -6381 + 29},
    };
    for (const score_case_t& c : cases) {
        game_t* game = game_at(c.fen);
        EXPECT_EQ(middle_score(game), c.score) << c.fen;
        destroy_game(game);
    }
}

TEST(Evaluate, DoubledPawnWeightByRookUnits) {
    // Doubled e-pawns held by e7: the same structure with 0, 2, 3 and 4 rook
    // units. The terms between the two lazy exits differ only by the weight
    // of the one doubled pawn: 38, 25, 16 and 6.
    const char* fens[] = {
        "4k3/4p3/8/4P3/4P3/8/8/4K3 w - -",
        "r3k3/4p3/8/4P3/4P3/8/8/R3K3 w - -",
        "r3k3/4p3/8/4P3/4P3/8/8/Q3K3 w - -",
        "r3k2r/4p3/8/4P3/4P3/8/8/R3K2R w - -",
    };
    int delta[4];
    for (int i = 0; i < 4; i++) {
        game_t* game = game_at(fens[i]);
        delta[i] = middle_score(game) - early_score(game);
        destroy_game(game);
    }
    EXPECT_EQ(delta[1] - delta[0], 38 - 25);
    EXPECT_EQ(delta[2] - delta[0], 38 - 16);
    EXPECT_EQ(delta[3] - delta[0], 38 - 6);
}

TEST(Evaluate, PawnRace) {
    // White to move, c4 four ranks from c8: +500 only when the black king is
    // more than four steps from c8 (h5: five; g5: four).
    game_t* far = game_at("8/7p/8/7k/2P5/8/7P/K7 w - -");
    game_t* near = game_at("8/7p/8/6k1/2P5/8/7P/K7 w - -");
    EXPECT_EQ(middle_score(far) - middle_score(near), PAWN_RACE_BONUS);
    destroy_game(far);
    destroy_game(near);

    // Black's c5 four ranks from c1 costs white 500 only when the white king
    // is six steps away (c7), not five (c6).
    far = game_at("8/2K1k3/p7/2p5/8/P7/8/8 w - -");
    near = game_at("8/4k3/p1K5/2p5/8/P7/8/8 w - -");
    EXPECT_EQ(middle_score(far) - middle_score(near), -PAWN_RACE_BONUS);
    destroy_game(far);
    destroy_game(near);
}

struct race_case_t {
    const char* fen;
    int c;
    int result;
    int delta;
};

TEST(ScorePassedPawnRace, KingOutsideTheSquaresOfConnectedPassers) {
    const race_case_t cases[] = {
        // f6 and g6 cover d6-h8; the black king on a8 is outside.
        {"k7/8/5PP1/8/8/8/8/K7 w - -", 0, 1, 600},
        {"k7/8/5PP1/8/8/8/8/K7 b - -", 0, 1, -600},
        // Inside the squares on a square no pawn attacks, to move or not:
        // the king stands in the pawns' square and catches them.
        {"3k4/8/5PP1/8/8/8/8/K7 b - -", 0, 0, 0},
        {"3k4/8/5PP1/8/8/8/8/K7 w - -", 0, 0, 0},
        {"6k1/8/5PP1/8/8/8/8/K7 w - -", 0, 0, 0},
        {"k7/8/8/8/8/5pp1/8/6K1 b - -", 1, 0, 0},
        // f7 and g7 leave e7, f7, g7 and h7 free; from d6 the king reaches
        // only e7, which its own rook holds: the pawns go first.
        {"8/4rPP1/3k4/8/8/8/8/K7 b - -", 0, 1, -600},
        {"8/5PP1/3k4/8/8/1r6/8/K7 b - -", 0, 0, 0},
        // On d5 the king is outside; to move it steps into d6.
        {"8/8/5PP1/3k4/8/8/8/K7 w - -", 0, 1, 600},
        {"8/8/5PP1/3k4/8/8/8/K7 b - -", 0, 0, 0},
        // A knight, a bishop, a queen or two rooks can stop the pawns; one rook cannot.
        {"k7/8/5PP1/8/8/8/8/K5n1 w - -", 0, 0, 0},
        {"k7/8/5PP1/8/8/8/8/K5b1 w - -", 0, 0, 0},
        {"k7/8/5PP1/8/8/8/8/K5q1 w - -", 0, 0, 0},
        {"k7/8/5PP1/8/8/1rr5/8/K7 w - -", 0, 0, 0},
        {"k7/8/5PP1/8/8/1r6/8/K7 w - -", 0, 1, 600},
        // Black's pawns on c3 and d3 against the white king on h8.
        {"7K/8/8/8/8/2pp4/8/k7 b - -", 1, 1, 600},
        {"7K/8/8/8/8/2pp4/8/k7 w - -", 1, 1, -600},
    };
    for (const race_case_t& c : cases) {
        game_t* game = game_at(c.fen);
        const pawn_entry_t* entry = evaluate_pawn_structure(game);
        int score = 1000;
        EXPECT_EQ(score_passed_pawn_race(game->cur, entry, game->side >> 7, c.c, &score), c.result) << c.fen;
        EXPECT_EQ(score, 1000 + c.delta) << c.fen;
        destroy_game(game);
    }
}

TEST(Evaluate, BlockadeMobilityAndKingTerms) {
    // Kings and pawns: white Kd1, Pa2, Pe4; black Ke5, Pa7. The black king
    // stops the passer e4 (-10 for white). Mobility: white b3, d5, f5 against
    // black b6 (3 - 1), forward squares d5 and f5 (+2). Kings (phase 0): centre
    // values 6 - 12. Blockade, mobility and kings add -10 + 4 - 6 = -12; for
    // black +12.
    // White Ke5 in front of its own passer e4: -7. Mobility d5, f5 against
    // b6 (2 - 1), forward d5 and f5 (+2); kings 12 - 0: -7 + 1 + 2 + 12 = 8.
    // With black to move the same king is +7 for black.
    // White Ka6 on the stop square of the isolated black passer a7, which is
    // also a weak stop: +10 + 15; mobility as before; kings 4 - 0: 32.
    const score_case_t cases[] = {
        {"8/p7/8/4k3/4P3/8/P7/3K4 w - -", -12}, {"8/p7/8/4k3/4P3/8/P7/3K4 b - -", 12},
        {"k7/p7/8/4K3/4P3/8/8/8 w - -", 8},     {"k7/p7/8/4K3/4P3/8/8/8 b - -", -8},
        {"k7/p7/K7/8/4P3/8/8/8 w - -", 32},     {"k7/p7/K7/8/4P3/8/8/8 b - -", -32},
    };
    for (const score_case_t& c : cases) {
        game_t* game = game_at(c.fen);
        const int middle = middle_score(game);
        EXPECT_EQ(full_eval(game) - middle, c.score) << c.fen;
        destroy_game(game);
    }
}

TEST(Evaluate, FirstLazyExitSkipsThePawnTable) {
    game_t* game = game_at(nullptr);
    EXPECT_EQ(evaluate(game, game->side, 1501, WIDE), 0);
    EXPECT_EQ(evaluate(game, game->side, -WIDE, -1501), 0);
    EXPECT_EQ(entry_of(game), nullptr);
    evaluate(game, game->side, 1500, WIDE);
    EXPECT_NE(entry_of(game), nullptr);
    destroy_game(game);
}

TEST(Evaluate, DrawishEndingsReturnAtOnce) {
    // The rook ending with the defending king in front and the rook on the
    // sixth is 0 whoever moves, however the other terms add up.
    EXPECT_EQ(eval_fen("4k3/8/r7/4P3/8/8/2K1R3/8 w - -"), 0);
    EXPECT_EQ(eval_fen("4k3/8/r7/4P3/8/8/2K1R3/8 b - -"), 0);
    // A knight with no pawns left cannot win: 0 instead of a large plus.
    EXPECT_EQ(eval_fen("7k/ppp5/8/8/8/8/8/3NK3 w - -"), 0);
}

// --- Colour symmetry and cache independence over many positions ---

TEST(ColourFlipped, HelperMirrorsTheText) {
    EXPECT_EQ(board_test::mirror_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQq e3"),
              "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w Qkq e6");
    EXPECT_EQ(board_test::mirror_fen("8/8/8/8/8/8/8/K6k w - -"), "k6K/8/8/8/8/8/8/8 b - -");
}

// Real games and positions built to reach the rare terms.
const char* const SAMPLE_POSITIONS[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
    "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -",      // Najdorf
    "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",     // Ruy Lopez
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq -",       // QGD
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ -",      // King's Indian
    "rnbqk1nr/ppp2ppp/4p3/3pP3/1b1P4/2N5/PPP2PPP/R1BQKBNR b KQkq -",      // French Winawer
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR b KQkq -",          // Caro-Kann
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",    // Italian
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",       // Dragon, Yugoslav
    "rnbqk2r/pp2ppbp/6p1/2p5/3PP3/2P5/P4PPP/R1BQKBNR w KQkq -",           // Grunfeld exchange
    "rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -",          // early queen
    "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -",     // scholar's mate
    // Middlegames.
    "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - -",
    "r2q1rk1/1b1nbppp/pp1ppn2/8/2PNP3/1PN1B3/P3BPPP/R2Q1RK1 w - -",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/2RR2K1 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "1n1Rkb1r/p4ppp/4q3/4p1B1/4P3/8/PPP2PPP/2K5 b k -",                   // the Opera game
    "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3R1K1R b - -",          // game of the century
    // Endgames.
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - -",                                     // Lucena
    "4k3/8/r7/4PK2/8/8/8/7R b - -",                                       // Philidor
    "4k3/8/r7/4P3/8/8/2K1R3/8 w - -",
    "8/8/8/4k3/8/8/4P3/4K3 w - -",
    "8/8/4k3/8/4K3/4P3/8/8 w - -",
    "8/5k2/3b4/8/1P6/2B5/5K2/8 w - -",                                    // opposite bishops
    "6Q1/8/8/8/8/8/pk6/4K3 b - -",                                        // queen v pawn
    "8/8/8/8/8/2k5/8/KBN5 b - -",                                         // KBN v K
    "8/8/8/3k4/8/8/8/R3K3 w - -",                                         // KR v K
    "8/5p2/8/8/8/8/P7/k6K w - -",                                         // pawn race
    "8/8/5PP1/8/8/8/1k6/7K w - -",                                        // connected passers
    "8/8/8/8/8/8/8/K6k w - -",
    "2k5/8/1p6/8/8/1P6/8/2KN4 w - -",
    // Beyond ordinary play: promoted queens.
    "QQQQQQQQ/Q7/8/8/8/8/pppppppp/K6k w - -",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNQ w Qkq -",
    "qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - -",
};

// Positions where the rook tables' king-rank bonus, which tests White's
// rearmost pawn for both colours, can reach a rook; the twin then differs.
bool rook_rank_bonus_asymmetric(const board_t* b) {
    const uint64_t pawns = b->by_kind[KIND_PAWN];
    const uint64_t W = pawns & b->by_colour[0], B = pawns & b->by_colour[1];
    const int wk = king_square_of(b, 0), bk = king_square_of(b, 1);
    const int V = (bk >> 3) - 1 < 0 ? 0 : (bk >> 3) - 1;
    const int u = (wk >> 3) + 1 > 7 ? 7 : (wk >> 3) + 1;
    const bool white_bonus = W ? (lowest_square(W) >> 3) > 3 : true;
    const bool black_bonus = W ? (lowest_square(W) >> 3) <= 4 : true;
    // In the twin, White's rearmost pawn is the mirror of Black's.
    const bool twin_white_bonus = B ? 7 - (highest_square(B) >> 3) > 3 : true;
    const bool twin_black_bonus = B ? 7 - (highest_square(B) >> 3) <= 4 : true;
    const uint64_t rooks = b->by_kind[KIND_ROOK];
    const uint64_t rank_v = 0xFFULL << (8 * V), rank_u = 0xFFULL << (8 * u);
    return (white_bonus != twin_black_bonus && (rooks & b->by_colour[0] & rank_v)) ||
           (black_bonus != twin_white_bonus && (rooks & b->by_colour[1] & rank_u));
}

// The connected-rook bonus compares the two lowest rooks for both colours,
// which differs from the mirror once a colour has three rooks.
bool three_rooks(const board_t* b) {
    return popcount64(b->by_kind[KIND_ROOK] & b->by_colour[0]) > 2 ||
           popcount64(b->by_kind[KIND_ROOK] & b->by_colour[1]) > 2;
}

TEST(EvaluateProperties, ColourFlippedTwinScoresTheSame) {
    int compared = 0;
    for (const char* fen : SAMPLE_POSITIONS) {
        const std::string twin = board_test::mirror_fen(fen);
        game_t* a = game_at(fen);
        game_t* b = game_at(twin.c_str());
        if (rook_rank_bonus_asymmetric(a->cur) || three_rooks(a->cur)) {
            destroy_game(a);
            destroy_game(b);
            continue;
        }
        compared++;
        EXPECT_EQ(full_eval(a), full_eval(b)) << fen << " | " << twin;
        // And through the lazy exits.
        EXPECT_EQ(early_score(a), early_score(b)) << fen;
        destroy_game(a);
        destroy_game(b);
    }
    EXPECT_GE(compared, 30);
}

TEST(EvaluateProperties, RookRankBonusReadsWhitesRearmostPawn) {
    // White's rearmost pawn on a3 denies white's rook on a7 the bonus of the
    // rank beside the black king; in the twin the same pawn, black's on h6,
    // is not consulted and the black rook on a2 gets its 20. So the twin
    // scores 20 more for its side to move.
    const char* fen = "6k1/R7/7p/8/8/P7/8/6K1 w - -";
    game_t* a = game_at(fen);
    ASSERT_TRUE(rook_rank_bonus_asymmetric(a->cur));
    game_t* b = game_at(board_test::mirror_fen(fen).c_str());
    EXPECT_EQ(full_eval(b) - full_eval(a), 20);
    destroy_game(a);
    destroy_game(b);
}

// Plays the king moves given as square pairs, white's first, for n plies.
void shuffle_kings(game_t* game, int white_from, int white_to, int black_from, int black_to, int plies) {
    for (int i = 0; i < plies; i++) {
        const bool white = game->side == COLOUR_WHITE;
        const int round = i / 2;
        const int from = white ? (round % 2 ? white_to : white_from) : (round % 2 ? black_to : black_from);
        const int to = white ? (round % 2 ? white_from : white_to) : (round % 2 ? black_from : black_to);
        move_list_t list;
        generate_moves(&list, game->cur, game->side);
        const int k = find_move_by_squares(&list, from, to);
        ASSERT_GE(k, 0) << "no king move " << from << "-" << to;
        make_move(game, list.moves[k]);
    }
    game->root_board = game->cur;
    game->root_side = game->side >> 7;
    game->root_ply = (int32_t)game->ply_count;
}

TEST(EvaluateProperties, HighHalfmoveClockFadesBothTwinsAlike) {
    // Rook against rook with pawns: after 92 king moves the board is the
    // first one again, and the clock of the board before it is 91, so the
    // score is 9 / 20 of itself.
    const char* fen = "8/5kp1/8/3r4/8/2R5/4K1P1/8 w - -";
    game_t* a = game_at(fen);
    const int fresh = full_eval(a);
    ASSERT_NE(fresh, 0);
    shuffle_kings(a, 12, 4, 53, 61, 92);  // e2-e1, f7-f8
    const int faded = full_eval(a);
    EXPECT_EQ(faded, 9 * fresh / 20);
    game_t* b = game_at(board_test::mirror_fen(fen).c_str());
    shuffle_kings(b, 13, 5, 52, 60, 92);  // f2-f1, e7-e8
    EXPECT_EQ(full_eval(b), faded);
    destroy_game(a);
    destroy_game(b);

    // Past the fifty-move mark the score stays at 0 and never changes sign.
    a = game_at(fen);
    shuffle_kings(a, 12, 4, 53, 61, 120);
    EXPECT_EQ(full_eval(a), 0);
    destroy_game(a);
}

TEST(EvaluateProperties, WarmCachesGiveTheFreshScore) {
    std::vector<int> fresh;
    for (const char* fen : SAMPLE_POSITIONS) fresh.push_back(eval_fen(fen));

    // One game evaluates every position twice, its caches growing warm.
    game_t* game = game_at(nullptr);
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < sizeof(SAMPLE_POSITIONS) / sizeof(SAMPLE_POSITIONS[0]); i++) {
            ASSERT_EQ(setup_from_fen(game, SAMPLE_POSITIONS[i]), FEN_OK);
            game->root_board = game->cur;
            EXPECT_EQ(full_eval(game), fresh[i]) << "pass " << pass << " " << SAMPLE_POSITIONS[i];
        }
    }
    destroy_game(game);
}

TEST(EvaluateProperties, CachedTablesAlongAGameMatchEmptyCaches) {
    // The Opera game: pieces come and go over few pawn structures, so the
    // caches keep serving entries built for other piece placements.
    const char* moves[] = {"e2e4", "e7e5", "g1f3", "d7d6", "d2d4", "c8g4", "d4e5", "g4f3", "d1f3",
                           "d6e5", "f1c4", "g8f6", "f3b3", "d8e7", "b1c3", "c7c6", "c1g5", "b7b5",
                           "c3b5", "c6b5", "c4b5", "b8d7", "e1c1", "a8d8", "d1d7", "d8d7", "h1d1",
                           "e7e6", "b5d7", "f6d7", "b3b8", "d7b8", "d1d8"};
    game_t* game = game_at(nullptr);
    for (const char* text : moves) {
        const int from = (text[0] - 'a') + 8 * (text[1] - '1');
        const int to = (text[2] - 'a') + 8 * (text[3] - '1');
        move_list_t list;
        generate_moves(&list, game->cur, game->side);
        const int k = find_move_by_squares(&list, from, to);
        ASSERT_GE(k, 0) << text;
        make_move(game, list.moves[k]);
        // Root at the current board, then one ply back, where a castling
        // right can have been lost.
        for (board_t* root : {game->cur, game->cur - 1}) {
            game->root_board = root;
            const int played = full_eval(game);
            game_t* fresh = game_at(nullptr);
            board_t root_copy = *root;
            *fresh->cur = *game->cur;
            fresh->side = game->side;
            fresh->root_board = root == game->cur ? fresh->cur : &root_copy;
            EXPECT_EQ(full_eval(fresh), played) << "after " << text;
            destroy_game(fresh);
        }
    }
    destroy_game(game);
}

}  // namespace
