// The PGN loader: line ends, the rules of its tag and move-text reading,
// real PGN written by xboard, annotated castling, long lines, games longer
// than the stacks, missing files, and the tool's pgn command.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/notation.h"
#include "book/pgn.h"
#include "tests/board_test_util.h"
#include "tests/test_book_util.h"

namespace {
using namespace board_test;
using namespace book_test;

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(TrimLineEnd, CutsTheNewlineAndTheBlanksBeforeIt) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"abc\n", "abc"},
        {"abc \t \n", "abc"},
        {"abc  ", "abc  "},  // no newline: unchanged
        {"a\nb  \n", "a"},
        {"\n", ""},
        {"   \n", " "},  // the first character stays
        {"\r\n", ""},
        {"ab\r\n", "ab"},
        {"ab \r\n", "ab"},
        {" \r\n", " "},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.in;
        EXPECT_EQ(trim_line_end(line.data()), line.data());
        EXPECT_STREQ(line.c_str(), c.out) << '"' << c.in << '"';
    }
    EXPECT_EQ(trim_line_end(nullptr), nullptr);
}

struct pgn_case_t {
    const char* name;
    std::string text;
    uint64_t plies;
    const char* white;  // nullptr: no name
    const char* black;
    const char* fen;  // the position reached; nullptr: not checked
};

class PgnLoad : public ::testing::Test {
protected:
    // A loader that never finishes (a read loop that misses the end of the
    // file) ends the test process instead of hanging CI.
    void SetUp() override {
        ensure_tables();
        alarm(LOAD_TIME_BOUND_S);
    }
    void TearDown() override { alarm(0); }
    static constexpr unsigned LOAD_TIME_BOUND_S = 120;

    game_t* load_text(const std::string& text) {
        write_bytes(dir.file("game.pgn"), text);
        return load_pgn_game(dir.file("game.pgn").c_str());
    }

    void check(const pgn_case_t& c) {
        SCOPED_TRACE(c.name);
        unique_game game(load_text(c.text));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->ply_count, c.plies);
        if (c.white) {
            ASSERT_NE(game->white_name, nullptr);
            EXPECT_STREQ(game->white_name, c.white);
        } else {
            EXPECT_EQ(game->white_name, nullptr) << game->white_name;
        }
        if (c.black) {
            ASSERT_NE(game->black_name, nullptr);
            EXPECT_STREQ(game->black_name, c.black);
        } else {
            EXPECT_EQ(game->black_name, nullptr) << game->black_name;
        }
        if (c.fen) {
            EXPECT_EQ(fen_of(game.get()), c.fen);
        }
        EXPECT_EQ(compose_key(game->cur, game->side), game->cur->key);
    }

    temp_dir_t dir;
};

const char* const AFTER_E4_E5_NF3_NC6 = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
const char* const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";

TEST_F(PgnLoad, TagsAndMoveText) {
    const pgn_case_t cases[] = {
        {"names and four plies", "[White \"Alpha\"]\n[Black \"Beta\"]\n\n1. e4 e5 2. Nf3 Nc6\n\n", 4, "Alpha",
         "Beta", AFTER_E4_E5_NF3_NC6},
        {"moves over several lines", "[White \"A\"]\n\n1. e4 e5 2.\nNf3 Nc6\n\n", 4, "A", nullptr,
         AFTER_E4_E5_NF3_NC6},
        {"a FEN tag sets the start", "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - -\"]\n[White \"W\"]\n\n1. e4 Kd7 2. Kd2\n\n",
         3, "W", nullptr, "8/3k4/8/8/4P3/8/3K4/8 b - -"},
        {"an unusable FEN leaves the start", "[FEN \"8/8/8/8/8/8/8/8 w - -\"]\n\n1. e4\n\n", 1, nullptr, nullptr,
         AFTER_E4},
        {"a comment ending a word skips the rest of its line", "\n1. e4 {best} e5\ne5 2. Nf3\n\n", 3, nullptr,
         nullptr, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -"},
        {"a comment with a blank before its brace ends the load", "\n1. e4 { a fine move } e5\n2. Nf3\n\n", 1,
         nullptr, nullptr, AFTER_E4},
        {"an empty comment and a blank end the load", "\n1. e4 {} e5\n\n", 1, nullptr, nullptr, AFTER_E4},
        {"a result is dropped", "\n1. e4 e5 1-0\n\n", 2, nullptr, nullptr, AFTER_E4_E5},
        {"a draw result is dropped", "\n1. e4 e5 1/2-1/2\n\n", 2, nullptr, nullptr, AFTER_E4_E5},
        {"an asterisk ends the load", "\n1. e4 e5 2. Nf3 *\n3. Nc3\n\n", 3, nullptr, nullptr, nullptr},
        {"a black move number ends the load", "\n1. e4 1... e5\n\n", 1, nullptr, nullptr, AFTER_E4},
        {"a token that is no move ends the load", "\n1. e4 e5 2. Nf6 Nc6\n\n", 2, nullptr, nullptr, AFTER_E4_E5},
        {"the second empty line ends the game", "\n1. e4\n\n[White \"Next\"]\n\n1. d4\n\n", 1, nullptr, nullptr,
         AFTER_E4},
        {"a tag value split over two lines is joined", "[White \"Al\npha\"]\n[Black \"B\"]\n\n1. e4\n\n", 1,
         "Alpha", "B", AFTER_E4},
        {"an empty value", "[White \"\"]\n\n", 0, "", nullptr, START},
        {"a tag word without quotes is no tag", "[White Alpha]\n[Black \"Beta\n\n1. e4\n\n", 0, nullptr, nullptr,
         START},
        {"tag words anywhere: a later line replaces the name", "[White \"Alpha\"]\n[WhiteElo \"2400\"]\n\n1. e4\n\n",
         1, "2400", nullptr, AFTER_E4},
        {"a second tag on one line", "[White \"Alpha\"] [Black \"Beta\"]\n\n1. e4\n\n", 1, "Alpha", "Beta",
         AFTER_E4},
        {"no empty line after the move text", "[White \"A\"]\n\n1. e4 e5\n2. Nf3 Nc6\n", 4, "A", nullptr,
         AFTER_E4_E5_NF3_NC6},
        {"a last line without a newline is read", "[White \"A\"]\n\n1. e4 e5\n2. Nf3 Nc6", 4, "A", nullptr,
         AFTER_E4_E5_NF3_NC6},
        {"a last line of blanks and a result without a newline", "\n1. e4 e5 2. Nf3 Nc6 1-0  ", 4, nullptr,
         nullptr, AFTER_E4_E5_NF3_NC6},
        {"an empty file", "", 0, nullptr, nullptr, START},
        {"a line of blanks is not empty", "[White \"A\"]\n   \n1. e4\n\n", 0, "A", nullptr, START},
        {"CR LF line ends", "[White \"Alpha\"]\r\n[Black \"Beta\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6\r\n\r\n", 4, "Alpha",
         "Beta", AFTER_E4_E5_NF3_NC6},
    };
    for (const auto& c : cases) check(c);
}

TEST_F(PgnLoad, AnnotatedCastling) {
    const std::string tags = "[FEN \"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -\"]\n\n";
    const pgn_case_t cases[] = {
        {"plain", tags + "1. O-O O-O-O\n\n", 2, nullptr, nullptr, "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -"},
        {"O-O!? and O-O!!", tags + "1. O-O!? O-O!!\n\n", 2, nullptr, nullptr,
         "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -"},
        {"O-O+! and O-O#", tags + "1. O-O+! O-O#\n\n", 2, nullptr, nullptr,
         "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -"},
        {"O-O-O!? and O-O-O+", tags + "1. O-O-O!? O-O-O+\n\n", 2, nullptr, nullptr,
         "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - -"},
    };
    for (const auto& c : cases) check(c);
}

TEST(ParseMoveText, CastlingByWhatTheTextReads) {
    const struct {
        const char* text;
        const char* white;
        const char* black;
    } cases[] = {
        {"O-O", "e1g1", "e8g8"},       {"O-O+", "e1g1", "e8g8"},       {"O-O#", "e1g1", "e8g8"},
        {"O-O!?", "e1g1", "e8g8"},     {"O-O!!", "e1g1", "e8g8"},      {"O-O+!", "e1g1", "e8g8"},
        {"O-O?!", "e1g1", "e8g8"},     {"O-O-O", "e1c1", "e8c8"},      {"O-O-O+", "e1c1", "e8c8"},
        {"O-O-O!?", "e1c1", "e8c8"},   {"O-O-O#!", "e1c1", "e8c8"},
    };
    for (const char* fen : {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -",
                            "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq -"}) {
        unique_game game = game_from(fen);
        for (const auto& c : cases)
            EXPECT_EQ(coord(parse_move_text(game.get(), c.text)), game->side ? c.black : c.white) << c.text;
    }
}

// ---- Real PGN written by the xboard GUI --------------------------------

struct fixture_case_t {
    const char* file;
    const char* white;
    const char* black;
    uint64_t plies;
    const char* fen;  // the final position as pgn-extract gives it
};

// Games of an xboard match between Debian engines (xboard -noGUI, match mode),
// and the same with xboard's thinking comments stripped by pgn-extract.
const fixture_case_t FIXTURES[] = {
    {"xboard_match.pgn", "Phalanx XXV", "Fairy-Max 5.0b", 111, "R7/1Q6/2P1p3/k2pP3/3P4/b2K4/8/8 b - -"},
    {"xboard_commented_clean.pgn", "Fairy-Max 5.0b", "Phalanx XXV", 112, "8/p3k3/8/8/P7/4q3/PK6/2q5 w - -"},
    // xboard's comments ("c4 {+0.20/7}") end words with '}', which skips the
    // rest of the line; the next line then reads as moves of the wrong
    // position, so the load stops after 1.c4.
    {"xboard_commented.pgn", "Fairy-Max 5.0b", "Phalanx XXV", 1,
     "rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b KQkq -"},
};

TEST_F(PgnLoad, GamesWrittenByXboard) {
    for (const auto& f : FIXTURES) {
        const std::string text = read_bytes(data_path(f.file));
        ASSERT_FALSE(text.empty()) << data_path(f.file);
        check({f.file, text, f.plies, f.white, f.black, f.fen});
        // The same file with CR LF line ends loads the same.
        std::string crlf;
        for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        check({f.file, crlf, f.plies, f.white, f.black, f.fen});
    }
}

// ---- Long input and long games -----------------------------------------

TEST_F(PgnLoad, VeryLongLines) {
    const std::string x(200000, 'x');
    const pgn_case_t cases[] = {
        {"a huge token after a move", "\n1. e4 " + x + "\n\n", 1, nullptr, nullptr, AFTER_E4},
        {"a huge comment", "\n1. e4 {" + x + "\n1... e5\n\n", 1, nullptr, nullptr, AFTER_E4},
        // The line is read in pieces: the piece after the blanks starts with
        // a blank, so its move number is a token that ends the load.
        {"moves after a long run of blanks", "\n1. e4 e5" + std::string(70000, ' ') + "2. Nf3\n\n", 2, nullptr,
         nullptr, AFTER_E4_E5},
        // Joining stops when the buffer is full; the rest reads as lines.
        {"a tag line that fills the buffer", "[White \"" + x + "\"]\n[Black \"Beta\"]\n\n1. e4\n\n", 1, nullptr,
         "Beta", AFTER_E4},
        {"a tag line without its bracket up to the end of the file", "[Black \"Beta\"]\n[White \"Alpha\"\n", 0,
         "Alpha", "Beta", START},
        {"a tag line without its bracket, joined up to a last line without a newline",
         "[White \"Alpha\"]\n[Event \"E\nmore", 0, "Alpha", nullptr, START},
        {"an unclosed tag value to the end of the file", "[White \"" + x + "\n" + x + "\n", 0, nullptr, nullptr,
         START},
    };
    for (const auto& c : cases) check(c);
}

TEST_F(PgnLoad, AGameLongerThanTheStacksEndsAtTheLastMoveThatFits) {
    std::string text = "[White \"Long\"]\n\n";
    for (int n = 1; n <= 400; n++) {
        const char* pair = (n % 2) ? "Nf3 Nf6" : "Ng1 Ng8";
        text += std::to_string(n) + ". " + pair + (n % 8 ? " " : "\n");
    }
    text += "\n\n";
    // 800 plies fit; twice as many do not.
    check({"800 plies", text, 800, "Long", nullptr, START});
    std::string twice = "[White \"Long\"]\n\n";
    for (int n = 1; n <= 800; n++) twice += std::string((n % 2) ? "Nf3 Nf6" : "Ng1 Ng8") + "\n";
    twice += "\n";
    // The last ply that fits is the 999th: Ng1 of the 500th pair.
    check({"1600 plies", twice, MAX_GAME_PLIES - 1, "Long", nullptr,
           "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"});
}

TEST_F(PgnLoad, MissingFileGivesNoneAndLeavesNothingOpen) {
    const int before = open_descriptors();
    EXPECT_EQ(load_pgn_game(dir.file("missing.pgn").c_str()), nullptr);
    EXPECT_EQ(load_pgn_game(nullptr), nullptr);
    EXPECT_EQ(open_descriptors(), before);
    unique_game game(load_text("[White \"A\"]\n\n1. e4\n\n"));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(open_descriptors(), before) << "the file is closed after a load";
}

// ---- The tool ----------------------------------------------------------

TEST(PgnTool, NamesPliesAndFinalPosition) {
    const tool_result_t r = run_tool({"pgn", data_path("xboard_match.pgn")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "White: Phalanx XXV\nBlack: Fairy-Max 5.0b\nPlies: 111\n"
              "FEN: R7/1Q6/2P1p3/k2pP3/3P4/b2K4/8/8 b - -\n");
    temp_dir_t dir;
    write_bytes(dir.file("bare.pgn"), "\n1. d4\n\n");
    EXPECT_EQ(run_tool({"pgn", dir.file("bare.pgn")}).output,
              "White: ?\nBlack: ?\nPlies: 1\nFEN: rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -\n");
    const tool_result_t missing = run_tool({"pgn", dir.file("missing.pgn")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("error: cannot open"), std::string::npos) << missing.output;
    EXPECT_EQ(run_tool({"pgn"}).status, 2);
}

}  // namespace
