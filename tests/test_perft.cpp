// Leaf counts of the legal move tree for the standard positions and their
// colour mirrors, mover_in_check, and the perft output of vesk-tool.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board_test_util.h"

namespace {
using namespace board_test;

struct perft_case_t {
    const char* name;
    const char* fen;
    std::vector<uint64_t> counts;  // depth 1, 2, ...
    int depth;                     // deepest depth checked
};

// Depths keep the whole file to a few seconds; the sanitizer build goes one shallower.
#ifdef VESK_SANITIZE
constexpr int SHALLOWER = 1;
#else
constexpr int SHALLOWER = 0;
#endif

const perft_case_t PERFT_CASES[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     {20, 400, 8902, 197281, 4865609, 119060324}, 5},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
     {48, 2039, 97862, 4085603, 193690690}, 4},
    {"endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624, 11030083}, 5},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     {6, 264, 9467, 422333, 15833292}, 4},
    {"tricky", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487, 89941194}, 4},
    {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 3894594, 164075551}, 4},
};

// Printed by name, so that the test list reads the same on every run.
void PrintTo(const perft_case_t& c, std::ostream* os) { *os << c.name; }

class Perft : public ::testing::TestWithParam<std::tuple<perft_case_t, bool>> {
protected:
    void SetUp() override { ensure_tables(); }
};

TEST_P(Perft, Counts) {
    const auto& [c, mirrored] = GetParam();
    const std::string fen = mirrored ? mirror_fen(c.fen) : std::string(c.fen);
    unique_game game = game_from(fen);
    const board_t first = *game->cur;
    EXPECT_EQ(perft(game.get(), 0), 1u);
    for (int depth = 1; depth <= c.depth - SHALLOWER; depth++)
        EXPECT_EQ(perft(game.get(), depth), c.counts[depth - 1]) << fen << " depth " << depth;
    // Nothing is left made.
    EXPECT_EQ(game->ply_count, 0u);
    EXPECT_EQ(memcmp(game->cur, &first, sizeof first), 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, Perft, ::testing::Combine(::testing::ValuesIn(PERFT_CASES), ::testing::Bool()),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) ? "_mirrored" : "");
                         });

TEST(PerftMirror, MirroredFen) {
    EXPECT_EQ(mirror_fen("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"),
              "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -");
    EXPECT_EQ(mirror_fen("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6"),
              "rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR b KQkq f3");
}

TEST(MoverInCheck, SeesTheMoversOwnKing) {
    ensure_tables();
    const struct {
        const char* move;
        bool exposed;
    } cases[] = {{"e2d4", true}, {"e2c1", true}, {"e1d1", true}, {"e1d2", true}, {"e1f1", false}, {"e1f2", false}};
    for (const auto& c : cases) {
        unique_game game = game_from("3rk3/4r3/8/8/8/8/4N3/4K3 w - -");
        play(game.get(), c.move);
        EXPECT_EQ(mover_in_check(game.get()), c.exposed) << c.move;
    }
}

// Taking en passant empties the square of the pawn taken: here that opens the
// g8 bishop's diagonal onto the king, from- and to-square being off its lines.
TEST(PerftEnPassant, CaptureThatExposesTheKingIsNotCounted) {
    ensure_tables();
    unique_game game = game_from("6bk/8/8/3pP3/8/8/K7/8 w - d6");
    ASSERT_NE(find_move(game.get(), "e5d6"), 0u);
    EXPECT_EQ(perft(game.get(), 1), 6u);
    unique_game mirrored = game_from(mirror_fen("6bk/8/8/3pP3/8/8/K7/8 w - d6"));
    EXPECT_EQ(perft(mirrored.get(), 1), 6u);
}

TEST(VeskTool, PerftOutput) {
    ensure_tables();
    int status = -1;
    const std::string start = run_tool("perft 2 startpos", &status);
    EXPECT_EQ(status, 0);
    std::string expected;
    for (const char* m : {"a2a3", "a2a4", "b1a3", "b1c3", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                          "e2e3", "e2e4", "f2f3", "f2f4", "g1f3", "g1h3", "g2g3", "g2g4", "h2h3", "h2h4"})
        expected += std::string(m) + ": 20\n";
    expected += "\nNodes searched: 400\n";
    EXPECT_EQ(start, expected);

    // A FEN given as several words; the replies hold promotions and castling.
    EXPECT_EQ(run_tool("perft 2 r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", &status),
              "b4c5: 42\nc4c5: 43\nd2d4: 43\nf1f2: 45\nf3d4: 45\ng1h1: 46\n\nNodes searched: 264\n");
    EXPECT_EQ(status, 0);

    EXPECT_EQ(run_tool("perft 2 8/8/8/8/8/8/8/8 w - -", &status), "");
    EXPECT_NE(status, 0);
    EXPECT_EQ(run_tool("perft x startpos", &status), "");
    EXPECT_NE(status, 0);
}

}  // namespace
