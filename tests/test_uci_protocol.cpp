// vesk-uci run as a GUI runs it, through pipes: its exact replies, the
// lines it answers during a search, pondering, and exactly one "bestmove"
// for every "go".
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_test_util.h"
#include "engine_process.h"

namespace {

// Drives the engine as a child process through text lines and checks both what it prints and when.
// A test brings the engine to a known point with wait_for_depth or a readyok, then takes the reply
// with next_bestmove, and expect_legal_bestmove compares it with the legal moves that the test's
// own board code generates. Output is one ordered stream, so a line that one helper skips is gone
// for the next. An exchange is closed with expect_ready, which fails on a surplus bestmove. That
// the engine holds its answer back is shown by reading for WAITING_MS without seeing one.
constexpr const char* UCI_PATH = VESK_UCI_PATH;
#if defined(__x86_64__)
constexpr const char* ID_NAME = "id name Vesk v444 VK (x86_64)";
#else
constexpr const char* ID_NAME = "id name Vesk v444 VK (i386)";
#endif
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black has no legal move here or in STALEMATE, and "bestmove 0000" is the answer expected for
// both. Here the queen on b7 gives check; in STALEMATE the king on a8 is not attacked.
constexpr const char* MATED = "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1";
constexpr const char* STALEMATE = "k7/8/1QK5/8/8/8/8/8 b - - 0 1";
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";  // d1d8
// The rook on g1 covers g7 and g8, which leaves h7 as the king's one square.
constexpr const char* ONE_MOVE = "7k/8/8/8/8/8/8/6RK b - - 0 1";  // h8h7
// Long enough that no search of these tests ends by its own limits first.
constexpr int LONG_MS = 100000000;
// How long a search must go on without a "bestmove" to count as waiting.
constexpr int WAITING_MS = 600;

bool is_bestmove(const std::string& line) { return starts_with(line, "bestmove"); }

// Every line that arrives within ms.
std::vector<std::string> lines_during(engine_process_t& e, int ms) {
    std::vector<std::string> lines;
    const int64_t deadline = engine_now_ms() + ms;
    // Each read gets only the time left until the deadline. With the full ms for each one, a
    // search that keeps printing info lines would stretch the wait without end.
    for (int64_t left = ms; left > 0; left = deadline - engine_now_ms()) {
        auto line = read_engine_line(e, (int)left);
        if (!line) break;
        lines.push_back(*line);
    }
    return lines;
}

bool has_bestmove(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), is_bestmove);
}

// The "bestmove" line of the running search; empty when none came in time.
std::string next_bestmove(engine_process_t& e, int timeout_ms = ENGINE_REPLY_MS) {
    auto line = read_until(e, is_bestmove, nullptr, timeout_ms);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns a string. The empty line returned on failure then fails the caller's
    // own check as well.
    EXPECT_TRUE(line.has_value()) << "no bestmove\n" << engine_transcript(e);
    return line.value_or("");
}

// "readyok" answers at once, and no further "bestmove" is on its way.
void expect_ready(engine_process_t& e) {
    ASSERT_TRUE(send_line(e, "isready"));
    std::vector<std::string> before;
    auto line = read_until(e, [](const std::string& l) { return l == "readyok"; }, &before);
    ASSERT_TRUE(line.has_value()) << "no readyok\n" << engine_transcript(e);
    EXPECT_FALSE(has_bestmove(before)) << "a bestmove too many\n" << engine_transcript(e);
}

std::vector<std::string> words_of(const std::string& line) { return board_test::split_words(line); }

// The legal moves, as coordinate text, of a FEN (none: the start) after moves.
std::vector<std::string> legal_texts(const char* fen, const char* moves) {
    board_test::unique_game game(new_game_from_fen(fen));
    board_test::play(game.get(), moves);
    std::vector<std::string> out;
    for (move_t m : board_test::legal_moves(game.get())) out.push_back(board_test::coord(m));
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// A "bestmove" with a legal move of the position, and a ponder move legal after it.
void expect_legal_bestmove(const std::string& line, const char* fen, const std::string& moves,
                           const engine_process_t& e) {
    const std::vector<std::string> w = words_of(line);
    // Two words is the least, a bestmove and its move. An empty line from a timed-out
    // next_bestmove stops here, before w[0] is read.
    ASSERT_GE(w.size(), 2u) << line;
    ASSERT_EQ(w[0], "bestmove");
    // "bestmove 0000" fails here, as 0000 is no legal move, so positions without a move are
    // compared with the exact line instead.
    EXPECT_TRUE(contains(legal_texts(fen, moves.c_str()), w[1])) << line << "\n" << engine_transcript(e);
    if (w.size() > 2) {
        // The ponder part is optional but comes whole: a line has two words or four, and three
        // would be "ponder" with no move after it.
        ASSERT_EQ(w.size(), 4u) << line;
        EXPECT_EQ(w[2], "ponder") << line;
        // The ponder move is the opponent's, so the engine's own move is added first. After
        // "e2e4", the line "bestmove e7e5 ponder g1f3" has g1f3 looked up among the moves after
        // "e2e4 e7e5".
        EXPECT_TRUE(contains(legal_texts(fen, (moves + " " + w[1]).c_str()), w[3])) << line;
    }
}

// Waits until the search has printed the info line of this depth.
void wait_for_depth(engine_process_t& e, int depth) {
    // The blank at the end keeps depth 3 from matching "info depth 30".
    const std::string prefix = "info depth " + std::to_string(depth) + " ";
    // A bestmove also ends the wait, so a search that finished too soon is reported at once and
    // not as a timeout.
    auto line = read_until(e, [&](const std::string& l) { return starts_with(l, prefix) || is_bestmove(l); });
    ASSERT_TRUE(line.has_value()) << engine_transcript(e);
    ASSERT_FALSE(is_bestmove(*line)) << "the search ended early\n" << engine_transcript(e);
}

struct uci_engine_t : scoped_engine_t {
    uci_engine_t() : scoped_engine_t(UCI_PATH) {}
    // A failed ASSERT returns from send alone; the test carries on and fails again at its next
    // read.
    void send(const std::string& line) { ASSERT_TRUE(send_line(e, line)) << line; }
};

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// itself. It comes before the engine object, so an empty path is never started as a program.
#define SKIP_WITHOUT_PROGRAM() \
    if (!UCI_PATH[0]) GTEST_SKIP() << "vesk-uci is not built in this tree"

}  // namespace

// Lines are read one at a time and compared whole, so a missing, extra or reordered line fails.
// The readyok read straight after ucinewgame also shows that ucinewgame printed nothing.
TEST(UciProtocol, HandshakeAndReadiness) {
    SKIP_WITHOUT_PROGRAM();
    uci_engine_t uci;
    uci.send("uci");
    const std::vector<std::string> expected = {
        ID_NAME, "id author Halvost", "option name Hash type spin default 48 min 1 max 1024",
        "option name Ponder type check default true", "uciok"};
    for (const auto& want : expected) EXPECT_EQ(read_engine_line(uci.e).value_or("(none)"), want);
    uci.send("ucinewgame");
    uci.send("isready");
    EXPECT_EQ(read_engine_line(uci.e).value_or("(none)"), "readyok");
}

TEST(UciProtocol, CommandsAreMatchedByTheirFirstWord) {
    SKIP_WITHOUT_PROGRAM();
    uci_engine_t uci;
    uci.send("position startpos");
    // None of these starts a search or prints anything.
    const char* quiet[] = {
        "setoption name go value 1", "gogo depth 1", "ego depth 1", "position startpos go depth 1", "debug go",
        "stop", "ponderhit", "quitx", "ucinewgamex", "uciok", "readyok", "isreadyx", "",
    };
    for (const char* line : quiet) {
        uci.send(line);
        uci.send("isready");
        // The very next line must be readyok. An error text, or the first info line of a search
        // started by mistake, would come before it and be read in its place.
        EXPECT_EQ(read_engine_line(uci.e).value_or("(none)"), "readyok") << "after '" << line << "'";
    }
    // Blanks around the words do not hide them.
    const char* searching[] = {"go depth 2", "  go  depth 2  ", "go\tdepth 2\r"};
    for (const char* line : searching) {
        uci.send(line);
        expect_legal_bestmove(next_bestmove(uci.e), nullptr, "", uci.e);
        expect_ready(uci.e);
        uci.send("position startpos");
    }
    uci.send("quit ");
    EXPECT_TRUE(wait_for_exit(uci.e));
    EXPECT_EQ(uci.e.exit_status, 0);
}

TEST(UciProtocol, StopAndIsreadyAreAnsweredDuringASearch) {
    SKIP_WITHOUT_PROGRAM();
    const std::string huge = std::to_string(LONG_MS);
    // The depth 50 and mate 20 searches do have limits of their own, but the test counts on stop
    // arriving long before they are reached.
    const std::string go_lines[] = {
        "go infinite",
        "go movetime " + huge,
        "go depth 50",
        "go wtime " + huge + " btime " + huge,
        "go mate 20",
    };
    uci_engine_t uci;
    for (const auto& go : go_lines) {
        uci.send("position startpos moves e2e4");
        uci.send(go);
        // An info line of depth 3 proves that the search is running; without it, isready could be
        // answered before the search had begun.
        wait_for_depth(uci.e, 3);
        // "readyok" at once, and the search goes on.
        expect_ready(uci.e);
        // Readyok must not have ended the search, so it is watched for a further WAITING_MS before
        // stop is sent.
        EXPECT_FALSE(has_bestmove(lines_during(uci.e, WAITING_MS))) << go << "\n" << engine_transcript(uci.e);
        uci.send("stop");
        expect_legal_bestmove(next_bestmove(uci.e), nullptr, "e2e4", uci.e);
        expect_ready(uci.e);
    }
}

TEST(UciProtocol, InfiniteWaitsForStopWhenTheSearchEndsByItself) {
    SKIP_WITHOUT_PROGRAM();
    struct case_t {
        const char* fen;
        const char* bestmove;
    };
    // Each of these leaves nothing to search for long: a mate at once, a single legal move, or no
    // move at all. The answer is known early and must still be held back until stop.
    const case_t cases[] = {
        {MATE_IN_ONE, "bestmove d1d8"},
        {ONE_MOVE, "bestmove h8h7"},
        {MATED, "bestmove 0000"},
        {STALEMATE, "bestmove 0000"},
    };
    uci_engine_t uci;
    for (const auto& c : cases) {
        uci.send(std::string("position fen ") + c.fen);
        uci.send("go infinite");
        EXPECT_FALSE(has_bestmove(lines_during(uci.e, WAITING_MS))) << c.fen << "\n" << engine_transcript(uci.e);
        expect_ready(uci.e);
        uci.send("stop");
        // The whole line is compared, so a ponder move added to it would fail too.
        EXPECT_EQ(next_bestmove(uci.e), c.bestmove) << c.fen;
        expect_ready(uci.e);
    }
}

TEST(UciProtocol, EveryGoGetsExactlyOneBestmove) {
    SKIP_WITHOUT_PROGRAM();
    // Cases set up from a FEN give exact, so their null fen is not looked at; the others start
    // from the start position, where null is right.
    struct case_t {
        const char* position;  // none: no position sent yet
        const char* go;
        const char* fen;  // for the legality of the answer; none: the start position
        const char* moves;
        const char* exact;  // the expected line, when it is known
    };
    // In the repetition case a knight shuffle of four plies is played three times, so the start
    // position stands on the board after plies 0, 4, 8 and 12. The first case sends no position at
    // all, and its answer must be a move of the start position.
    const case_t cases[] = {
        {nullptr, "go depth 2", nullptr, "", nullptr},
        {"position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go depth 3", nullptr, "", "bestmove 0000"},
        {"position fen k7/8/1QK5/8/8/8/8/8 b - - 0 1", "go movetime 200", nullptr, "", "bestmove 0000"},
        // The fourth occurrence of the start position: drawn, and a move all the same.
        {"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "go depth 3", nullptr,
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", nullptr},
        {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go mate 1", nullptr, "", "bestmove d1d8"},
        {"position startpos", "go depth 1", nullptr, "", nullptr},
        {"position startpos moves e2e4", "go movetime 300", nullptr, "e2e4", nullptr},
        {"position startpos", "go wtime 500 btime 500 winc 10 binc 10", nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        // A new process for each case, so that no position, clock or table is carried over from
        // the one before.
        uci_engine_t uci;
        if (c.position) uci.send(c.position);
        uci.send(c.go);
        const std::string line = next_bestmove(uci.e);
        if (c.exact)
            EXPECT_EQ(line, c.exact) << c.go;
        else
            expect_legal_bestmove(line, c.fen, c.moves, uci.e);
        expect_ready(uci.e);
    }
}

TEST(UciProtocol, PonderhitTurnsThePonderSearchIntoTheTimedOne) {
    SKIP_WITHOUT_PROGRAM();
    uci_engine_t uci;
    // Clocks of hours first: a ponder line whose clocks were not read would use them.
    const std::string huge = std::to_string(LONG_MS);
    uci.send("position startpos moves e2e4 e7e5");
    uci.send("go depth 1 wtime " + huge + " btime " + huge);
    // Only waits for the end of this search, so that the ponder line below does not arrive while
    // it runs.
    next_bestmove(uci.e);
    uci.send("position startpos moves e2e4 e7e5 g1f3");
    uci.send("go ponder wtime 400 btime 400 winc 0 binc 0");
    wait_for_depth(uci.e, 2);
    // WAITING_MS is 600, longer than the whole clock of 400. A search that spent its clock before
    // ponderhit would give its bestmove within this time.
    EXPECT_FALSE(has_bestmove(lines_during(uci.e, WAITING_MS))) << engine_transcript(uci.e);
    expect_ready(uci.e);
    uci.send("ponderhit");
    // With the 400 ms clock the move comes soon after ponderhit. With the clocks of hours from the
    // first search it would not come before next_bestmove gives up.
    expect_legal_bestmove(next_bestmove(uci.e), nullptr, "e2e4 e7e5 g1f3", uci.e);
    expect_ready(uci.e);

    // A ponder search that ends by itself (it finds the mate) waits for ponderhit.
    uci.send("position fen 6k1/4pppp/8/8/8/8/5PPP/3R2K1 b - - 0 1 moves e7e6");
    uci.send("go ponder wtime 400 btime 400");
    EXPECT_FALSE(has_bestmove(lines_during(uci.e, WAITING_MS))) << engine_transcript(uci.e);
    uci.send("ponderhit");
    EXPECT_EQ(next_bestmove(uci.e), "bestmove d1d8");
    expect_ready(uci.e);
}

TEST(UciProtocol, StopDuringPonderAnswersAtOnce) {
    SKIP_WITHOUT_PROGRAM();
    const std::string huge = std::to_string(LONG_MS);
    uci_engine_t uci;
    // The extra words infinite and movetime 1000 must not change what stop does: the move comes
    // without a ponderhit.
    for (const char* go : {"go ponder", "go ponder infinite", "go ponder movetime 1000"}) {
        uci.send("position startpos moves d2d4 d7d5");
        uci.send(std::string(go) + " wtime " + huge + " btime " + huge);
        wait_for_depth(uci.e, 3);
        uci.send("stop");
        expect_legal_bestmove(next_bestmove(uci.e), nullptr, "d2d4 d7d5", uci.e);
        expect_ready(uci.e);
    }
}

TEST(UciProtocol, WithPonderOffGoPonderWaitsWithoutSearching) {
    SKIP_WITHOUT_PROGRAM();
    uci_engine_t uci;
    // Sent once, because the same process serves both rounds and keeps the option.
    uci.send("setoption name Ponder value false");
    for (const char* end : {"ponderhit", "stop"}) {
        uci.send("position startpos moves e2e4 e7e5");
        uci.send("go ponder wtime 2000 btime 2000");
        expect_ready(uci.e);
        // Not a line of thinking: nothing is searched.
        const std::vector<std::string> idle = lines_during(uci.e, WAITING_MS);
        // Stricter than the other waiting checks: any line at all fails, not only a bestmove.
        EXPECT_TRUE(idle.empty()) << end << "\n" << engine_transcript(uci.e);
        uci.send(end);
        // Both ends of the wait owe a bestmove, stop as well, although nothing was searched before
        // it.
        expect_legal_bestmove(next_bestmove(uci.e), nullptr, "e2e4 e7e5", uci.e);
        expect_ready(uci.e);
    }
}

TEST(UciProtocol, OtherLinesDuringASearchRunAfterItsBestmove) {
    SKIP_WITHOUT_PROGRAM();
    const std::string huge = std::to_string(LONG_MS);
    // A timed search goes on to its own end; a ponder or infinite one ends
    // on such a line, since the GUI has moved on.
    struct case_t {
        std::string go;
        bool ends_on_the_line;
    };
    const case_t cases[] = {
        {"go movetime 1500", false},
        {"go ponder wtime " + huge + " btime " + huge, true},
        {"go infinite", true},
    };
    for (const auto& c : cases) {
        uci_engine_t uci;
        uci.send("position startpos");
        uci.send(c.go);
        // The search must be under way before the next lines are sent, or they would not arrive
        // during it.
        wait_for_depth(uci.e, 2);
        // Taken before the lines are sent, so the time measured below covers all that the engine
        // does with them.
        const int64_t sent = engine_now_ms();
        uci.send("position startpos moves d2d4");
        uci.send("go depth 2");
        if (!c.ends_on_the_line) {
            // Answered at once, while the search goes on.
            uci.send("isready");
            std::vector<std::string> before;
            ASSERT_TRUE(read_until(uci.e, [](const std::string& l) { return l == "readyok"; }, &before))
                << c.go << "\n" << engine_transcript(uci.e);
            EXPECT_FALSE(has_bestmove(before)) << c.go << ": readyok waited for the search";
        }
        const std::string first = next_bestmove(uci.e);
        if (!c.ends_on_the_line) {
            // The movetime is 1500 ms and depth 2 is reached early in it, so more than 500 ms
            // should remain. A search cut short by the new lines would answer almost at once. The
            // gap between the two numbers leaves room for a slow machine.
            EXPECT_GE(engine_now_ms() - sent, 500) << c.go << ": the search was cut short";
        }
        // The first answer must be a White move from the start position and the second a Black
        // move after d2d4. No move fits both, so this also shows that the new position waited for
        // the first search.
        expect_legal_bestmove(first, nullptr, "", uci.e);
        expect_legal_bestmove(next_bestmove(uci.e), nullptr, "d2d4", uci.e);
        expect_ready(uci.e);
    }
}

TEST(UciProtocol, PositionMovesAreTestedForLegality) {
    SKIP_WITHOUT_PROGRAM();
    struct case_t {
        const char* fen;  // none: startpos
        const char* moves;
        const char* reply;
        const char* played;  // the moves that stand
        const char* snapshot;
    };
    // The first two cases name moves that are not generated at all. In the others the move exists
    // but exposes the king: the rook on e7 is pinned by the one on e1, and e2 is covered by the
    // rook on h2. Legal moves after the refused one, such as d2d4 in the first case, must not be
    // played.
    const case_t cases[] = {
        {nullptr, "e2e4 e2e4 d2d4", "info string illegal move e2e4 (no such move): the moves before it are played",
         "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        {nullptr, "e2e4 e7e5 e1e3", "info string illegal move e1e3 (no such move): the moves before it are played",
         "e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"},
        {"4k3/4r3/8/8/8/8/8/4RK2 b - - 0 1", "e7a7",
         "info string illegal move e7a7 (the king would be attacked): the moves before it are played", "",
         "4k3/4r3/8/8/8/8/8/4RK2 b - -"},
        {"4k3/8/8/8/8/8/7r/4K3 w - - 0 1", "e1d1 e8d8 d1e2",
         "info string illegal move d1e2 (the king would be attacked): the moves before it are played", "e1d1 e8d8",
         "3k4/8/8/8/8/8/7r/3K4 w - -"},
    };
    for (const auto& c : cases) {
        uci_engine_t uci;
        const std::string position = c.fen ? std::string("fen ") + c.fen : "startpos";
        uci.send("position " + position + " moves " + c.moves);
        EXPECT_EQ(read_engine_line(uci.e).value_or("(none)"), c.reply) << c.moves;
        // The readyok shows that the position line has been dealt with, so the snapshot file can
        // be read without a race.
        expect_ready(uci.e);
        // The snapshot holds the first four FEN fields, without the move counters, and ends with a
        // newline.
        EXPECT_EQ(engine_file(uci.e, "uci_next.epd").value_or("(none)"), std::string(c.snapshot) + "\n") << c.moves;
        uci.send("go depth 2");
        // The search has to start from the moves that stand: after "e2e4 e2e4 d2d4" that is e2e4
        // alone, with Black to move.
        expect_legal_bestmove(next_bestmove(uci.e), c.fen, c.played, uci.e);
        expect_ready(uci.e);
    }
    // A move that matches nothing also lists the generated moves on standard error.
    uci_engine_t uci;
    uci.send("position startpos moves e2e4 e2e4");
    expect_ready(uci.e);
    uci.send("quit");
    ASSERT_TRUE(wait_for_exit(uci.e));
    // Black's moves are looked for, since the second e2e4 is refused with Black to move.
    EXPECT_NE(uci.e.error_text.find("Ng8-f6 "), std::string::npos) << uci.e.error_text;
    EXPECT_NE(uci.e.error_text.find("e7-e5 "), std::string::npos) << uci.e.error_text;
}

TEST(UciProtocol, SnapshotFileAndAFolderWhereItCannotBeWritten) {
    SKIP_WITHOUT_PROGRAM();
    {
        uci_engine_t uci;
        uci.send("position startpos");
        expect_ready(uci.e);
        EXPECT_EQ(engine_file(uci.e, "uci_next.epd").value_or("(none)"),
                  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
    }
    uci_engine_t uci;
    // A folder of that name: the file cannot be opened, whoever runs the test.
    ASSERT_EQ(mkdir((uci.e.folder + "/uci_next.epd").c_str(), 0755), 0);
    uci.send("position startpos moves e2e4");
    uci.send("go depth 2");
    expect_legal_bestmove(next_bestmove(uci.e), nullptr, "e2e4", uci.e);
    expect_ready(uci.e);
}

TEST(UciProtocol, QuitAndEndOfInputEndTheProgram) {
    SKIP_WITHOUT_PROGRAM();
    struct case_t {
        const char* name;
        bool searching;
        bool quit;  // else end of input
    };
    const case_t cases[] = {
        {"quit", false, true},
        {"quit during a search", true, true},
        {"end of input", false, false},
        {"end of input during a search", true, false},
    };
    for (const auto& c : cases) {
        uci_engine_t uci;
        uci.send("position startpos");
        if (c.searching) {
            uci.send("go infinite");
            // Makes sure that quit or the end of input meets a running search; sent straight after
            // go, it might be read before the search had started.
            wait_for_depth(uci.e, 2);
        }
        if (c.quit)
            uci.send("quit");
        else
            close_input(uci.e);
        ASSERT_TRUE(wait_for_exit(uci.e)) << c.name;
        EXPECT_EQ(uci.e.exit_status, 0) << c.name;
    }
}

#ifndef VESK_SANITIZE
// The size set by setoption is used for the next game, so ucinewgame has to follow it, and the
// short search then runs on the large table.
TEST(UciProtocol, TheAdvertisedLargestHashCanBeHad) {
    SKIP_WITHOUT_PROGRAM();
    uci_engine_t uci;
    uci.send("setoption name Hash value 1024");
    uci.send("ucinewgame");
    uci.send("position startpos");
    uci.send("go depth 3");
    expect_legal_bestmove(next_bestmove(uci.e), nullptr, "", uci.e);
    uci.send("quit");
    ASSERT_TRUE(wait_for_exit(uci.e));
    EXPECT_EQ(uci.e.error_text.find("reduced"), std::string::npos) << uci.e.error_text;
}
#endif

TEST(UciProtocol, GoMateSearchesDeepEnoughForTheMate) {
    SKIP_WITHOUT_PROGRAM();
    struct case_t {
        const char* fen;
        const char* go;
        const char* score;  // mate in N moves is 2N - 1 plies: 100000 less those
    };
    // Worked out from the rule above: mate in 1 is 1 ply, 100000 - 1 = 99999; mate in 2 is 3
    // plies, 100000 - 3 = 99997. The blank at the end of the text keeps a longer number with the
    // same first digits from matching.
    const case_t cases[] = {
        {MATE_IN_ONE, "go mate 1", "score cp 99999 "},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", "go mate 2", "score cp 99997 "},
    };
    for (const auto& c : cases) {
        uci_engine_t uci;
        uci.send(std::string("position fen ") + c.fen);
        uci.send(c.go);
        std::vector<std::string> thinking;
        // The score is printed in info lines and not with the bestmove, so the lines before it are
        // kept, and one of them with the mate score is enough.
        ASSERT_TRUE(read_until(uci.e, is_bestmove, &thinking)) << engine_transcript(uci.e);
        EXPECT_TRUE(std::any_of(thinking.begin(), thinking.end(),
                                [&](const std::string& l) { return l.find(c.score) != std::string::npos; }))
            << c.go << "\n" << engine_transcript(uci.e);
    }
}
