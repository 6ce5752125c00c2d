// Transcripts of the xboard program vesk: scripted lines on its standard
// input and its exact replies, as a GUI or a tournament manager sees them.
#include <sys/stat.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

const char* const XBOARD = VESK_XBOARD_PATH;

#define NEED_XBOARD() \
    if (!*XBOARD) GTEST_SKIP() << "the xboard program is not built"

struct xb_engine_t : scoped_engine_t {
    xb_engine_t() : scoped_engine_t(XBOARD) {}
};

void send(engine_process_t& e, std::initializer_list<std::string> lines) {
    for (const auto& line : lines) EXPECT_TRUE(send_line(e, line)) << line;
}

bool is_thinking(const std::string& line) { return !line.empty() && isdigit((unsigned char)line[0]); }
bool is_move(const std::string& line) { return starts_with(line, "move "); }

// Sends "ping n" and returns the lines that came before "pong n".
std::vector<std::string> sync(engine_process_t& e, int n, int timeout_ms = ENGINE_REPLY_MS) {
    const std::string pong = "pong " + std::to_string(n);
    send_line(e, "ping " + std::to_string(n));
    std::vector<std::string> before;
    if (!read_until(e, [&](const std::string& l) { return l == pong; }, &before, timeout_ms))
        ADD_FAILURE() << "no '" << pong << "'; transcript:\n" << engine_transcript(e);
    return before;
}

std::vector<std::string> without_thinking(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (!is_thinking(l)) out.push_back(l);
    return out;
}

bool contains(const std::vector<std::string>& lines, bool (*test)(const std::string&)) {
    for (const auto& l : lines)
        if (test(l)) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += "  [" + l + "]\n";
    return all;
}

void wait_thinking(engine_process_t& e) {
    if (!read_until(e, is_thinking)) ADD_FAILURE() << "no thinking line; transcript:\n" << engine_transcript(e);
}

std::optional<std::string> wait_move(engine_process_t& e, std::vector<std::string>* before = nullptr) {
    auto line = read_until(e, is_move, before);
    if (!line) ADD_FAILURE() << "no move; transcript:\n" << engine_transcript(e);
    return line;
}

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

TEST(XboardProgram, HandshakeGivesTheFeatureLines) {
    NEED_XBOARD();
    xb_engine_t x;
    send(x.e, {"xboard", "protover 2"});
    EXPECT_EQ(read_engine_line(x.e), "");
    const auto features = read_engine_line(x.e);
    ASSERT_TRUE(features);
    const std::string head =
        "feature setboard=1 time=1 sigint=0 colors=0 ping=1 memory=1 analyze=1 myname=\"Vesk v444 VK\" "
        "myversion=\"[v444 VK ";
    const std::string tail = sizeof(void*) == 8 ? " (x86_64)]\"" : " (i386)]\"";
    ASSERT_TRUE(starts_with(*features, head)) << *features;
    // The build date between them, as "Mmm dd yyyy" with the day padded.
    const std::string date = features->substr(head.size(), features->size() - head.size() - tail.size());
    EXPECT_EQ(features->substr(features->size() - tail.size()), tail) << *features;
    ASSERT_EQ(date.size(), 11u) << date;
    EXPECT_TRUE(isupper(date[0]) && date[3] == ' ' && isdigit(date[5]) && date[6] == ' ' && isdigit(date[10])) << date;
    EXPECT_EQ(read_engine_line(x.e), "feature done=1");
    EXPECT_TRUE(sync(x.e, 1).empty());
}

// Commands a GUI or tournament manager sends that need no reply: nothing
// comes back, and nothing starts a search ('name Gogobello 3' holds "go").
TEST(XboardProgram, NormalCommandsAreAcceptedQuietly) {
    NEED_XBOARD();
    xb_engine_t x;
    send(x.e, {"xboard", "protover 2"});
    sync(x.e, 1);
    const char* quiet[] = {
        "new", "name Gogobello 3", "rating 2100 1900", "ics -", "computer", "draw", "accepted setboard",
        "rejected myversion", "variant normal", "random", "otim 3000", "time 3000", "level 0 0:10 0.1", "hard",
        "easy", "ponder off", "post", "nopost", "post", "bk", ".", "hint", "?", "exit", "memory 16", "sd 20",
        "st 5", "undo", "remove", "force", "new", "result 1/2-1/2 {Draw by stalemate}",
    };
    int n = 2;
    for (const char* line : quiet) {
        send_line(x.e, line);
        EXPECT_EQ(joined(sync(x.e, n++)), "") << line;
    }
    // Still a working engine after them all.
    send(x.e, {"new", "sd 2", "e2e4"});
    EXPECT_TRUE(wait_move(x.e));
}

TEST(XboardProgram, UnknownCommandsAndIllegalMoves) {
    NEED_XBOARD();
    struct case_t {
        const char* line;
        const char* reply;
    };
    const case_t cases[] = {
        {"foo", "Error (unknown command): foo"},
        {"nps 1000", "Error (unknown command): nps 1000"},
        {"e2e4 junk", "Error (unknown command): e2e4 junk"},
        {"variant crazyhouse", "Error (unsupported variant): variant crazyhouse"},
        {"e2e5", "Illegal move: e2e5"},
        {"e1e2", "Illegal move: e1e2"},
        {"a1a9", "Illegal move: a1a9"},
        {"e7e5", "Illegal move: e7e5"},  // not White's move
    };
    xb_engine_t x;
    // Before "new" there is no game: a move is refused, nothing is created.
    send_line(x.e, "e2e4");
    EXPECT_EQ(joined(sync(x.e, 1)), "  [Illegal move: e2e4]\n");
    EXPECT_FALSE(engine_file(x.e, "xb_next.epd"));
    send(x.e, {"new", "force"});
    int n = 2;
    for (const auto& c : cases) {
        send_line(x.e, c.line);
        EXPECT_EQ(joined(sync(x.e, n++)), std::string("  [") + c.reply + "]\n") << c.line;
    }
    // The unmatched move listed the generated moves on standard error.
    EXPECT_NE(x.e.error_text.find("Ng1-f3"), std::string::npos) << x.e.error_text;
}

TEST(XboardProgram, MovesThatLeaveTheKingAttackedAreRefused) {
    NEED_XBOARD();
    xb_engine_t x;
    send(x.e, {"new", "force", "setboard 4k3/8/8/4n3/8/8/8/4R1K1 b - - 0 1", "e5f3"});
    EXPECT_EQ(joined(sync(x.e, 1)), "  [Illegal move: e5f3]\n");
    EXPECT_FALSE(engine_file(x.e, "xb_next.epd"));
    send_line(x.e, "e8d8");
    EXPECT_EQ(joined(sync(x.e, 2)), "");
    EXPECT_EQ(engine_file(x.e, "xb_next.epd"), "3k4/8/8/4n3/8/8/8/4R1K1 w - -\n");
    // The same in analysis, which goes on.
    send(x.e, {"setboard 4k3/8/8/4n3/8/8/8/4R1K1 b - - 0 1", "analyze"});
    wait_thinking(x.e);
    send_line(x.e, "e5f3");
    std::vector<std::string> before;
    EXPECT_TRUE(read_until(x.e, [](const std::string& l) { return l == "Illegal move: e5f3"; }, &before));
    wait_thinking(x.e);
    send_line(x.e, "exit");
    EXPECT_EQ(joined(without_thinking(sync(x.e, 3))), "");
}

TEST(XboardProgram, RefusedPositionRefusesMovesAndThinkingUntilTheNextSetUp) {
    NEED_XBOARD();
    const char* bad[] = {
        "8/8/8/8/8/8/8/8 w - - 0 1",        // no kings
        "4k3/8/8/8/8/8/8/4RK2 w - - 0 1",   // the side not to move is in check
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",   // a pawn on the last rank
    };
    for (const char* fen : bad) {
        xb_engine_t x;
        send(x.e, {"xboard", "new", "sd 2", std::string("setboard ") + fen});
        EXPECT_EQ(read_engine_line(x.e), "");
        EXPECT_EQ(read_engine_line(x.e), "tellusererror Illegal position") << fen;
        send(x.e, {"e2e4", "go"});
        // Refused, and no thinking: the answer to the ping comes straight away.
        EXPECT_EQ(joined(sync(x.e, 1)), "  [Illegal move: e2e4]\n") << fen;
        send(x.e, {"analyze"});
        EXPECT_EQ(joined(sync(x.e, 2)), "") << fen;
        send(x.e, {"exit", "force", std::string("setboard ") + START_FEN, "e2e4", "go"});
        EXPECT_TRUE(wait_move(x.e)) << fen;
        // "new" ends the refusal as well.
        send(x.e, {"setboard " + std::string(fen), "new", "sd 2", "e2e4"});
        std::vector<std::string> before;
        EXPECT_TRUE(wait_move(x.e, &before));
        EXPECT_EQ(joined(without_thinking(before)), "  [tellusererror Illegal position]\n");
    }
}

// Lines that end the engine's search without a move: none is printed, and
// the line runs after the search as it would have without it.
TEST(XboardProgram, CommandsThatEndTheSearchWithoutAMove) {
    NEED_XBOARD();
    struct case_t {
        const char* line;
        const char* check;  // a move that is legal only when the line ran
    };
    const case_t cases[] = {
        {"force", "e7e5"},
        {"result 1-0 {White resigns}", "e7e5"},
        {"exit", "e7e5"},
        {"undo", "e2e4"},
        {"remove", "e2e4"},
        {"new", "e2e4"},
        {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"},
    };
    for (const auto& c : cases) {
        xb_engine_t x;
        // No time control: the search runs until a line ends it.
        send(x.e, {"xboard", "new", "e2e4"});
        wait_thinking(x.e);
        send(x.e, {c.line, "force"});
        const auto before = sync(x.e, 1);
        EXPECT_FALSE(contains(before, is_move)) << c.line << "\n" << joined(before);
        send_line(x.e, c.check);
        EXPECT_EQ(joined(sync(x.e, 2)), "") << c.line;
    }
}

TEST(XboardProgram, MoveNowPlaysAndLaterLinesRunAfterTheMove) {
    NEED_XBOARD();
    xb_engine_t x;
    send(x.e, {"xboard", "new", "go"});
    wait_thinking(x.e);
    // A ping while the engine thinks on its move is answered after the move.
    send(x.e, {"hint", "ping 7"});
    const auto meanwhile = read_lines_for(x.e, 1000);
    EXPECT_EQ(joined(without_thinking(meanwhile)), "");
    send_line(x.e, "?");
    std::vector<std::string> before;
    const auto move = wait_move(x.e, &before);
    EXPECT_EQ(joined(without_thinking(before)), "");
    auto next = read_engine_line(x.e);
    ASSERT_TRUE(next);
    // The hint is the expected reply, when the search found one.
    if (starts_with(*next, "Hint: ")) next = read_engine_line(x.e);
    EXPECT_EQ(next, "pong 7") << engine_transcript(x.e);
    // Thinking on its move again, "quit" ends the program at once.
    send(x.e, {"force", "undo", "go"});
    wait_thinking(x.e);
    send_line(x.e, "quit");
    ASSERT_TRUE(wait_for_exit(x.e));
    EXPECT_EQ(x.e.exit_status, 0);
}

TEST(XboardProgram, EndOfInputEndsTheProgramWhereverItArrives) {
    NEED_XBOARD();
    struct case_t {
        const char* name;
        std::vector<std::string> lines;
        bool (*wait_for)(const std::string&);  // a line to see first, or none
    };
    const case_t cases[] = {
        {"idle", {"xboard", "new"}, nullptr},
        {"thinking", {"xboard", "new", "go"}, is_thinking},
        {"analysing", {"xboard", "new", "analyze"}, is_thinking},
        {"pondering", {"xboard", "new", "hard", "st 1", "e2e4"}, is_move},
    };
    for (const auto& c : cases) {
        xb_engine_t x;
        for (const auto& line : c.lines) send_line(x.e, line);
        if (c.wait_for) {
            EXPECT_TRUE(read_until(x.e, c.wait_for)) << c.name;
        }
        // Pondering: its search has begun once its first line is out.
        if (c.wait_for == is_move) {
            EXPECT_TRUE(read_until(x.e, is_thinking)) << c.name;
        }
        close_input(x.e);
        EXPECT_TRUE(wait_for_exit(x.e)) << c.name;
        EXPECT_EQ(x.e.exit_status, 0) << c.name;
    }
}

TEST(XboardProgram, PingWhilePonderingIsAnsweredAtOnce) {
    NEED_XBOARD();
    xb_engine_t x;
    send(x.e, {"xboard", "new", "hard", "sd 6", "e2e4"});
    wait_move(x.e);
    wait_thinking(x.e);  // the ponder search
    // No move comes before the pong: the engine waits for the opponent.
    EXPECT_FALSE(contains(sync(x.e, 1), is_move));
    EXPECT_FALSE(contains(sync(x.e, 2), is_move));
    // The opponent's move ends the pondering; the engine answers it.
    send(x.e, {"d2d4"});
    EXPECT_TRUE(wait_move(x.e));
    // In force mode the reply is kept, but nothing is pondered.
    wait_thinking(x.e);
    send_line(x.e, "force");
    sync(x.e, 3);
    EXPECT_EQ(joined(read_lines_for(x.e, 1000)), "");
}

// A reply expected for a position that is gone is never offered or pondered on.
TEST(XboardProgram, ThePonderMoveGoesWithItsPosition) {
    NEED_XBOARD();
    const char* lines[] = {"undo", "remove", "new", "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1"};
    for (const char* line : lines) {
        xb_engine_t x;
        send(x.e, {"xboard", "new", "sd 5", "e2e4"});
        wait_move(x.e);
        send(x.e, {"force", "hint"});
        const auto hint = without_thinking(sync(x.e, 1));
        ASSERT_EQ(hint.size(), 1u) << joined(hint);
        EXPECT_TRUE(starts_with(hint[0], "Hint: ")) << hint[0];
        send(x.e, {line, "hint"});
        EXPECT_EQ(joined(sync(x.e, 2)), "") << line;
    }
}

TEST(XboardProgram, AnalysisFollowsTheGameUntilExit) {
    NEED_XBOARD();
    xb_engine_t x;
    send(x.e, {"xboard", "new", "analyze"});
    wait_thinking(x.e);
    // Answered while the analysis goes on.
    EXPECT_EQ(joined(without_thinking(sync(x.e, 1))), "");
    send_line(x.e, "e2e4");
    EXPECT_EQ(joined(without_thinking(sync(x.e, 2))), "");
    EXPECT_EQ(engine_file(x.e, "xb_next.epd"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n");
    wait_thinking(x.e);
    send(x.e, {"e2e5", "go"});
    EXPECT_EQ(joined(without_thinking(sync(x.e, 3))),
              "  [Illegal move: e2e5]\n  [Error (command not legal now): go]\n");
    wait_thinking(x.e);
    send(x.e, {"undo", "undo"});  // the second at ply 0 takes back nothing
    sync(x.e, 4);
    wait_thinking(x.e);
    // A refused set-up stops the analysis until a usable one.
    send_line(x.e, "setboard 8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(joined(without_thinking(sync(x.e, 5))), "  [tellusererror Illegal position]\n");
    EXPECT_EQ(joined(read_lines_for(x.e, 1000)), "");
    send_line(x.e, "e2e4");
    EXPECT_EQ(joined(sync(x.e, 6)), "  [Illegal move: e2e4]\n");
    send_line(x.e, "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    wait_thinking(x.e);
    send_line(x.e, "exit");
    sync(x.e, 7);
}

// Leaving analysis: no more thinking, force mode stays, and the game is the
// analysed one ("exit") or a new one ("new").
TEST(XboardProgram, AnalysisEndsWithExitOrNew) {
    NEED_XBOARD();
    struct case_t {
        const char* line;
        const char* move;  // legal afterwards
        const char* snapshot;
    };
    const case_t cases[] = {
        {"exit", "e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n"},
        {"new", "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"},
    };
    for (const auto& c : cases) {
        xb_engine_t x;
        send(x.e, {"new", "force", "e2e4", "analyze"});
        wait_thinking(x.e);
        send_line(x.e, c.line);
        sync(x.e, 1);
        EXPECT_EQ(joined(read_lines_for(x.e, 1000)), "") << c.line;
        send_line(x.e, c.move);
        EXPECT_EQ(joined(sync(x.e, 2)), "") << c.line;
        EXPECT_EQ(engine_file(x.e, "xb_next.epd"), c.snapshot) << c.line;
    }
}

TEST(XboardProgram, TimeControlsGiveTheEngineItsTime) {
    NEED_XBOARD();
    struct case_t {
        const char* name;
        std::vector<std::string> lines;
        int64_t min_ms;  // the move comes no sooner
        bool thinking;   // thinking lines before the move
    };
    const case_t cases[] = {
        {"st 1", {"st 1"}, 500, true},
        // 0.5 s a move and a clock under five increments: three quarters
        // of the increment, half of which passes before the move.
        {"decimal increment", {"level 0 1 0.5", "time 100", "otim 100"}, 150, true},
        {"40 moves in 30 s", {"level 40 0:30 0", "time 3000", "otim 3000"}, 300, true},
        // One ply: the first move of the ordering, with no iteration.
        {"sd 1", {"sd 1", "sd x"}, 0, false},
    };
    for (const auto& c : cases) {
        xb_engine_t x;
        send(x.e, {"xboard", "new"});
        for (const auto& line : c.lines) send_line(x.e, line);
        sync(x.e, 1);
        const int64_t start = engine_now_ms();
        send_line(x.e, "go");
        std::vector<std::string> before;
        EXPECT_TRUE(wait_move(x.e, &before)) << c.name;
        EXPECT_GE(engine_now_ms() - start, c.min_ms) << c.name;
        EXPECT_EQ(contains(before, is_thinking), c.thinking) << c.name;
    }
}

TEST(XboardProgram, GameEndsPrintTheResult) {
    NEED_XBOARD();
    struct case_t {
        const char* name;
        std::vector<std::string> lines;  // the engine is to move after them
        const char* result;
    };
    const case_t cases[] = {
        {"stalemate", {"setboard k7/8/1Q6/8/8/8/8/K7 b - - 0 1"}, "1/2-1/2 {Stalemate}"},
        {"black mated", {"setboard k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"}, "1-0 {White mates}"},
        {"white mated", {"setboard K7/1q6/1k6/8/8/8/8/8 w - - 0 1"}, "0-1 {Black mates}"},
        // The initial position for the fourth time.
        {"repetition",
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
         "1/2-1/2 {Draw by repetition rule}"},
    };
    for (const auto& c : cases) {
        xb_engine_t x;
        send(x.e, {"new", "force"});
        for (const auto& line : c.lines) send_line(x.e, line);
        send_line(x.e, "go");
        EXPECT_EQ(joined(sync(x.e, 1)), std::string("  [") + c.result + "]\n") << c.name;
        // The game stays ended: any later line gives the result again.
        send_line(x.e, "");
        EXPECT_EQ(joined(sync(x.e, 2)), std::string("  [") + c.result + "]\n  [" + c.result + "]\n") << c.name;
    }
}

TEST(XboardProgram, EngineMovesInCoordinates) {
    NEED_XBOARD();
    xb_engine_t x;
    send(x.e, {"xboard", "new", "sd 4", "setboard 8/4P3/8/8/8/k7/8/K7 w - - 0 1", "go"});
    EXPECT_EQ(wait_move(x.e), "move e7e8q");
}

TEST(XboardProgram, SnapshotThatCannotBeWrittenCostsOnlyTheFile) {
    NEED_XBOARD();
    xb_engine_t x;
    // A folder in the file's place: it cannot be opened for writing, even by root.
    ASSERT_EQ(mkdir((x.e.folder + "/xb_next.epd").c_str(), 0755), 0);
    send(x.e, {"xboard", "new", "sd 2", "e2e4"});
    EXPECT_TRUE(wait_move(x.e));
    EXPECT_EQ(joined(without_thinking(sync(x.e, 1))), "");
}
