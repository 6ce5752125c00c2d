// The UCI front end's pieces in the test process: move-list replay, the
// "position" command, and the Hash and Ponder options.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board_test_util.h"
#include "uci/uci.h"

using board_test::fen_of;

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The test runs in a temporary folder, where the snapshot file goes.
struct temp_cwd_t {
    std::string previous;
    std::string folder;
    temp_cwd_t() {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) previous = buffer;
        char name[] = "/tmp/vesk-uci-test-XXXXXX";
        if (!mkdtemp(name) || chdir(name) != 0) ADD_FAILURE() << "cannot work in a temporary folder";
        folder = name;
    }
    ~temp_cwd_t() {
        if (!previous.empty() && chdir(previous.c_str()) != 0) ADD_FAILURE() << "cannot go back";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string snapshot() const {
        std::ifstream in(folder + "/uci_next.epd");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The front end's state with a small table, as a GUI would leave it.
struct uci_session_t {
    uci_state_t state;
    uci_session_t() {
        ensure_tables();
        uci_init_state(&state);
        state.hash_entries = TEST_TT_ENTRIES;
    }
    ~uci_session_t() { destroy_game(state.game); }
    void line(const std::string& text) {
        std::string copy = text;
        uci_handle_line(&state, copy.data());
    }
};

}  // namespace

TEST(UciReplay, PlaysLegalMovesAndStopsAtTheFirstThatIsNot) {
    temp_cwd_t cwd;
    struct case_t {
        const char* fen;  // none: the start position
        const char* moves;
        const char* after;  // the position reached
        uint64_t plies;
    };
    const char* promo = "8/P6k/8/8/8/8/1P6/K7 w - - 0 1";
    const case_t cases[] = {
        {nullptr, "e2e4 e7e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", 3},
        {nullptr, "e2e4e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", 2},
        {nullptr, "  e2e4 \t  e7e5  ", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", 2},
        {nullptr, "", START_FEN, 0},
        {nullptr, nullptr, START_FEN, 0},
        {promo, "a7a8q", "Q7/7k/8/8/8/8/1P6/K7 b - -", 1},
        {promo, "a7a8", "Q7/7k/8/8/8/8/1P6/K7 b - -", 1},
        {promo, "a7a8n", "N7/7k/8/8/8/8/1P6/K7 b - -", 1},
        {promo, "a7a8r", "R7/7k/8/8/8/8/1P6/K7 b - -", 1},
        {promo, "a7a8b", "B7/7k/8/8/8/8/1P6/K7 b - -", 1},
        // The blank after a promotion is its piece letter: a queen, and the next move follows.
        {promo, "a7a8 h7g7 b2b3", "Q7/6k1/8/8/8/1P6/8/K7 b - -", 3},
        // The second e2e4 is no move of Black's.
        {nullptr, "e2e4 e2e4 d2d4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 1},
        {nullptr, "e2e4 zz9 e7e5", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 1},
        {nullptr, "e2e4 e7e", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 1},
        // Moves that leave the mover's king attacked end the replay before them.
        {nullptr, "e2e4 f7f6 d1h5 e8f7 a2a3", "rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -", 3},
        {"4k3/4r3/8/8/8/8/8/4RK2 b - - 0 1", "e7a7", "4k3/4r3/8/8/8/8/8/4RK2 b - -", 0},
        {"4k3/8/8/8/8/8/7r/4K3 w - - 0 1", "e1d1 e8d8 d1e2", "3k4/8/8/8/8/8/7r/3K4 w - -", 2},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "4k3/8/8/8/8/8/8/R4RK1 b - -", 1},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.fen ? c.fen : "startpos") + " moves " + (c.moves ? c.moves : "none");
        board_test::unique_game game(new_game_from_fen(c.fen));
        // The replay starts from the first board, whatever was played on it.
        ASSERT_NE(make_move(game.get(), board_test::legal_moves(game.get()).at(0)), MOVE_REFUSED);
        uci_replay_moves(game.get(), c.moves);
        EXPECT_EQ(fen_of(game.get()), c.after) << label;
        EXPECT_EQ(game->ply_count, c.plies) << label;
        EXPECT_EQ(game->repetition_counts[game->cur->key & 0xFFFF], 1) << label;
        EXPECT_EQ(cwd.snapshot(), std::string(c.after) + "\n") << label;
    }
}

TEST(UciReplay, RepetitionCountsStartAfreshEachTime) {
    temp_cwd_t cwd;
    board_test::unique_game game(new_game_from_fen(nullptr));
    const char* shuffle = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
    for (int i = 0; i < 3; i++) uci_replay_moves(game.get(), shuffle);
    // The start position: the first board and twice after the knights came back.
    EXPECT_EQ(game->ply_count, 8u);
    EXPECT_EQ(game->repetition_counts[game->cur->key & 0xFFFF], 3);
}

TEST(UciPosition, SetsTheFirstBoardAndReplays) {
    temp_cwd_t cwd;
    struct case_t {
        const char* line;
        const char* after;
    };
    const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
    const char* bare = "8/8/8/8/8/8/8/K1k5 w - -";
    const case_t cases[] = {
        {"position startpos moves e2e4", after_e4},
        {"position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1", bare},
        // A game in another position comes back to the start.
        {"position startpos moves e2e4", after_e4},
        {"position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves a1a2 c1c2", "8/8/8/8/8/8/K1k5/8 w - -"},
        {"position   startpos   moves   e2e4", after_e4},
        // Refused or unknown: the game stays as it was.
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", after_e4},
        {"position fen", after_e4},
        {"position", after_e4},
        {"position e2e4", after_e4},
        {"position startpos", START_FEN},
    };
    uci_session_t uci;
    for (const auto& c : cases) {
        uci.line(c.line);
        ASSERT_NE(uci.state.game, nullptr) << c.line;
        EXPECT_EQ(fen_of(uci.state.game), c.after) << c.line;
    }
    EXPECT_EQ(cwd.snapshot(), std::string(START_FEN) + "\n");
}

TEST(UciOptions, HashIsHeldToItsRangeAndPonderIsRead) {
    struct case_t {
        const char* line;
        unsigned long mb;  // 0: the size set before stays
    };
    const case_t cases[] = {
        {"setoption name Hash value 1", 1},
        {"setoption name Hash value 48", 48},
        {"setoption name hash value 16", 16},
        {"setoption  name  HASH  value  8 ", 8},
        {"setoption name Hash value 0", 1},
        {"setoption name Hash value -5", 1},
        {"setoption name Hash value 99999", UCI_MAX_HASH_MB},
        {"setoption name Hash value 18446744073709551617", UCI_MAX_HASH_MB},
        {"setoption name Hash value abc", 0},
        {"setoption name Hash value", 0},
        {"setoption name Hash", 0},
        {"setoption name Hashes value 2", 0},
        {"setoption name Clear Hash", 0},
    };
    for (const auto& c : cases) {
        uci_session_t uci;
        const unsigned long before = hash_entries_from_mb(32);
        uci.state.hash_entries = before;
        uci.line(c.line);
        EXPECT_EQ(uci.state.hash_entries, c.mb ? hash_entries_from_mb(c.mb) : before) << c.line;
    }

    // The size is the next game's.
    uci_session_t uci;
    uci.line("setoption name Hash value 1");
    uci.line("ucinewgame");
    ASSERT_NE(uci.state.game, nullptr);
    EXPECT_EQ(uci.state.game->tt_entries, 32768u);

    struct ponder_case_t {
        const char* line;
        bool before, after;
    };
    const ponder_case_t ponder_cases[] = {
        {"setoption name Ponder value false", true, false},
        {"setoption name ponder value TRUE", false, true},
        {"setoption name Ponder value maybe", false, false},
        {"setoption name Ponder", true, true},
        {"setoption name Ponderous value false", true, true},
    };
    for (const auto& c : ponder_cases) {
        uci.state.ponder_enabled = c.before;
        uci.line(c.line);
        EXPECT_EQ(uci.state.ponder_enabled, c.after) << c.line;
    }
}
