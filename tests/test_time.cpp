// Time budgets (with the reserve that keeps every clock budget inside the
// clock), the checks and their setters, and the clock.
#include "search_test_util.h"

using namespace search_test;

TEST(TimeBudget, Table) {
    struct case_t {
        const char* name;
        int clock, inc, moves_to_go, root_ply, extra;
        int budget;
    };
    const case_t cases[] = {
        // Divisors: moves to go 1 -> 2, 4 -> 5, 5 -> 5, negative -> 10.
        {"one move to go", 60000, 0, 1, 30, 0, 30000},
        {"four to go", 60000, 0, 4, 30, 0, 12000},
        {"five to go", 60000, 0, 5, 30, 0, 12000},
        {"negative to go", 60000, 0, -3, 30, 0, 6000},
        // Sudden death: ply 0 -> 15, ply 19 -> 34, ply 20 on -> 20.
        {"first ply", 60000, 0, 0, 0, 0, 4000},
        {"ply 19", 68000, 0, 0, 19, 0, 2000},
        {"ply 20", 60000, 0, 0, 20, 0, 3000},
        // Half the increment, then the fail-low time when it fits.
        {"increment", 60000, 2000, 0, 40, 0, 4000},
        {"extra time", 60000, 2000, 0, 40, 1000, 5000},
        {"extra time too large", 3000, 0, 0, 40, 5000, 150},
        // Below five increments three quarters of the increment stand ...
        {"short clock, large increment", 8000, 2000, 0, 40, 0, 1500},
        // ... but never more than the clock less its reserve.
        {"clock of 100 ms, increment 1000", 100, 1000, 0, 40, 0, 45},
        {"clock of 500 ms, increment 1000", 500, 1000, 0, 40, 0, 425},
        {"extra time near the end", 400, 0, 0, 40, 370, 330},
        {"next to nothing left", 30, 1000, 0, 40, 0, 0},
        {"negative clock", -500, 0, 0, 40, 0, 0},
    };
    unique_game game = search_game(nullptr);
    set_clock_time_check(game.get());
    for (const auto& c : cases) {
        game->clock_ms[1] = c.clock;
        game->inc[1] = c.inc;
        game->clock_ms[0] = 1;  // the other colour's clock must not count
        game->inc[0] = 0;
        game->moves_to_go = c.moves_to_go;
        game->root_ply = c.root_ply;
        game->root_side = 1;
        game->extra_ms = c.extra;
        EXPECT_EQ(compute_time_budget(game.get()), c.budget) << c.name;
        EXPECT_LE(compute_time_budget(game.get()), c.clock > 0 ? c.clock : 0) << c.name;
    }
}

TEST(TimeBudget, FixedTimeAndNoLimitComeFirst) {
    unique_game game = search_game(nullptr);
    game->clock_ms[0] = 100;
    set_fixed_move_time(game.get(), 5000);
    EXPECT_EQ(compute_time_budget(game.get()), 5000);
    // The fixed time still bounds the deepening with no check installed.
    clear_time_check(game.get());
    EXPECT_EQ(compute_time_budget(game.get()), 5000);
    set_clock_time_check(game.get());
    EXPECT_EQ(game->fixed_move_ms, 0);
    clear_time_check(game.get());
    EXPECT_EQ(compute_time_budget(game.get()), INFINITE_BUDGET);
}

TEST(TimeBudget, PonderingAnswersOnlyToInput) {
    input_pipe_t input;
    unique_game game = search_game(nullptr);
    set_fixed_move_time(game.get(), 10);
    game->pondering = 1;
    EXPECT_EQ(compute_time_budget(game.get()), INFINITE_BUDGET);
    input.write_text("stop\n");
    EXPECT_EQ(compute_time_budget(game.get()), 0);
    // A queued line counts as input as well.
    char line[16];
    ASSERT_EQ(read_input_line(line, sizeof line), 4);
    EXPECT_EQ(compute_time_budget(game.get()), INFINITE_BUDGET);
    defer_line("e2e4");
    EXPECT_EQ(compute_time_budget(game.get()), 0);
}

TEST(TimeChecks, SettersInstallTheirChecks) {
    unique_game game = search_game(nullptr);
    set_fixed_move_time(game.get(), 0);
    EXPECT_EQ(game->time_check, time_check_fixed);
    start_clock(game.get());
    // A non-positive fixed time stops at the first poll.
    EXPECT_TRUE(game->time_check(game.get()));
    set_fixed_move_time(game.get(), 60000);
    EXPECT_FALSE(game->time_check(game.get()));
    set_clock_time_check(game.get());
    EXPECT_EQ(game->time_check, time_check_clock);
    game->clock_ms[0] = 0;
    game->root_side = 0;
    EXPECT_TRUE(game->time_check(game.get()));
    set_time_check_until_input(game.get());
    EXPECT_EQ(game->time_check, time_check_input);
    EXPECT_EQ(game->fixed_move_ms, 0);
    clear_time_check(game.get());
    EXPECT_EQ(game->time_check, nullptr);
}

TEST(Clock, ElapsedTimeGrowsFromTheStart) {
    unique_game game = search_game(nullptr);
    start_clock(game.get());
    const uint64_t start = read_clock_us();
    usleep(20000);
    const int32_t elapsed = get_elapsed_ms(game.get());
    EXPECT_GE(elapsed, 19);
    EXPECT_LE((uint64_t)elapsed, (read_clock_us() - start) / 1000 + 1);
}
