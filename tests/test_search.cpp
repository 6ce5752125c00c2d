// The search driver on known positions: mates, material, draws by rule,
// positions without a choice, the stack limit, repetitions with castling
// rights, aborts, fail-lows and determinism.
#include <vector>

#include "search/alphabeta.h"
#include "search/tt.h"
#include "search_test_util.h"

using namespace search_test;
using board_test::find_move;
using board_test::legal_moves;
using board_test::play;

namespace {

// The score of the last "info depth" line.
int last_info_score() {
    const size_t at = info_text.rfind("score cp ");
    return at == std::string::npos ? 0 : atoi(info_text.c_str() + at + 9);
}

bool checkmated(game_t* game) { return game->cur->in_check && legal_moves(game).empty(); }

// Whether the side to move mates within n moves, by plain minimax over the
// legal moves: a reference that shares nothing with the search.
bool forced_mate(game_t* game, int n) {
    for (move_t m : legal_moves(game)) {
        make_move(game, m);
        bool mates = checkmated(game);
        if (!mates && n > 1) {
            const std::vector<move_t> replies = legal_moves(game);
            mates = !replies.empty();
            for (move_t r : replies) {
                make_move(game, r);
                const bool still = forced_mate(game, n - 1);
                unmake_move(game);
                if (!still) {
                    mates = false;
                    break;
                }
            }
        }
        unmake_move(game);
        if (mates) return true;
    }
    return false;
}

struct mate_case_t {
    const char* name;
    const char* fen;
    int moves;  // mate in this many moves, and not fewer
};

const mate_case_t MATE_CASES[] = {
    {"back rank", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1},
    {"two rooks", "8/8/7k/R7/1R6/8/8/K7 w - - 0 1", 2},
    {"knight and bishop sacrifice", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", 2},
    {"king and rook", "6k1/8/8/5K2/8/8/8/R7 w - - 0 1", 3},
};

}  // namespace

TEST(Search, FindsMatesAndPlaysAMoveThatKeepsThem) {
    for (const auto& c : MATE_CASES) {
        unique_game game = search_game(c.fen);
        // The reference confirms the case: mate in n and not in n - 1.
        ASSERT_TRUE(forced_mate(game.get(), c.moves)) << c.name;
        if (c.moves > 1) {
            ASSERT_FALSE(forced_mate(game.get(), c.moves - 1)) << c.name;
        }

        capture_channels(game.get());
        const std::string move = think_move(game.get(), 2 * c.moves + 2);
        ASSERT_FALSE(move.empty()) << c.name;
        // The deepening may stop on a longer mate it sees first, never on
        // one shorter than exists.
        const int score = last_info_score();
        ASSERT_GT(score, MATE_BOUND) << c.name << " " << move;
        const int found = (MATE_SCORE - score + 1) / 2;
        EXPECT_EQ(MATE_SCORE - score, 2 * found - 1) << c.name;
        EXPECT_GE(found, c.moves) << c.name;
        EXPECT_LE(found, c.moves + 1) << c.name;
        // The move played leaves a mate in found - 1 against every reply.
        if (found == 1) {
            EXPECT_TRUE(checkmated(game.get())) << c.name << " " << move;
        } else {
            for (move_t r : legal_moves(game.get())) {
                make_move(game.get(), r);
                EXPECT_TRUE(forced_mate(game.get(), found - 1)) << c.name << " " << move << " " << coord(r);
                unmake_move(game.get());
            }
        }
    }
}

TEST(Search, WinsMaterialAndTheRace) {
    struct case_t {
        const char* name;
        const char* fen;
        const char* best;
        int min_score;
    };
    const case_t cases[] = {
        // The knight checks and forks king and rook.
        {"fork", "4k3/1r6/8/8/4N3/8/6PP/6K1 w - - 0 1", "e4d6", 300},
        // The doubled rooks win the rook that one rook defends.
        {"exchange", "3r2k1/p4ppp/8/3r4/8/8/P2R1PPP/3R2K1 w - - 0 1", "d2d5", 300},
        // Promote with check, or the black pawn queens first.
        {"promotion race", "7k/1P6/8/8/8/8/p7/3K4 w - - 0 1", "b7b8q", 500},
    };
    for (const auto& c : cases) {
        unique_game game = search_game(c.fen);
        capture_channels(game.get());
        EXPECT_EQ(think_move(game.get(), 7 - SHALLOWER), c.best) << c.name;
        EXPECT_GE(last_info_score(), c.min_score) << c.name;
    }
}

TEST(Search, NoMoveWithoutChoiceOrWhenDrawn) {
    struct case_t {
        const char* name;
        const char* fen;
        int result;
        bool no_legal;
        const char* move;  // made by think, "" for none
    };
    const case_t cases[] = {
        {"stalemate", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", THINK_NO_MOVE, true, ""},
        {"checkmate", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", THINK_NO_MOVE, true, ""},
        {"one legal move", "7k/8/8/8/8/8/8/K5R1 b - - 0 1", THINK_MOVED, false, "h8h7"},
    };
    for (const auto& c : cases) {
        unique_game game = search_game(c.fen);
        capture_channels(game.get());
        const uint64_t ply = game->ply_count;
        EXPECT_EQ(think(game.get(), 10), c.result) << c.name;
        EXPECT_EQ(no_legal_move != 0, c.no_legal) << c.name;
        const std::string made = game->ply_count == ply + 1 ? coord(game->move_stack[ply]) : "";
        EXPECT_EQ(made, c.move) << c.name;
        // No iteration ran, so nothing went to the protocol channels.
        EXPECT_EQ(info_text, "") << c.name;
        EXPECT_EQ(post_text, "") << c.name;
        EXPECT_EQ(game->ponder_move, 0u) << c.name;
    }
}

TEST(Search, OneLegalMoveIsNotMadeInAnalysis) {
    unique_game game = search_game("7k/8/8/8/8/8/8/K5R1 b - - 0 1");
    game->analysing = 1;
    EXPECT_EQ(think(game.get(), 10), THINK_MOVED);
    EXPECT_EQ(game->ply_count, 0u);
}

TEST(Search, ClaimsRepetitionOnlyAtTheFourthOccurrence) {
    unique_game game = search_game(nullptr);
    capture_channels(game.get());
    play(game.get(), "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");
    // Twice before: searched and played.
    const uint64_t ply = game->ply_count;
    EXPECT_EQ(think(game.get(), 3), THINK_MOVED);
    unmake_move(game.get());
    play(game.get(), "g1f3 g8f6 f3g1 f6g8");
    ASSERT_EQ(game->ply_count, ply + 4);
    log_text.clear();
    EXPECT_EQ(think(game.get(), 3), THINK_NO_MOVE);
    EXPECT_EQ(log_text, "Draw (position repeated 3 times)\n");
    EXPECT_TRUE(is_threefold_repetition(game.get()));
}

TEST(Search, CastlingRightsTellPositionsApart) {
    // The kings step out and back: the same placement, but the rights are
    // gone after the first round, so the first position is another one.
    unique_game game = search_game("r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1");
    const char* const round = "e1f1 e8f8 f1e1 f8e8";
    for (int i = 0; i < 3; i++) play(game.get(), round);
    EXPECT_EQ(count_repetitions(game.get()), 2);
    EXPECT_FALSE(is_threefold_repetition(game.get()));
    EXPECT_EQ(think(game.get(), 3), THINK_MOVED);
    unmake_move(game.get());
    play(game.get(), round);
    EXPECT_TRUE(is_threefold_repetition(game.get()));
    EXPECT_EQ(think(game.get(), 3), THINK_NO_MOVE);
}

TEST(Search, FiftyMoveClaimAtAHundredPlies) {
    for (int clock : {99, 100}) {
        unique_game game = search_game(nullptr);
        capture_channels(game.get());
        play(game.get(), "g1f3");
        game->halfmove_clock[game->ply_count] = (uint16_t)clock;
        const int r = think(game.get(), 3);
        EXPECT_EQ(r, clock == 100 ? THINK_NO_MOVE : THINK_MOVED) << clock;
        if (clock == 100) {
            EXPECT_EQ(log_text, "Draw (50 moves without pawn move or capture)\n");
        }
    }
}

TEST(Search, StaysInsideTheStacksLateInAVeryLongGame) {
    // Boards placed straight on the stack as if the game had gone on so long.
    for (uint64_t ply : {995u, 998u, 999u}) {
        unique_game game = search_game("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        const board_t start = *game->cur;
        game->repetition_counts[start.key & 0xFFFF] = 0;
        for (uint64_t i = 0; i < ply; i++) game->move_stack[i] = MOVE_CAPTURE;  // nothing repeats across them
        game->board_stack[ply] = start;
        game->cur = &game->board_stack[ply];
        game->ply_count = ply;
        game->repetition_counts[start.key & 0xFFFF] = 1;
        const int r = think(game.get(), 6 - SHALLOWER);
        if (ply == 999) {
            EXPECT_EQ(r, THINK_NO_MOVE);
            EXPECT_EQ(game->ply_count, ply);
        } else {
            EXPECT_EQ(r, THINK_MOVED) << ply;
            EXPECT_EQ(game->ply_count, ply + 1) << ply;
        }
        EXPECT_EQ(game->cur, &game->board_stack[game->ply_count]);
    }
}

TEST(Search, SameSearchTwiceFromFreshRecords) {
    const char* fen = "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPB2PP1/RNBQR1K1 w - - 0 13";
    uint64_t nodes[2];
    std::string moves[2];
    for (int run = 0; run < 2; run++) {
        unique_game game = search_game(fen);
        moves[run] = think_move(game.get(), 7 - SHALLOWER);
        nodes[run] = nodes_visited;
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(moves[0], moves[1]);
    EXPECT_GT(nodes[0], 1000u);
}

namespace {
bool always_stop(game_t*) { return true; }
}  // namespace

TEST(Search, AbortInTheFirstIterationPlaysTheFirstMoveOfTheOrdering) {
    // The pawn takes the queen: the capture keys highest, and the abort at
    // the first poll leaves the first root move as the one played.
    unique_game game = search_game("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    game->time_check = always_stop;
    EXPECT_EQ(think_move(game.get(), 20), "e4d5");
    EXPECT_EQ(game->ponder_move, 0u);
    // Only the first root move of the first iteration was searched.
    EXPECT_LT(nodes_visited, 200u);
}

TEST(Search, FirstMoveThatFailsLowGetsMoreTime) {
    // A stored entry claims a blunder is best: it is searched first, fails
    // low, and the driver grants extra time and plays something else.
    unique_game game = search_game("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const move_t blunder = find_move(game.get(), "e1d2");
    tt_store(game->tt, game->cur->key, 1, 600, TT_EXACT, blunder);
    game->inc[0] = 12345;
    EXPECT_EQ(think_move(game.get(), 4), "e4d5");
    EXPECT_GE(game->extra_ms, 12345);
}

namespace {
std::vector<uint64_t> poll_counts;
bool record_poll(game_t*) {
    poll_counts.push_back(positions_evaluated);
    return false;
}
}  // namespace

TEST(Search, PollsAtMostOneIntervalApart) {
    unique_game game = search_game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    poll_counts.clear();
    game->input_poll = record_poll;
    think(game.get(), 7);  // deep enough for a few polls in every build
    ASSERT_GT(positions_evaluated, 3 * POLL_INTERVAL);
    ASSERT_FALSE(poll_counts.empty());
    EXPECT_LE(poll_counts[0], 1u);
    for (size_t i = 1; i < poll_counts.size(); i++) EXPECT_LE(poll_counts[i] - poll_counts[i - 1], POLL_INTERVAL + 1);
    EXPECT_GE(poll_counts.size(), positions_evaluated / POLL_INTERVAL);
}

namespace {
int time_check_calls = 0;
bool stop_from_second_call(game_t*) { return ++time_check_calls >= 2; }
}  // namespace

TEST(Search, AbortedNullMoveSearchStoresNothing) {
    unique_game game = search_game(nullptr);
    play(game.get(), "e2e4 e7e5");
    game->root_board = game->cur;
    game->root_side = game->side >> 7;
    game->root_ply = (int32_t)game->ply_count;
    reset_search_counters();
    // The node polls first (no stop); its null-move child polls next, is
    // told to stop and returns 0, which reaches beta 0.
    positions_evaluated = POLL_INTERVAL - 1;
    time_check_calls = 0;
    game->time_check = stop_from_second_call;
    const uint64_t key = game->cur->key;
    alpha_beta(game.get(), 56, 32, -1, 0);
    EXPECT_EQ(time_check_calls, 2);
    EXPECT_TRUE(search_aborted);
    EXPECT_EQ(tt_probe(game->tt, key), nullptr);
}

namespace {
// Callbacks that break the rule and change the game while think runs.
bool play_a_move_now(game_t* game) {
    make_move(game, find_move(game, "e2e4"));
    return true;
}
bool leave_analysis_now(game_t* game) {
    game->analysing = 0;
    return true;
}
}  // namespace

TEST(Search, NoMoveForAPositionItDidNotSearch) {
    unique_game game = search_game(nullptr);
    game->input_check = play_a_move_now;
    EXPECT_EQ(think(game.get(), 5), THINK_CANCELLED);
    ASSERT_EQ(game->ply_count, 1u);
    EXPECT_EQ(coord(game->move_stack[0]), "e2e4");

    // A search begun in analysis plays nothing, even when analysis ends meanwhile.
    unique_game analysed = search_game(nullptr);
    analysed->analysing = 1;
    analysed->input_check = leave_analysis_now;
    EXPECT_EQ(think(analysed.get(), 5), THINK_MOVED);
    EXPECT_EQ(analysed->ply_count, 0u);
}

TEST(Search, SelfPlayMakesOnlyLegalMoves) {
    // Alternating fixed depth and a short fixed time (aborted iterations).
    unique_game game = search_game("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8");
    for (int ply = 0; ply < 60; ply++) {
        if (ply % 2) {
            set_fixed_move_time(game.get(), 15);
        } else {
            clear_time_check(game.get());
            game->fixed_move_ms = 0;
        }
        const std::vector<move_t> legal = legal_moves(game.get());
        const uint64_t before = game->ply_count;
        const int r = think(game.get(), ply % 2 ? 30 : 5 - SHALLOWER / 2);
        if (r == THINK_NO_MOVE) {
            EXPECT_EQ(game->ply_count, before);
            break;
        }
        ASSERT_EQ(r, THINK_MOVED);
        ASSERT_EQ(game->ply_count, before + 1);
        const move_t made = game->move_stack[before] & ~MOVE_CAPTURED_MASK;
        bool found = false;
        for (move_t m : legal) found = found || m == made;
        ASSERT_TRUE(found) << "ply " << ply << " " << coord(made);
        // The expected reply, when there is one, is a legal move of the new position.
        if (game->ponder_move) {
            bool reply = false;
            for (move_t m : legal_moves(game.get())) reply = reply || m == game->ponder_move;
            EXPECT_TRUE(reply) << "ply " << ply << " " << coord(game->ponder_move);
        }
    }
}
