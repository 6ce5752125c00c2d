// Exchange evaluation on hand-made squares, the quiescence search's early
// returns, its mate and ply bounds, and the stable index sort.
#include <algorithm>
#include <numeric>
#include <vector>

#include "eval/eval_common.h"
#include "search/quiesce.h"
#include "search_test_util.h"

using namespace search_test;
using board_test::find_move;

TEST(ExchangeEval, ExchangesOnOneSquare) {
    struct case_t {
        const char* name;
        const char* fen;
        const char* move;
        int value;
    };
    const case_t cases[] = {
        {"pawn takes undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},
        {"queen takes pawn defended by pawn", "4k3/2p5/3p4/8/8/8/3Q4/4K3 w - - 0 1", "d2d6", -875},
        {"doubled rooks against one defender", "3r2k1/8/8/3r4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 550},
        {"bishop behind the queen joins", "4k3/8/5p2/4p3/3Q4/8/1B6/4K3 w - - 0 1", "d4e5", -775},
        {"king cannot take into a guarded square", "8/8/4k3/3p4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 100},
        {"king takes the last attacker", "8/8/4k3/3p4/8/8/8/3R2K1 w - - 0 1", "d1d5", -450},
        {"en passant that is recaptured", "4k3/5p2/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", -100},
        {"a promoting pawn counts as a pawn", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -100},
    };
    for (const auto& c : cases) {
        unique_game game = search_game(c.fen);
        const move_t m = find_move(game.get(), c.move);
        ASSERT_NE(m, 0u) << c.name;
        EXPECT_EQ(static_exchange_eval(game->cur, m), c.value) << c.name;
    }
}

namespace {
unique_game root_game(const char* fen) {
    unique_game game = search_game(fen);
    game->root_board = game->cur;
    game->root_side = game->side >> 7;
    game->root_ply = (int32_t)game->ply_count;
    reset_search_counters();
    return game;
}
}  // namespace

TEST(Quiescence, StandsPatAtTheFloorAndAboveBeta) {
    unique_game game = root_game("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int stand = evaluate(game.get(), game->side, -MATE_SCORE, MATE_SCORE);
    // The queen hangs, but the floor searches nothing.
    EXPECT_EQ(quiescence_search(game.get(), QSEARCH_DEPTH_FLOOR, -MATE_SCORE, MATE_SCORE), stand);
    EXPECT_EQ(nodes_visited, 0u);
    EXPECT_EQ(quiescence_search(game.get(), 0, -MATE_SCORE, stand), stand);
    EXPECT_EQ(nodes_visited, 0u);
    // Above the floor the capture is searched and wins the queen.
    EXPECT_GT(quiescence_search(game.get(), 0, -MATE_SCORE, MATE_SCORE), stand + 800);
    EXPECT_EQ(game->pv_len[0], 1);
    EXPECT_EQ(coord(game->pv_table[0][0]), "e4d5");
}

TEST(Quiescence, LosingCapturesOnlyStandPat) {
    unique_game game = root_game("4k3/2p5/3p4/8/8/8/3Q4/4K3 w - - 0 1");
    const int stand = evaluate(game.get(), game->side, -MATE_SCORE, MATE_SCORE);
    EXPECT_EQ(quiescence_search(game.get(), 0, -MATE_SCORE, MATE_SCORE), stand);
    EXPECT_EQ(nodes_visited, 0u);
}

TEST(Quiescence, HopelessNodeReturnsTheDeltaBound) {
    // Best gain 325 (the knight): far below alpha, the node returns
    // stand + gain + margin without searching.
    unique_game game = root_game("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");
    const int alpha = evaluate(game.get(), game->side, -MATE_SCORE, MATE_SCORE) + 2000;
    // The stand-pat score with the node's own window (the evaluation is lazy).
    const int stand = evaluate(game.get(), game->side, alpha, alpha + 1);
    EXPECT_EQ(quiescence_search(game.get(), 0, alpha, alpha + 1), stand + 325 + QSEARCH_DELTA_MARGIN);
    EXPECT_EQ(nodes_visited, 0u);
}

TEST(Quiescence, InCheckWithoutEvasionIsMate) {
    // Below the horizon (depth -8), mated by the queen the king guards.
    unique_game game = root_game("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(quiescence_search(game.get(), -8, -MATE_SCORE, MATE_SCORE), -MATE_SCORE);
}

TEST(Quiescence, NodeAtTheLastPlyStandsPat) {
    unique_game game = root_game("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int stand = evaluate(game.get(), game->side, -MATE_SCORE, MATE_SCORE);
    // As if 79 plies of search stood above this node.
    game->root_ply = (int32_t)game->ply_count - (MAX_PLY - 1);
    EXPECT_EQ(quiescence_search(game.get(), -8, -MATE_SCORE, MATE_SCORE), stand);
    EXPECT_EQ(nodes_visited, 0u);
    EXPECT_EQ(game->pv_len[MAX_PLY - 1], MAX_PLY - 1);
}

TEST(MoveSort, DescendingAndStableAtEverySize) {
    for (int n : {0, 1, 2, 15, 16, 17, 40, 218, MOVE_LIST_CAPACITY}) {
        std::vector<int> keys(n), order(n);
        for (int i = 0; i < n; i++) keys[i] = (i * 7919) % 13 - 6;  // many ties
        std::iota(order.begin(), order.end(), 0);
        std::vector<int> expected = order;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return keys[a] > keys[b]; });
        sort_move_indices(order.data(), n, keys.data());
        EXPECT_EQ(order, expected) << n;
    }
}
