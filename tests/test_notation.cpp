/*
 * Checks move text in both directions. The formatting half builds move words by hand, or takes
 * them from the generator, and compares the long, SAN and coordinate texts with literal strings.
 * The reading half sets up a position from a FEN, picks the expected word out of the generated
 * list by its squares, and requires the parser to return that same word, or 0 for a text that fits
 * no move. A game is owned by a smart pointer, so a test that stops early still releases it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/movegen.h"
#include "board/notation.h"
#include "search/lifecycle.h"
#include "tests/test_support.h"

namespace {

// Squares count from a1 = 0 along the rank, so e4 is 4 + 8 * 3 = 28 and h8 is 63. The name is not
// checked: it must hold a file letter and a rank digit.
int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

constexpr int W = COLOUR_WHITE;
// Serves both as a side argument and as the colour bit or-ed into a piece code, as in PIECE_KING |
// B. White pieces in the tables below carry no colour bit.
constexpr int B = COLOUR_BLACK;

// The target is passed twice because the word also holds a capture square. The two differ for en
// passant, which these two helpers therefore cannot build: e5xd6 needs d6 as target and d5 as
// capture square.
move_t quiet(int piece, const char* from, const char* to) {
    return make_move_word(piece, sq(from), sq(to), sq(to), 0, 0, 0, false);
}
move_t capture(int piece, const char* from, const char* to) {
    return make_move_word(piece, sq(from), sq(to), sq(to), 0, 0, 0, true);
}

// The generated move of the current position with these squares (and
// promotion code, 0 for none); 0 when there is none.
move_t generated(game_t* game, const char* from, const char* to, int promotion = 0) {
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        // The promotion code has to match as well, because the promotions of one pawn share both
        // squares. With the default of 0 a promotion is never found, so a caller must name the
        // piece it wants.
        if (move_from(m) == sq(from) && move_to(m) == sq(to) && move_promotion(m) == promotion) return m;
    }
    return 0;
}

// Parses a copy that ends exactly at its NUL, so a read past the end shows
// up in the sanitizer build.
move_t parse(game_t* game, const char* text) {
    // The count includes the NUL, so the heap block has no spare byte behind it. strlen needs a
    // real string, which is why the null case further down calls parse_move_text directly.
    const size_t n = strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    memcpy(copy.get(), text, n);
    return parse_move_text(game, copy.get());
}

// Hands the game back through destroy_game rather than delete. This also runs when an ASSERT
// returns from the middle of a test.
struct game_deleter {
    void operator()(game_t* g) const { destroy_game(g); }
};
using game_ptr = std::unique_ptr<game_t, game_deleter>;
game_ptr game_from(const char* fen) {
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns one. A bad FEN is reported here and the game is still
    // created.
    EXPECT_EQ(check_fen(fen), FEN_OK) << fen;
    return game_ptr(new_game_from_fen(fen));
}

// ---- Formatting -------------------------------------------------------

struct format_case {
    // One move word with its three expected spellings. The word is built without a position, so
    // the formatters have to take everything from its bits.
    move_t move;
    const char* long_form;
    const char* san;
    const char* coord;
};

// Castling rows use raw squares (4 is e1, 6 is g1, 60 is e8) and are told from king steps by the
// castle mask. The two "ep" rows differ from plain captures in that the capture square is not the
// target: d6 against d5, and e3 against e4. A promotion letter is upper case without '=' in the
// long and SAN forms, and lower case in the coordinate form, even for a black piece.
const format_case FORMAT_CASES[] = {
    {0, "...", "...", "0000"},
    {make_move_word(PIECE_KING, 4, 6, 6, 0, CASTLE_KING_SIDE, 0, false), "O-O", "O-O", "e1g1"},
    {make_move_word(PIECE_KING, 4, 2, 2, 0, CASTLE_QUEEN_SIDE, 0, false), "O-O-O", "O-O-O", "e1c1"},
    {make_move_word(PIECE_KING | B, 60, 62, 62, 0, CASTLE_KING_SIDE, 0, false), "O-O", "O-O", "e8g8"},
    {make_move_word(PIECE_KING | B, 60, 58, 58, 0, CASTLE_QUEEN_SIDE, 0, false), "O-O-O", "O-O-O", "e8c8"},
    {quiet(PIECE_KNIGHT, "g1", "f3"), "Ng1-f3", "Nf3", "g1f3"},
    {make_move_word(PIECE_PAWN, sq("e2"), sq("e4"), sq("e4"), 0, 0, 0, false), "e2-e4", "e4", "e2e4"},
    {make_move_word(PIECE_PAWN, sq("e7"), sq("e8"), sq("e8"), PIECE_QUEEN, 0, 0, false), "e7-e8Q", "e8Q",
     "e7e8q"},
    {make_move_word(PIECE_PAWN, sq("e7"), sq("d8"), sq("d8"), PIECE_QUEEN, 0, 0, true), "e7xd8Q", "exd8Q",
     "e7d8q"},
    {make_move_word(PIECE_PAWN | B, sq("b2"), sq("a1"), sq("a1"), PIECE_KNIGHT | B, 0, 0, true), "b2xa1N",
     "bxa1N", "b2a1n"},
    {make_move_word(PIECE_PAWN, sq("e5"), sq("d6"), sq("d5"), 0, 0, 0, true), "e5xd6ep", "exd6ep", "e5d6"},
    {make_move_word(PIECE_PAWN | B, sq("d4"), sq("e3"), sq("e4"), 0, 0, 0, true), "d4xe3ep", "dxe3ep", "d4e3"},
    {capture(PIECE_QUEEN, "d1", "d7"), "Qd1xd7", "Qxd7", "d1d7"},
    {capture(PIECE_ROOK | B, "e8", "e1"), "Re8xe1", "Rxe1", "e8e1"},
    {quiet(PIECE_KING, "e1", "f1"), "Ke1-f1", "Kf1", "e1f1"},
    {quiet(PIECE_BISHOP | B, "c8", "h3"), "Bc8-h3", "Bh3", "c8h3"},
};

TEST(Notation, FormatsEachFormWithoutAList) {
    for (const auto& c : FORMAT_CASES) {
        char buffer[MOVE_TEXT_SIZE + 1];
        // The formatters return the buffer they were given, so a call can stand directly as a
        // print argument.
        EXPECT_EQ(format_move_long(c.move, buffer), buffer);
        EXPECT_STREQ(buffer, c.long_form);
        // A null list means there are no rivals to compare with, so the SAN comes out without a
        // distinguishing file or rank.
        EXPECT_EQ(format_move_san(c.move, nullptr, buffer), buffer);
        EXPECT_STREQ(buffer, c.san);
        EXPECT_EQ(format_move_coord(c.move, buffer), buffer);
        EXPECT_STREQ(buffer, c.coord);
    }
}

// With a null buffer the three formatters write to one shared array, and each call replaces the
// text before it. Every text is therefore compared before the next call, and a caller that needs
// two texts at once must supply its own buffers.
TEST(Notation, WithoutABufferTheSharedOneIsUsed) {
    const move_t nf3 = quiet(PIECE_KNIGHT, "g1", "f3");
    EXPECT_EQ(format_move_long(nf3, nullptr), move_text_buffer);
    EXPECT_STREQ(move_text_buffer, "Ng1-f3");
    EXPECT_EQ(format_move_san(nf3, nullptr, nullptr), move_text_buffer);
    EXPECT_STREQ(move_text_buffer, "Nf3");
    EXPECT_EQ(format_move_coord(nf3, nullptr), move_text_buffer);
    EXPECT_STREQ(move_text_buffer, "g1f3");
}

// SAN of each named move, disambiguated against the position's list.
void expect_san(const char* fen, std::initializer_list<std::pair<const char*, const char*>> moves) {
    game_ptr game = game_from(fen);
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    // Each key holds both squares in four characters: "b1d2" splits into "b1" and "d2". No
    // promotion code is passed on, so a promotion listed here would come back as 0 and stop at the
    // ASSERT.
    for (const auto& [squares, san] : moves) {
        const std::string s(squares);
        const move_t m = generated(game.get(), s.substr(0, 2).c_str(), s.substr(2, 2).c_str());
        ASSERT_NE(m, 0u) << squares << " in " << fen;
        char buffer[MOVE_TEXT_SIZE + 1];
        // The same list that produced the move goes to the formatter, which finds in it the other
        // pieces that reach the target.
        EXPECT_STREQ(format_move_san(m, &list, buffer), san) << squares << " in " << fen;
    }
}

TEST(Notation, SanDisambiguatesByFileThenRank) {
    // Knights b1 and f3 both reach d2; only f3 reaches e5.
    expect_san("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", {{"b1d2", "Nbd2"}, {"f3d2", "Nfd2"}, {"f3e5", "Ne5"}});
    // Knights a1 and a3 on one file both reach c2.
    expect_san("4k3/8/8/8/8/N7/8/N3K3 w - - 0 1", {{"a1c2", "N1c2"}, {"a3c2", "N3c2"}, {"a3b5", "Nb5"}});
    // Queens a1, a5 and c1 all reach a3: the two on the a-file give their
    // ranks, the third its file; a1 and c1 both reach b2, on different files.
    expect_san("4k3/8/8/Q7/8/8/8/Q1Q1K3 w - - 0 1",
               {{"a1a3", "Q1a3"}, {"a5a3", "Q5a3"}, {"c1a3", "Qca3"}, {"a1b2", "Qab2"}, {"c1b2", "Qcb2"}});
    // Captures keep the disambiguator before the x; black pieces likewise.
    expect_san("r6r/4k3/8/8/8/8/8/4K2B b - - 0 1", {{"a8a1", "Ra1"}, {"h8h1", "Rxh1"}, {"a8d8", "Rad8"},
                                                    {"h8d8", "Rhd8"}});
}

// A capture takes the file of the pawn's origin whether or not a second pawn could capture there,
// while a push is just the target square: e4d5 gives "exd5" and e4e5 gives "e5".
TEST(Notation, SanOfPawnsNeedsNoList) {
    // Two pawns capture onto d5: the from-file alone tells them apart.
    expect_san("4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", {{"c4d5", "cxd5"}, {"e4d5", "exd5"}, {"e4e5", "e5"}});
}

TEST(Notation, MoveListPrintsLongFormsAndANewline) {
    // Filled by hand, since a generated list would not hold the empty move 0 next to castling and
    // a pawn push. Only the entries below count are set, so printing must stop there.
    move_list_t list;
    list.count = 3;
    list.moves[0] = 0;
    list.moves[1] = make_move_word(PIECE_KING, 4, 6, 6, 0, CASTLE_KING_SIDE, 0, false);
    list.moves[2] = make_move_word(PIECE_PAWN, sq("e2"), sq("e4"), sq("e4"), 0, 0, 0, false);
    testing::internal::CaptureStdout();
    print_move_list(&list);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "... O-O e2-e4 \n");

    // The second argument picks the stream and defaults to standard output. The text must be the
    // same on both.
    testing::internal::CaptureStderr();
    print_move_list(&list, stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "... O-O e2-e4 \n");

    // An empty list still prints its newline, so the output keeps one line per list.
    list.count = 0;
    testing::internal::CaptureStdout();
    print_move_list(&list);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
}

// print_attackers writes to standard output, so its text is captured and returned as a string,
// which outlives the game released here.
std::string attackers_text(const char* fen, int side, const char* square) {
    game_ptr game = game_from(fen);
    testing::internal::CaptureStdout();
    print_attackers(game->cur, side, sq(square));
    return testing::internal::GetCapturedStdout();
}

TEST(Notation, AttackersByKindHighestFirstPawnsFromTheASide) {
    // White attacks e4 with every kind; the bishop on b1 is blocked by d3.
    const char* fen = "Q3Q3/7B/1k3N2/2n5/R6R/3PKP2/3N4/1B6 w - - 0 1";
    // Kinds come in the order N, K, R, B, Q, P. Within a kind the higher square is first: f6 (45)
    // before d2 (11), h4 (31) before a4 (24), e8 (60) before a8 (56). Pawns run the other way, d3
    // before f3. Each name is followed by a blank and there is no newline, so a square without
    // attackers gives an empty string.
    EXPECT_EQ(attackers_text(fen, W, "e4"), "Nf6 Nd2 Ke3 Rh4 Ra4 Bh7 Qe8 Qa8 Pd3 Pf3 ");
    EXPECT_EQ(attackers_text(fen, B, "e4"), "Nc5 ");
    EXPECT_EQ(attackers_text(fen, 1, "e4"), "Nc5 ");  // any non-zero side is black
    EXPECT_EQ(attackers_text("4k3/8/8/3p1p2/8/8/8/4K3 b - - 0 1", B, "e4"), "Pd5 Pf5 ");
    EXPECT_EQ(attackers_text("4k3/8/8/8/8/8/8/4K3 w - - 0 1", W, "e4"), "");
}

// ---- Reading ----------------------------------------------------------

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Several spellings must lead to one and the same word. A check or mate sign is accepted without
// being verified: "Nf3+" is read although the move gives no check. The last entry, "e5", fails
// because no white pawn reaches that square in one move.
TEST(Notation, ReadsPieceSanAndLongFormsInTheInitialPosition) {
    game_ptr game = game_from(START);
    const move_t nf3 = generated(game.get(), "g1", "f3");
    const move_t e4 = generated(game.get(), "e2", "e4");
    // The parser also answers 0 for no move, so a missing expected move would make two failures
    // compare equal. The asserts rule that out before the table is used.
    ASSERT_NE(nf3, 0u);
    ASSERT_NE(e4, 0u);
    struct {
        const char* text;
        move_t move;
    } cases[] = {
        {"Nf3", nf3}, {"Nf3+", nf3}, {"Nf3#", nf3}, {"Ng1-f3", nf3}, {"Ngf3", nf3}, {"N1f3", nf3},
        {"e4", e4},   {"e2-e4", e4}, {"e4+", e4},
        {"Nxf3", nf3},  // nothing to capture there, but only the squares count
        {"Bb5", 0},   // no bishop can get there
        {"Nbf3", 0},  // no knight on the b-file reaches f3
        {"N2f3", 0},  // no knight on the second rank
        {"Xf3", 0},   // no such piece letter
        {"e2e4", 0},  // read as a pawn push to e2
        {"e5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(game.get(), c.text), c.move) << c.text;
}

TEST(Notation, CaptureSanFindsTheCapture) {
    game_ptr game = game_from("4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1");
    const move_t nxf3 = generated(game.get(), "g1", "f3");
    ASSERT_NE(nxf3, 0u);
    // Makes sure the position really offers a capture. The x decides nothing: "Nf3" without it
    // must find the same word, just as "Nxf3" finds a quiet move in the initial position.
    ASSERT_TRUE(move_is_capture(nxf3));
    EXPECT_EQ(parse(game.get(), "Nxf3"), nxf3);
    EXPECT_EQ(parse(game.get(), "Nf3"), nxf3);
    EXPECT_EQ(parse(game.get(), "Ng1xf3"), nxf3);
}

TEST(Notation, ReadsDisambiguatedPieceSan) {
    {
        game_ptr game = game_from("4k3/8/8/8/8/5N2/3p4/1N5K w - - 0 1");
        EXPECT_EQ(parse(game.get(), "Nbxd2"), generated(game.get(), "b1", "d2"));
        EXPECT_EQ(parse(game.get(), "Nfxd2"), generated(game.get(), "f3", "d2"));
        EXPECT_EQ(parse(game.get(), "Nfd2"), generated(game.get(), "f3", "d2"));
        // Without a file, the first knight in list order.
        const move_t first = parse(game.get(), "Nxd2");
        // Either knight is accepted, so the test does not depend on the order in which the
        // generator lists them.
        EXPECT_TRUE(first == generated(game.get(), "b1", "d2") || first == generated(game.get(), "f3", "d2"));
        EXPECT_EQ(parse(game.get(), "Ncd2"), 0u);
    }
    {
        game_ptr game = game_from("4k3/8/8/8/8/N7/2p5/N3K3 w - - 0 1");
        EXPECT_EQ(parse(game.get(), "N1xc2"), generated(game.get(), "a1", "c2"));
        EXPECT_EQ(parse(game.get(), "N3c2"), generated(game.get(), "a3", "c2"));
        EXPECT_EQ(parse(game.get(), "N2c2"), 0u);
    }
}

TEST(Notation, ReadsCastlingForEitherSide) {
    const char* const castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    {
        game_ptr game = game_from(castles);
        const move_t short_castle = generated(game.get(), "e1", "g1");
        const move_t long_castle = generated(game.get(), "e1", "c1");
        ASSERT_NE(move_castle_mask(short_castle), 0);
        ASSERT_NE(move_castle_mask(long_castle), 0);
        // "O-O" is also the beginning of "O-O-O", so the reader has to look past the third
        // character, and a '+' there must still mean the short side.
        EXPECT_EQ(parse(game.get(), "O-O"), short_castle);
        EXPECT_EQ(parse(game.get(), "O-O+"), short_castle);
        EXPECT_EQ(parse(game.get(), "O-O-O"), long_castle);
        EXPECT_EQ(parse(game.get(), "O-O-O#"), long_castle);
    }
    {
        game_ptr game = game_from("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
        EXPECT_EQ(parse(game.get(), "O-O-O"), generated(game.get(), "e8", "c8"));
        EXPECT_EQ(parse(game.get(), "O-O"), generated(game.get(), "e8", "g8"));
        // The two comparisons above would also hold with 0 on both sides. This one shows that a
        // black castling move was really found.
        EXPECT_NE(parse(game.get(), "O-O"), 0u);
    }
    {
        game_ptr game = game_from(START);
        // The FEN grants the castling rights, but the bishop on f1 and the knight on g1 are in the
        // way, so the list holds no such move.
        EXPECT_EQ(parse(game.get(), "O-O"), 0u);
    }
}

// The pawn on e7 can step to e8 or take on d8, and each target has one move per promotion piece.
// The entries without a readable piece rest on the knight being generated last, so reordering the
// promotions in the generator changes what "e8" means here.
TEST(Notation, ReadsPromotions) {
    game_ptr game = game_from("3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    auto promo = [&](const char* from, const char* to, int kind) { return generated(game.get(), from, to, kind); };
    struct {
        const char* text;
        move_t move;
    } cases[] = {
        {"e8=Q", promo("e7", "e8", PIECE_QUEEN)},
        {"e8=R+", promo("e7", "e8", PIECE_ROOK)},
        {"e8=B", promo("e7", "e8", PIECE_BISHOP)},
        {"e8=N", promo("e7", "e8", PIECE_KNIGHT)},
        // No piece, a piece without '=' or in lower case: the last in list order.
        {"e8", promo("e7", "e8", PIECE_KNIGHT)},
        {"e8Q", promo("e7", "e8", PIECE_KNIGHT)},
        {"e8=q", promo("e7", "e8", PIECE_KNIGHT)},
        {"exd8=Q", promo("e7", "d8", PIECE_QUEEN)},
        {"exd8=R", promo("e7", "d8", PIECE_ROOK)},
        {"e7-e8=B", promo("e7", "e8", PIECE_BISHOP)},
        {"e7xd8=Q", promo("e7", "d8", PIECE_QUEEN)},
        {"e7-e8", promo("e7", "e8", PIECE_KNIGHT)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.move, 0u) << c.text;
        EXPECT_EQ(parse(game.get(), c.text), c.move) << c.text;
    }
    // No white pawn stands on the d-file, so the origin file rules the move out although e8 can be
    // reached from e7.
    EXPECT_EQ(parse(game.get(), "dxe8=Q"), 0u);
}

TEST(Notation, ReadsEnPassantAndBlackMoves) {
    game_ptr game = game_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const move_t ep = generated(game.get(), "e5", "d6");
    ASSERT_NE(ep, 0u);
    // The captured pawn stands on d5, behind the target d6. This is the difference that the "ep"
    // suffix reflects when such a move is formatted.
    ASSERT_EQ(move_capture_square(ep), sq("d5"));
    EXPECT_EQ(parse(game.get(), "exd6"), ep);
    EXPECT_EQ(parse(game.get(), "exd6ep"), ep);
    EXPECT_EQ(parse(game.get(), "e5xd6ep"), ep);
    EXPECT_EQ(parse(game.get(), "cxd6"), 0u);

    game_ptr black = game_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(parse(black.get(), "Nf6"), generated(black.get(), "g8", "f6"));
    EXPECT_EQ(parse(black.get(), "e5"), generated(black.get(), "e7", "e5"));
    // Only White's knight could go to f3, and the list holds moves of the side to move, which is
    // Black.
    EXPECT_EQ(parse(black.get(), "Nf3"), 0u);
}

TEST(Notation, ShortAndOddTextsGiveNoMove) {
    game_ptr game = game_from(START);
    // Most of these break off partway through a valid form, so the reader must notice the NUL
    // before it looks at the next fixed position. The bytes "\xff\xfe" are negative where char is
    // signed and must not pass for a file or rank.
    const char* texts[] = {"", "N", "Nf", "Nx", "Nxf", "Nb", "Nbx", "Nbxd", "N1", "e", "ex", "exd", "e2-",
                           "e2-e", "e2x", "O", "-", "x", "=", "e8=", "\xff\xfe", "a", "Z9"};
    for (const char* t : texts) EXPECT_EQ(parse(game.get(), t), 0u) << "'" << t << "'";
    // A text longer than any form is read at its fixed positions only.
    EXPECT_EQ(parse(game.get(), "Nf3 and a great deal more text after it"), generated(game.get(), "g1", "f3"));
    // Goes around parse(), whose strlen cannot take a null pointer.
    EXPECT_EQ(parse_move_text(game.get(), nullptr), 0u);
}

// The protocols' coordinate text: squares first, then the promotion letter.
TEST(Notation, FindsCoordinateMovesInTheList) {
    // The same position as in the SAN promotion test, but the default differs: coordinate text
    // without a usable letter means a queen, where SAN text takes the last move in the list.
    // Letters count in lower case only, so "e7e8N" is a queen too.
    game_ptr game = game_from("3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    auto promo = [&](const char* from, const char* to, int kind) { return generated(game.get(), from, to, kind); };
    struct {
        const char* text;
        move_t move;  // 0: no move
    } cases[] = {
        {"e1f1", generated(game.get(), "e1", "f1")},
        {"e1f1 and more", generated(game.get(), "e1", "f1")},
        {"e7e8q", promo("e7", "e8", PIECE_QUEEN)},
        {"e7e8r", promo("e7", "e8", PIECE_ROOK)},
        {"e7e8b", promo("e7", "e8", PIECE_BISHOP)},
        {"e7d8n", promo("e7", "d8", PIECE_KNIGHT)},
        // Without a letter, or with one that names no piece: a queen.
        {"e7e8", promo("e7", "e8", PIECE_QUEEN)},
        {"e7e8N", promo("e7", "e8", PIECE_QUEEN)},
        {"e7e8 ", promo("e7", "e8", PIECE_QUEEN)},
        {"e7e6", 0},
        {"e1e1", 0},
        {"e1f", 0},
        {"e1", 0},
        {"", 0},
        {"i1i2", 0},
        {"E1F1", 0},
    };
    for (const auto& c : cases) {
        // A copy that ends at its NUL, so a read past it shows in the sanitizer build.
        const size_t n = strlen(c.text) + 1;
        std::unique_ptr<char[]> copy(new char[n]);
        memcpy(copy.get(), c.text, n);
        const int i = find_coord_move(&list, copy.get());
        // The result is an index into this list, negative when nothing fits. It is turned into a
        // move word, with 0 for none, so that it can be compared with a move taken from a
        // separately generated list.
        EXPECT_EQ(i < 0 ? 0u : list.moves[i], c.move) << "'" << c.text << "'";
    }
}

}  // namespace
