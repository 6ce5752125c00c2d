// The xboard front end's commands run in the test process: the settings and
// game fields they leave, and user moves on the board.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board_test_util.h"
#include "search/lifecycle.h"
#include "search/output.h"
#include "search_test_util.h"
#include "search/timecontrol.h"
#include "test_support.h"
#include "xboard/xboard.h"

using board_test::coord;
using board_test::fen_of;

namespace {

// The front end's state with a game from "new", in a temporary working
// folder (user moves write the snapshot file there).
struct xb_fixture_t {
    search_test::input_pipe_t input;  // searches poll it, not the test's own input
    xb_state_t st;
    output_fn_t old_post_fn = default_post_fn;  // "post" and "nopost" change it
    std::string old_folder;
    std::string folder;
    xb_fixture_t() {
        ensure_tables();
        char name[] = "/tmp/vesk-xb-test-XXXXXX";
        folder = mkdtemp(name) ? name : "";
        old_folder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        xb_init_state(&st);
        st.hash_entries = TEST_TT_ENTRIES;
        run("new");
    }
    ~xb_fixture_t() {
        destroy_game(st.game);
        set_default_post_fn(old_post_fn);
        std::filesystem::current_path(old_folder);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void run(const std::string& line) {
        std::string copy = line;
        xb_run_line(&st, copy.data());
    }
    game_t* game() const { return st.game; }
    std::string snapshot() const {
        std::ifstream in(folder + "/" + SNAPSHOT_FILE);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

struct clock_state_t {
    int32_t mpc, mtg, clock, inc, fixed;
    time_check_fn_t check;
};

clock_state_t clocks_of(const game_t* g) {
    EXPECT_EQ(g->clock_ms[0], g->clock_ms[1]);
    EXPECT_EQ(g->inc[0], g->inc[1]);
    return {g->moves_per_control, g->moves_to_go, g->clock_ms[0], g->inc[0], g->fixed_move_ms, g->time_check};
}

}  // namespace

TEST(XboardCommands, TimeControlsFromLevelTimeAndSt) {
    struct case_t {
        const char* line;
        clock_state_t want;
    };
    // One game, in this order: each row starts from the state the previous left.
    const case_t cases[] = {
        {"level 40 5 0", {40, 40, 299900, 0, 0, time_check_clock}},
        {"level 0 2 12", {0, 0, 120000, 12000, 0, time_check_clock}},
        {"level 40 0:30 0", {40, 40, 29900, 0, 0, time_check_clock}},
        // Tournament managers' 10 s + 0.1 s: the increment is read whole.
        {"level 0 0:10 0.1", {0, 0, 10000, 100, 0, time_check_clock}},
        {"level 0 1 2.5", {0, 0, 60000, 2500, 0, time_check_clock}},
        // Characters after the base are ignored.
        {"level 40 25+5 0", {40, 40, 1499900, 0, 0, time_check_clock}},
        {"time 6000", {40, 40, 59900, 0, 0, time_check_clock}},
        {"time 10", {40, 40, 100, 0, 0, time_check_clock}},
        {"time 11", {40, 40, 10, 0, 0, time_check_clock}},
        {"st 10", {40, 40, 10, 0, 10000, time_check_fixed}},
        {"st", {40, 40, 10, 0, 5000, time_check_fixed}},
        {"time 500", {40, 40, 4900, 0, 0, time_check_clock}},
        // Numbers that cannot be read keep the previous setting.
        {"level x 5 0", {40, 40, 4900, 0, 0, time_check_clock}},
        {"level 40", {40, 40, 4900, 0, 0, time_check_clock}},
        {"level 40 5", {40, 40, 4900, 0, 0, time_check_clock}},
        {"level 40 5 zz", {40, 40, 4900, 0, 0, time_check_clock}},
        {"level 40 0: 0", {40, 40, 4900, 0, 0, time_check_clock}},
        {"time abc", {40, 40, 4900, 0, 0, time_check_clock}},
        {"time", {40, 40, 4900, 0, 0, time_check_clock}},
        {"st abc", {40, 40, 4900, 0, 0, time_check_clock}},
        // First words only: these are no time commands.
        {"result 1/2-1/2 {Draw by stalemate}", {40, 40, 4900, 0, 0, time_check_clock}},
        {"timex 100", {40, 40, 4900, 0, 0, time_check_clock}},
        {"otim 100", {40, 40, 4900, 0, 0, time_check_clock}},
    };
    xb_fixture_t f;
    for (const auto& c : cases) {
        f.run(c.line);
        const clock_state_t got = clocks_of(f.game());
        EXPECT_EQ(got.mpc, c.want.mpc) << c.line;
        EXPECT_EQ(got.mtg, c.want.mtg) << c.line;
        EXPECT_EQ(got.clock, c.want.clock) << c.line;
        EXPECT_EQ(got.inc, c.want.inc) << c.line;
        EXPECT_EQ(got.fixed, c.want.fixed) << c.line;
        EXPECT_EQ(got.check, c.want.check) << c.line;
    }
}

TEST(XboardCommands, DepthLimitAndHashSize) {
    xb_fixture_t f;
    f.run("sd 7");
    EXPECT_EQ(f.st.depth_limit, 7);
    for (const char* line : {"sd x", "sd", "sdx 3", "name sd 3"}) {
        f.run(line);
        EXPECT_EQ(f.st.depth_limit, 7) << line;
    }
    f.run("new");
    EXPECT_EQ(f.st.depth_limit, XB_DEFAULT_DEPTH);

    // The size takes effect with the next game record.
    f.run("memory 48");
    EXPECT_EQ(f.st.hash_entries, 1878698u);
    EXPECT_EQ(f.game()->tt_entries, TEST_TT_ENTRIES);
    for (const char* line : {"memory x", "memory -5", "memory"}) {
        f.run(line);
        EXPECT_EQ(f.st.hash_entries, 1878698u) << line;
    }
    f.run("new");
    EXPECT_EQ(f.game()->tt_entries, 1048576u);
}

TEST(XboardCommands, PostAndNopostSwitchTheRunningGame) {
    xb_fixture_t f;
    EXPECT_EQ(f.game()->post_fn, default_post_fn);
    f.run("nopost");
    EXPECT_EQ(f.game()->post_fn, nullptr);
    EXPECT_EQ(default_post_fn, nullptr);
    f.run("post");
    EXPECT_EQ(f.game()->post_fn, out_printf);
    EXPECT_EQ(default_post_fn, out_printf);
    // Neither touches the time control.
    f.run("st 3");
    f.run("nopost");
    EXPECT_EQ(f.game()->fixed_move_ms, 3000);
    EXPECT_EQ(f.game()->time_check, time_check_fixed);
}

TEST(XboardCommands, GoCountsTheMovesToTheTimeControl) {
    struct case_t {
        int plies;  // made in force mode before "go"
        int want;
    };
    // 40 moves a period; the engine plays the side to move.
    const case_t cases[] = {
        {0, 40}, {10, 35}, {11, 35}, {1, 40}, {2, 39},
    };
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const auto& c : cases) {
        xb_fixture_t f;
        f.run("level 40 5 0");
        f.run("force");
        for (int i = 0; i < c.plies; i++) f.run(moves[i % 4]);
        ASSERT_EQ(f.game()->ply_count, (uint64_t)c.plies);
        f.run("go");
        EXPECT_EQ(f.game()->moves_to_go, c.want) << c.plies << " plies";
        EXPECT_EQ(f.st.engine_side, f.game()->side);
        EXPECT_TRUE(f.st.may_move);
    }
}

TEST(XboardCommands, EngineMoveCountsDownAndStartsTheNextPeriod) {
    xb_fixture_t f;
    f.run("level 40 5 0");
    f.run("sd 1");
    f.run("go");
    xb_after_command(&f.st);
    ASSERT_EQ(f.game()->ply_count, 1u);
    EXPECT_EQ(f.game()->moves_to_go, 39);
    // The last move of a period.
    f.run("force");
    f.run("e7e5");
    f.run("go");
    f.game()->moves_to_go = 1;
    xb_after_command(&f.st);
    ASSERT_EQ(f.game()->ply_count, 3u);
    EXPECT_EQ(f.game()->moves_to_go, 40);
}

TEST(XboardUserMoves, MovesFromText) {
    struct case_t {
        const char* fen;  // none: the initial position
        const char* text;
        int result;
        const char* made;  // the move made, or none
    };
    const char* promo = "8/4P3/8/8/8/k7/8/K7 w - - 0 1";
    const case_t cases[] = {
        {nullptr, "e2e4", 1, "e2e4"},
        {nullptr, "   e2e4", 1, "e2e4"},
        {nullptr, "e2e5", 0, nullptr},
        {nullptr, "e2", 0, nullptr},
        // Characters that name no square match nothing ('i1' is no a2).
        {nullptr, "i1a3", 0, nullptr},
        {nullptr, "e0e4", 0, nullptr},
        {nullptr, "", 0, nullptr},
        {nullptr, "   ", 1, nullptr},
        {promo, "e7e8", 1, "e7e8q"},
        {promo, "e7e8n", 1, "e7e8n"},
        {promo, "e7e8b", 1, "e7e8b"},
        {promo, "e7e8r", 1, "e7e8r"},
        {promo, "e7e8N", 1, "e7e8q"},
        {promo, "e7e8 ", 1, "e7e8q"},
        // Moves that leave the mover's king attacked: a pinned knight, a
        // king stepping into a rook's file, a move that ignores a check.
        {"4k3/8/8/4n3/8/8/8/4R1K1 b - - 0 1", "e5f3", 0, nullptr},
        {"3k4/8/8/8/8/8/8/4RK2 b - - 0 1", "d8e7", 0, nullptr},
        {"4k3/8/8/8/8/3n4/8/4RK2 b - - 0 1", "d3b2", 0, nullptr},
        {"4k3/8/8/8/8/3n4/8/4RK2 b - - 0 1", "d3e5", 1, "d3e5"},
    };
    for (const auto& c : cases) {
        xb_fixture_t f;
        if (c.fen) f.run(std::string("setboard ") + c.fen);
        ASSERT_FALSE(f.st.position_refused) << c.fen;
        const std::string before = fen_of(f.game());
        const uint64_t plies = f.game()->ply_count;
        EXPECT_EQ(xb_apply_user_move(f.game(), c.text), c.result) << "'" << c.text << "'";
        if (c.made) {
            ASSERT_EQ(f.game()->ply_count, plies + 1) << c.text;
            EXPECT_EQ(coord(f.game()->move_stack[plies]), c.made) << c.text;
        } else {
            EXPECT_EQ(f.game()->ply_count, plies) << c.text;
            EXPECT_EQ(fen_of(f.game()), before) << c.text;
        }
        // The snapshot shows the position after every applied line, and is
        // written for nothing else.
        EXPECT_EQ(f.snapshot(), c.result ? fen_of(f.game()) + "\n" : "") << "'" << c.text << "'";
    }
}

TEST(XboardUserMoves, WhatLooksLikeAMove) {
    for (const char* text : {"e2e4", "e7e8q", "e7e8N", "  e2e4", "e2e4 ", "e2e4\r", "a1a9", "e2e5", "a10b10"})
        EXPECT_TRUE(looks_like_move(text)) << text;
    for (const char* text : {"name Gogobello 3", "e2", "e2e4 junk", "draw", "1-0", "ping 3", "exit", "hello", "e2-e4",
                             "Nf3", "", "   ", "e2e4qq"})
        EXPECT_FALSE(looks_like_move(text)) << text;
}

TEST(XboardUserMoves, ThePonderMoveIsDroppedWhenThePositionChanges) {
    for (const char* line : {"undo", "remove", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e7e5", "result 1-0"}) {
        xb_fixture_t f;
        f.run("force");
        f.run("e2e4");
        f.game()->ponder_move = board_test::find_move(f.game(), "e7e5");
        ASSERT_NE(f.game()->ponder_move, 0u);
        f.run(line);
        EXPECT_EQ(f.game()->ponder_move, 0u) << line;
    }
}
