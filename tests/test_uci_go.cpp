// The limits of "go" lines and the time mode they install; a search that
// plays on in a position already drawn by rule.
#include <algorithm>
#include <string>

#include "search_test_util.h"
#include "uci/uci.h"

using namespace search_test;

TEST(UciGo, LimitsAndTimeModeOfTheLine) {
    // Distinct from the -500 that one row expects as a real clock value.
    constexpr int32_t NONE = -1;  // the clock field keeps its earlier value
    struct case_t {
        const char* args;
        int depth;
        time_check_fn_t check;
        int32_t fixed_ms;
        int32_t budget;  // compute_time_budget at ply 0, White to move
        bool ponder, infinite;
        int32_t wtime, btime, winc, binc, moves_to_go;
    };
    // With no moves to go the divisor at ply 0 is 15: a clock of 1000 gives 66, and the untouched
    // 777 gives 51 when "wtime abc" is not a number. Twenty moves to go give 60000 / 20 plus half
    // the increment, 3500; nine give 22222 + 2 = 22224. A mate in 3 becomes a depth of 6 plies,
    // and a keyword without a usable number leaves the defaults, depth 60 and 5000 ms.
    const case_t cases[] = {
        {"", 60, time_check_fixed, 5000, 5000, false, false, NONE, NONE, 0, 0, 0},
        {"movetime 1000", 60, time_check_fixed, 1000, 1000, false, false, NONE, NONE, 0, 0, 0},
        {"movetime", 60, time_check_fixed, 5000, 5000, false, false, NONE, NONE, 0, 0, 0},
        {"wtime 1000 movetime 9000", 60, time_check_clock, 0, 66, false, false, 1000, NONE, 0, 0, 0},
        // No limit but the depth: neither the 5-second default nor any clock.
        {"infinite", 60, nullptr, 0, INFINITE_BUDGET, false, true, NONE, NONE, 0, 0, 0},
        {"depth 4", 4, nullptr, 0, INFINITE_BUDGET, false, false, NONE, NONE, 0, 0, 0},
        {"mate 3", 6, nullptr, 0, INFINITE_BUDGET, false, false, NONE, NONE, 0, 0, 0},
        {"depth x", 60, time_check_fixed, 5000, 5000, false, false, NONE, NONE, 0, 0, 0},
        // A depth with a clock keeps the clock.
        {"wtime 60000 btime 50000 winc 1000 binc 900 movestogo 20 depth 8", 8, time_check_clock, 0, 3500, false,
         false, 60000, 50000, 1000, 900, 20},
        {"movetime 2000 depth 5", 5, time_check_fixed, 2000, 2000, false, false, NONE, NONE, 0, 0, 0},
        {"wtime abc btime 300", 60, time_check_clock, 0, 51, false, false, NONE, 300, 0, 0, 0},
        {"wtime -500 btime 100", 60, time_check_clock, 0, 0, false, false, -500, 100, 0, 0, 0},
        {"searchmoves e2e4 d2d4 depth 3", 3, nullptr, 0, INFINITE_BUDGET, false, false, NONE, NONE, 0, 0, 0},
        {"nodes 1000", 60, time_check_fixed, 5000, 5000, false, false, NONE, NONE, 0, 0, 0},
        {"  wtime\t30000   btime 30000 ", 60, time_check_clock, 0, 2000, false, false, 30000, 30000, 0, 0, 0},
        // The ponder line's clocks count as any others.
        {"ponder wtime 200000 btime 300000 winc 5 binc 7 movestogo 9", 60, time_check_clock, 0, 22224, true, false,
         200000, 300000, 5, 7, 9},
        {"ponder infinite", 60, nullptr, 0, INFINITE_BUDGET, true, true, NONE, NONE, 0, 0, 0},
    };
    for (const auto& c : cases) {
        unique_game game = search_game(nullptr);
        // Odd values that no row uses, to show what the line overwrites. Clocks it does not name
        // survive, while increments and moves to go fall back to 0.
        game->clock_ms[0] = 777;
        game->clock_ms[1] = 888;
        game->inc[0] = game->inc[1] = 33;
        game->moves_to_go = 44;
        // The parser writes the clocks into the game and returns the other limits; the time mode
        // is then chosen from these, so the order matters.
        const go_limits_t limits = parse_go(game.get(), c.args);
        apply_time_mode(game.get(), &limits);
        EXPECT_EQ(limits.depth, c.depth) << c.args;
        EXPECT_EQ(game->time_check, c.check) << c.args;
        EXPECT_EQ(game->fixed_move_ms, c.fixed_ms) << c.args;
        EXPECT_EQ(limits.ponder, c.ponder) << c.args;
        EXPECT_EQ(limits.infinite, c.infinite) << c.args;
        EXPECT_EQ(game->clock_ms[0], c.wtime == NONE ? 777 : c.wtime) << c.args;
        EXPECT_EQ(game->clock_ms[1], c.btime == NONE ? 888 : c.btime) << c.args;
        EXPECT_EQ(game->inc[0], c.winc) << c.args;
        EXPECT_EQ(game->inc[1], c.binc) << c.args;
        EXPECT_EQ(game->moves_to_go, c.moves_to_go) << c.args;
        // The budget also depends on these three, which the line does not set: the ply picks the
        // divisor, the side picks the clock, and the extra time would be added on top.
        game->root_ply = 0;
        game->root_side = 0;
        game->extra_ms = 0;
        EXPECT_EQ(compute_time_budget(game.get()), c.budget) << c.args;
    }
}

TEST(UciGo, DrawnRootIsSearchedWhenTheFrontEndAsks) {
    struct case_t {
        const char* name;
        const char* fen;
        const char* moves;
        int halfmove;  // set on the current board when not 0
        int claimed, played;  // think's result without and with the option
    };
    // Both knights go out and home three times, so the starting position stands on the board after
    // 0, 4, 8 and 12 plies.
    const char* shuffle = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
    // The first two positions have legal moves and are drawn only by rule, so the option decides
    // whether one is played. The last two have none, and the option must change nothing.
    const case_t cases[] = {
        {"fourth occurrence", nullptr, shuffle, 0, THINK_NO_MOVE, THINK_MOVED},
        {"fifty moves", "4k3/8/8/8/8/8/4P3/R3K3 w Q - 0 1", "", 100, THINK_NO_MOVE, THINK_MOVED},
        {"checkmated", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "", 0, THINK_NO_MOVE, THINK_NO_MOVE},
        {"stalemate", "k7/8/1QK5/8/8/8/8/8 b - - 0 1", "", 0, THINK_NO_MOVE, THINK_NO_MOVE},
    };
    for (const auto& c : cases) {
        for (const bool play_on : {false, true}) {
            unique_game game = search_game(c.fen);
            board_test::play(game.get(), c.moves);
            // A hundred plies without a pawn move or capture, written directly instead of being
            // played out.
            if (c.halfmove) game->halfmove_clock[game->ply_count] = (uint16_t)c.halfmove;
            game->play_on_drawn_root = play_on;
            // Length and legal moves are taken before the search, because think plays its move on
            // this same game.
            const uint64_t plies = game->ply_count;
            const std::vector<move_t> legal = board_test::legal_moves(game.get());
            const int r = think(game.get(), 4 - SHALLOWER);
            EXPECT_EQ(r, play_on ? c.played : c.claimed) << c.name << (play_on ? " played on" : " claimed");
            if (r == THINK_MOVED) {
                ASSERT_EQ(game->ply_count, plies + 1) << c.name;
                // The old length is the index of the move just added.
                const move_t m = game->move_stack[plies];
                EXPECT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << c.name;
            } else {
                EXPECT_EQ(game->ply_count, plies) << c.name;
                // With no move played, this flag tells the two causes apart: 1 for mate or
                // stalemate, 0 for a draw by rule with moves still available.
                EXPECT_EQ(no_legal_move, legal.empty() ? 1 : 0) << c.name;
            }
        }
    }
}
