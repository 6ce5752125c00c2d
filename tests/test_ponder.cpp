// Pondering and analysis end on input and leave the game as they found it;
// searches that end by themselves wait for input; lines that change the game
// during analysis take effect between searches; the UCI ponder entry.
#include <cstring>
#include <thread>

#include "search/ponder.h"
#include "search_test_util.h"

using namespace search_test;
using board_test::find_move;

namespace {

// What a search must put back once its moves are undone. The repetition count is kept beside the
// key because a count left raised would not show in the key or the ply count.
struct snapshot_t {
    uint64_t ply_count;
    uint64_t key;
    uint8_t side;
    int16_t repetitions;
};
snapshot_t snapshot(const game_t* game) {
    // The count is looked up by the low 16 bits of the key, so positions that agree in those bits
    // share one slot.
    return {game->ply_count, game->cur->key, game->side, game->repetition_counts[game->cur->key & 0xFFFF]};
}
void expect_same(const snapshot_t& a, const snapshot_t& b) {
    EXPECT_EQ(a.ply_count, b.ply_count);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.repetitions, b.repetitions);
}

// Only its address matters: the ponder test compares the pointer afterwards to see that its own
// handler is installed again.
bool dummy_input_check(game_t*) { return false; }

}  // namespace

TEST(Ponder, EndsOnInputKeepingThePonderMoveAndTheGame) {
    input_pipe_t input;
    unique_game game = search_game("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3");
    const move_t pm = find_move(game.get(), "g8f6");
    game->ponder_move = pm;
    set_fixed_move_time(game.get(), 60000);
    game->input_check = dummy_input_check;
    const snapshot_t before = snapshot(game.get());
    // Written before the call, so the line is already waiting when pondering starts and no second
    // thread is needed.
    input.write_text("e2e4\n");
    EXPECT_EQ(ponder(game.get()), 1);
    expect_same(snapshot(game.get()), before);
    EXPECT_EQ(game->ponder_move, pm);
    EXPECT_EQ(game->pondering, 0);
    EXPECT_EQ(game->time_check, time_check_fixed);
    EXPECT_EQ(game->input_check, dummy_input_check);
    // The line is still there for the front end.
    char line[16];
    // The count is 4 for "e2e4", without the newline.
    EXPECT_EQ(read_input_line(line, sizeof line), 4);
}

TEST(Ponder, SearchThatEndsByItselfDropsThePonderMove) {
    input_pipe_t input;
    // The expected reply mates: the search after it has nothing to do.
    unique_game game = search_game("3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1");
    // The rook on d1 checks along the first rank, and the king on g1 is shut in by its own pawns
    // on f2, g2 and h2, so White has no reply.
    game->ponder_move = find_move(game.get(), "d8d1");
    const snapshot_t before = snapshot(game.get());
    // The return value is 1 here as well as after input; what tells the two endings apart is the
    // ponder move, kept there and cleared here.
    EXPECT_EQ(ponder(game.get()), 1);
    expect_same(snapshot(game.get()), before);
    EXPECT_EQ(game->ponder_move, 0u);
}

TEST(Ponder, MoveThatIsNotLegalHereIsDropped) {
    input_pipe_t input;
    struct case_t {
        const char* name;
        const char* fen;
        const char* move;  // generated in the other position, or here
    };
    // A null position stands for the initial one. The knight on e5 is pinned to e8 by the rook on
    // e1, yet find_move must still return its move, or the assertion in the loop would fail.
    const case_t cases[] = {
        {"the other side's move", nullptr, "e2e4"},
        {"a pinned knight's move", "4k3/8/8/4n3/8/8/8/4R1K1 b - - 0 1", "e5f3"},
        {"none", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        unique_game game = search_game(c.fen);
        // Looked up before g1f3 is played, while White is to move; afterwards e2e4 belongs to the
        // wrong side.
        const move_t m = c.move ? find_move(game.get(), c.move) : 0;
        if (c.move) {
            ASSERT_NE(m, 0u) << c.name;
        }
        if (!c.fen) board_test::play(game.get(), "g1f3");  // now Black is to move
        const snapshot_t before = snapshot(game.get());
        game->ponder_move = m;
        // An arbitrary mark: a search that reset or advanced the counter would change it.
        nodes_visited = 12345;
        EXPECT_EQ(ponder(game.get()), 1) << c.name;
        EXPECT_EQ(game->ponder_move, 0u) << c.name;
        EXPECT_EQ(nodes_visited, 12345u) << c.name;  // nothing was searched
        expect_same(snapshot(game.get()), before);
    }
}

namespace {

int input_check_calls = 0;

// A front end's analysis handler as the interface asks for: queued lines
// first, then standard input; "exit" leaves analysis, a move is made.
bool analysis_input_check(game_t* game) {
    if (!game->thinking) input_check_calls++;  // called by analyse, between searches
    char line[256];
    // Queued lines were read from the input earlier than whatever still waits there, so taking
    // them first keeps the order in which they were sent.
    if (!take_deferred_line(line, sizeof line)) {
        if (!input_waiting() || read_input_line(line, sizeof line) < 0) return false;
    }
    if (!strcmp(line, "exit")) {
        game->analysing = 0;
        return true;
    }
    const move_t m = find_move(game, line);
    // A line that names no move is used up without effect, and still counts as handled.
    if (m) make_move(game, m);
    return true;
}

// Inside a search: every line is queued and the search stopped.
bool analysis_input_poll(game_t* game) {
    // Outside a search the line is left unread for analysis_input_check.
    if (!game->thinking || !input_waiting()) return false;
    char line[256];
    // A failed read also stops the search, with nothing queued.
    if (read_input_line(line, sizeof line) < 0) return true;
    defer_line(line);
    return true;
}

}  // namespace

TEST(Analyse, LinesThatChangeTheGameWaitForTheSearchToEnd) {
    input_pipe_t input;
    unique_game game = search_game(nullptr);
    game->analysing = 1;
    game->input_check = analysis_input_check;
    game->input_poll = analysis_input_poll;
    // An odd value, so that the check at the end shows this very limit survived analysis.
    set_fixed_move_time(game.get(), 777);
    // All three lines wait from the start. Whichever handler reads each one, the moves must be
    // made in this order before "exit" is seen.
    input.write_text("e2e4\ne7e5\nexit\n");
    input_check_calls = 0;
    EXPECT_EQ(analyse(game.get()), 1);
    // Exactly the two moves sent: no search made one of its own.
    ASSERT_EQ(game->ply_count, 2u);
    EXPECT_EQ(coord(game->move_stack[0]), "e2e4");
    EXPECT_EQ(coord(game->move_stack[1]), "e7e5");
    EXPECT_EQ(game->analysing, 0);
    EXPECT_EQ(game->pondering, 0);
    EXPECT_EQ(game->ponder_move, 0u);
    EXPECT_EQ(game->time_check, time_check_fixed);
    EXPECT_EQ(game->fixed_move_ms, 777);
    EXPECT_EQ(game->input_check, analysis_input_check);
    EXPECT_EQ(deferred_line_count(), 0u);
}

TEST(Analyse, SearchThatEndsByItselfWaitsForInput) {
    input_pipe_t input;
    // Bare kings: every search ends at once.
    unique_game game = search_game("8/8/3k4/8/8/3K4/8/8 w - - 0 1");
    game->analysing = 1;
    game->input_check = analysis_input_check;
    input_check_calls = 0;
    // The delay leaves the searches time to run out first, so analyse has to sit idle until the
    // line arrives.
    std::thread writer([&] {
        usleep(200000);
        input.write_text("exit\n");
        input.close_writer();
    });
    analyse(game.get());
    writer.join();
    EXPECT_EQ(game->analysing, 0);
    // A single call shows that analyse waited for the line; calling the handler over and over
    // while idle would raise the count.
    EXPECT_EQ(input_check_calls, 1);
}

TEST(Analyse, EndOfInputEndsIt) {
    input_pipe_t input;
    unique_game game = search_game(nullptr);
    game->analysing = 1;
    game->input_check = analysis_input_check;
    // Nothing was written, so no "exit" can clear the analysing flag; only the end of input can
    // end the call.
    input.close_writer();
    EXPECT_EQ(analyse(game.get()), 1);
    EXPECT_TRUE(input_closed());
    EXPECT_EQ(game->ply_count, 0u);
}

namespace {

std::string uci_replies;

// The UCI handler as the ponder interface asks for.
bool uci_input_poll(game_t* game) {
    if (!input_waiting()) return false;
    char line[256];
    if (read_input_line(line, sizeof line) < 0) {
        request_search_cancel();
        return true;
    }
    if (!strcmp(line, "isready")) {
        uci_replies += "readyok\n";
        return false;
    }
    if (!strcmp(line, "ponderhit")) {
        // The same search goes on, no longer pondering and with its clock started only now.
        game->pondering = 0;
        start_clock(game);
        return false;
    }
    if (!strcmp(line, "stop")) {
        game->pondering = 0;
        return true;
    }
    defer_line(line);
    request_search_cancel();
    return true;
}

}  // namespace

TEST(PonderSearch, AnswersAndStopsAndPlays) {
    input_pipe_t input;
    unique_game game = search_game("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    game->input_poll = uci_input_poll;
    uci_replies.clear();
    // "isready" returns false, so the search continues and a later poll reads "stop", which ends
    // it with a move.
    input.write_text("isready\nstop\n");
    EXPECT_EQ(ponder_search(game.get(), MAX_SEARCH_DEPTH), THINK_MOVED);
    EXPECT_EQ(uci_replies, "readyok\n");
    EXPECT_EQ(game->ply_count, 1u);
    EXPECT_EQ(game->pondering, 0);
}

TEST(PonderSearch, SearchThatEndsByItselfWaitsForPonderhit) {
    input_pipe_t input;
    unique_game game = search_game("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    game->input_poll = uci_input_poll;
    // Taken before the thread exists, so the measured time includes the writer's whole sleep.
    const uint64_t start = read_clock_us();
    std::thread writer([&] {
        usleep(150000);
        input.write_text("ponderhit\n");
    });
    const int r = ponder_search(game.get(), MAX_SEARCH_DEPTH);
    writer.join();
    EXPECT_EQ(r, THINK_MOVED);
    // The mate d1d8 is found early but must be held back until "ponderhit". The bound sits 10 ms
    // below the 150 ms sleep as tolerance.
    EXPECT_GE(read_clock_us() - start, 140000u);
    ASSERT_EQ(game->ply_count, 1u);
    EXPECT_EQ(coord(game->move_stack[0]), "d1d8");
}

TEST(PonderSearch, LineForLaterCancelsWithoutAMove) {
    input_pipe_t input;
    unique_game game = search_game(nullptr);
    game->input_poll = uci_input_poll;
    input.write_text("position startpos moves e2e4\n");
    EXPECT_EQ(ponder_search(game.get(), MAX_SEARCH_DEPTH), THINK_CANCELLED);
    EXPECT_EQ(game->ply_count, 0u);
    EXPECT_EQ(game->pondering, 0);
    char line[64];
    // The cancelled search must leave the line queued in full for the caller to act on.
    ASSERT_TRUE(take_deferred_line(line, sizeof line));
    EXPECT_STREQ(line, "position startpos moves e2e4");
}
