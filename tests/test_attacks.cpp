// Attack queries: which squares a colour attacks, which pieces attack a
// square, the x-ray sets of a colour's sliders, and pinned pieces.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board_test_util.h"

namespace {
using namespace board_test;

class Attacks : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
};

TEST_F(Attacks, SquareAttackedCases) {
    const struct {
        const char* placement;
        const char* square;
        int colour;
        int expected;
    } cases[] = {
        // A piece bears on a square of its own colour too.
        {"4R3/8/8/8/8/8/8/4K3", "e1", COLOUR_BLACK, 0},
        {"4R3/8/8/8/8/8/8/4K3", "e1", COLOUR_WHITE, 1},
        {"4r3/8/8/8/8/8/8/4K3", "e1", COLOUR_BLACK, 1},
        {"4r3/8/8/4P3/8/8/8/4K3", "e1", COLOUR_BLACK, 0},
        {"8/8/8/8/8/8/P7/8", "b3", COLOUR_WHITE, 1},
        {"8/8/8/8/8/8/P7/8", "h3", COLOUR_WHITE, 0},
        {"8/8/8/8/8/8/7P/8", "a3", COLOUR_WHITE, 0},
        {"8/p7/8/8/8/8/8/8", "b6", COLOUR_BLACK, 1},
        {"8/p7/8/8/8/8/8/8", "h6", COLOUR_BLACK, 0},
        {"8/7p/8/8/8/8/8/8", "a6", COLOUR_BLACK, 0},
        {"8/8/8/8/8/8/8/7b", "a8", COLOUR_BLACK, 1},
        {"8/8/8/8/8/8/8/N7", "b3", COLOUR_WHITE, 1},
        {"8/8/8/8/8/8/8/N7", "b2", COLOUR_WHITE, 0},
        {"8/8/8/8/3q4/8/8/8", "h8", COLOUR_BLACK, 1},
        {"8/8/8/8/3k4/8/8/8", "e5", COLOUR_BLACK, 1},
    };
    for (const auto& c : cases) {
        const board_t b = board_from_placement(c.placement);
        EXPECT_EQ(square_attacked(&b, sq(c.square), c.colour), c.expected)
            << c.placement << " " << c.square << " by " << c.colour;
    }
    // Any non-zero colour means black.
    const board_t b = board_from_placement("4r3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(square_attacked(&b, sq("e1"), 1), 1);
}

TEST_F(Attacks, AttackedSquaresCases) {
    const struct {
        const char* placement;
        int colour;
        const char* expected;
    } cases[] = {
        {"8/8/8/8/8/8/P7/8", COLOUR_WHITE, "b3"},
        {"8/8/8/8/8/8/7P/8", COLOUR_WHITE, "g3"},
        // The line stops at the enemy king: a3, a2, a1 lie behind it.
        {"r7/8/8/8/K7/8/8/8", COLOUR_BLACK, "a4 a5 a6 a7 b8 c8 d8 e8 f8 g8 h8"},
        // A rook defending its own knight.
        {"8/8/8/8/8/N7/8/R7", COLOUR_WHITE, "b1 c1 d1 e1 f1 g1 h1 a2 c2 a3 c4 b5"},
        {"8/8/8/8/8/8/8/8", COLOUR_WHITE, "-"},
    };
    for (const auto& c : cases) {
        const board_t b = board_from_placement(c.placement);
        EXPECT_EQ(square_list(attacked_squares(&b, c.colour)), square_list(squares(c.expected))) << c.placement;
    }
}

TEST_F(Attacks, AttackersOfASquare) {
    // e5 attacked by the white knight on f3 and the black bishop on b8; the
    // white rook on e1 is blocked by the e4 pawn, the piece on e5 itself never counts.
    const board_t b = board_from_placement("1b6/8/8/4q3/4P3/5N2/8/4R3");
    const int e5 = sq("e5");
    EXPECT_EQ(square_list(attackers_of(&b, e5)), "f3 b8");
    EXPECT_EQ(square_list(side_attackers_of(&b, COLOUR_BLACK, e5)), "b8");
    EXPECT_EQ(square_list(side_attackers_of(&b, COLOUR_WHITE, e5)), "f3");
    // Pawns of both colours, with the file guards at the edges.
    const board_t p = board_from_placement("8/8/8/1p6/P7/7p/6P1/8");
    EXPECT_EQ(square_list(attackers_of(&p, sq("a4"))), "b5");
    EXPECT_EQ(square_list(attackers_of(&p, sq("b5"))), "a4");
    EXPECT_EQ(square_list(attackers_of(&p, sq("h3"))), "g2");
    EXPECT_EQ(square_list(attackers_of(&p, sq("a3"))), "-");
    EXPECT_EQ(square_list(side_attackers_of(&p, COLOUR_WHITE, sq("h3"))), "g2");
    EXPECT_EQ(square_list(side_attackers_of(&p, COLOUR_BLACK, sq("g2"))), "h3");
}

TEST_F(Attacks, XraysLeaveOutTheSlidersOwnSquare) {
    const struct {
        const char* placement;
        int colour;
        const char* xrays;
        const char* blockers;
    } cases[] = {
        // The rook's own a1 is in rank_xray[a1][0] but not in the result.
        {"8/8/8/8/8/8/8/R7", COLOUR_WHITE, "h1 a8", "h1 a8"},
        {"8/p7/8/P7/8/8/8/R7", COLOUR_WHITE, "a5 a6 a7 h1", "a5 h1"},
        // North-east the diagonal ends empty on g8: no end square.
        {"8/8/8/8/8/8/B7/8", COLOUR_WHITE, "b1", "b1"},
        {"8/8/8/8/8/8/8/8", COLOUR_WHITE, "-", "-"},
        // A queen counts on both kinds of line; black pieces only for black.
        {"8/8/8/8/8/2n5/8/q6R", COLOUR_BLACK, "h1 a8 c3 d4 e5 f6 g7 h8", "h1 a8 c3"},
    };
    for (const auto& c : cases) {
        const board_t b = board_from_placement(c.placement);
        uint64_t xrays = 1, blockers = 1;
        xray_attacks_and_blockers(&b, c.colour, &xrays, &blockers);
        EXPECT_EQ(square_list(xrays), square_list(squares(c.xrays))) << c.placement;
        EXPECT_EQ(square_list(blockers), square_list(squares(c.blockers))) << c.placement;
        EXPECT_EQ(xray_attacks(&b, c.colour), xrays) << c.placement;
    }
}

// On positions of random games, every query against sets computed by walking
// the board piece by piece.
TEST_F(Attacks, QueriesMatchWalksOnRandomPositions) {
    const std::vector<std::string> fens = random_positions(7, 3, 80);
    ASSERT_GT(fens.size(), 1000u);
    unique_game game = game_from(fens[0]);
    for (const std::string& fen : fens) {
        set_position(game.get(), fen);
        const board_t* b = game->cur;
        const uint64_t occ = b->by_colour[0] | b->by_colour[1];
        uint64_t attacked[2] = {0, 0}, xrays[2] = {0, 0}, by_square[64][2] = {};
        for (int s = 0; s < 64; s++) {
            const int code = piece_on(b, s);
            if (!code) continue;
            const int c = code >> 7;
            const uint64_t a = ref_piece_attacks(b, s, code);
            attacked[c] |= a;
            for (uint64_t t = a; t; t &= t - 1) by_square[lowest_square(t)][c] |= 1ULL << s;
            const int kind = code & 0x3F;
            if (kind == PIECE_ROOK || kind == PIECE_QUEEN) xrays[c] |= ref_xray(occ, s, ROOK_DIRS) & ~(1ULL << s);
            if (kind == PIECE_BISHOP || kind == PIECE_QUEEN)
                xrays[c] |= ref_xray(occ, s, BISHOP_DIRS) & ~(1ULL << s);
        }
        for (int c = 0; c < 2; c++) {
            const int colour = c ? COLOUR_BLACK : COLOUR_WHITE;
            ASSERT_EQ(attacked_squares(b, colour), attacked[c]) << fen;
            ASSERT_EQ(xray_attacks(b, colour), xrays[c]) << fen;
            for (int s = 0; s < 64; s++) {
                ASSERT_EQ(square_attacked(b, s, colour), by_square[s][c] ? 1 : 0) << fen << " " << square_names[s];
                ASSERT_EQ(side_attackers_of(b, colour, s), by_square[s][c]) << fen << " " << square_names[s];
            }
        }
        for (int s = 0; s < 64; s++) ASSERT_EQ(attackers_of(b, s), by_square[s][0] | by_square[s][1]) << fen;
    }
}

struct pin_case_t {
    const char* fen;
    uint64_t slider_mask;
    int colour;  // index: 0 white, 1 black
    int square;
    uint64_t pinned;
};

TEST_F(Attacks, PinnedPiecesStandAloneBetweenSquareAndEnemySlider) {
    const uint64_t all = ~0ULL;
    const pin_case_t cases[] = {
        {"4r2k/8/8/8/8/8/4N3/4K3 w - -", all, 0, E1, square_bit(E2)},
        // A second piece on the line: nothing is pinned.
        {"4r2k/8/8/8/8/4B3/4N3/4K3 w - -", all, 0, E1, 0},
        // The slider left out of the mask.
        {"4r2k/8/8/8/8/8/4N3/4K3 w - -", all & ~square_bit(E8), 0, E1, 0},
        // A bishop does not pin along a file, a rook not along a diagonal.
        {"4b2k/8/8/8/8/8/4N3/4K3 w - -", all, 0, E1, 0},
        {"7k/8/8/8/r7/8/2N5/3K4 w - -", all, 0, D1, 0},
        {"7k/8/8/8/b7/8/2N5/3K4 w - -", all, 0, D1, square_bit(C2)},
        {"7k/8/8/8/q7/8/2N5/3K4 w - -", all, 0, D1, square_bit(C2)},
        // A slider of the pinned side's own colour pins nothing.
        {"7k/8/8/8/B7/8/2N5/3K4 w - -", all, 0, D1, 0},
        // Black pieces pinned against the black king, on a rank and a diagonal.
        {"R2nk3/8/8/8/8/8/8/4K3 w - -", all, 1, E8, square_bit(D8)},
        // A bishop off the king's lines pins nothing.
        {"4k3/3p4/8/8/8/7B/8/4K3 w - -", all, 1, E8, 0},
        {"4k3/3p4/2B5/8/8/8/8/4K3 w - -", all, 1, E8, square_bit(D7)},
        // The rook on e8 is off d1's lines, so e2 stays free.
        {"4r2k/8/8/8/b7/8/2N1N3/3K4 w - -", all, 0, D1, square_bit(C2)},
        // Two pins at once.
        {"3r3k/8/8/8/b7/8/2NN4/3K4 w - -", all, 0, D1, square_bit(C2) | square_bit(D2)},
    };
    for (const pin_case_t& c : cases) {
        unique_game game = game_from(c.fen);
        EXPECT_EQ(find_pinned_pieces(game->cur, c.slider_mask, c.colour, c.square), c.pinned) << c.fen;
    }
}


}  // namespace
