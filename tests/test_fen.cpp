// FEN set-up and its check, FEN output and the EPD snapshot file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "board/attacks.h"
#include "board_test_util.h"

namespace {
using namespace board_test;

// This is the four-field form the formatter writes, without clocks, so it can serve both as input
// and as expected output.
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Builds the shared tables before each test body runs, because the tests set up positions, compare
// keys and generate moves straight away. The snapshot fixture below extends it.
class Fen : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
};

// Sets each text on one reused game and formats it back. Reuse matters: rights, an en-passant
// square or a side left over from the previous case would show in the next output.
TEST_F(Fen, RoundTrip) {
    const struct {
        const char* in;
        // Null means the input is already in the output form and has to come back unchanged.
        const char* out;
    } cases[] = {
        {START, START},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", nullptr},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", nullptr},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", nullptr},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", nullptr},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", nullptr},
        {"8/8/8/4k3/2pPp3/8/8/7K b - d3", nullptr},
        {"4k3/8/8/8/8/8/8/4K3 b - -", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", nullptr},
        // Clocks are not read; blanks may repeat.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", START},
        {"  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   w   KQkq   -  ", START},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\tw\tKQkq\t-", START},
        // Missing fields: white, no rights, no en-passant square.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - -"},
        // Unknown characters in the placement are skipped and move no square.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRx w KQkq -", START},
        {"rnbq0kbnr/ppp9ppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", START},
        // Any side but 'b' is white.
        {"4k3/8/8/8/8/8/8/4K3 x - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
    };
    unique_game game = game_from(START);
    for (const auto& c : cases) {
        // This has to be an ASSERT: a refused text would leave the previous case on the board, and
        // the checks below would then judge the wrong position.
        ASSERT_EQ(setup_from_fen(game.get(), c.in), FEN_OK) << c.in;
        EXPECT_EQ(fen_of(game.get()), c.out ? c.out : c.in);
        // Compares the key stored by the set-up with one composed afresh from the resulting board
        // and side.
        EXPECT_EQ(game->cur->key, compose_key(game->cur, game->side)) << c.in;
        char buffer[128];
        // The formatter returns the caller's buffer, so its result can be used directly as a
        // string.
        EXPECT_EQ(format_position(game.get(), buffer), buffer);
    }
}

// Plays three plies first, so that the side, ply count, stack pointer, halfmove clock and
// repetition counts all have something to be reset from.
TEST_F(Fen, InitialFenGivesTheInitialBoard) {
    unique_game game = game_from(START);
    play(game.get(), "e2e4 e7e5 g1f3");
    ASSERT_EQ(setup_from_fen(game.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), FEN_OK);
    board_t initial;
    set_initial_position(&initial);
    const board_t* b = game->cur;
    // Compares whole structs, padding included, so both ways of setting up the board must leave
    // identical bytes. The field checks that follow tell which member differs when this one fails.
    EXPECT_EQ(memcmp(b, &initial, sizeof initial), 0);
    for (int k = 0; k < 6; k++) EXPECT_EQ(b->by_kind[k], initial.by_kind[k]) << k;
    EXPECT_EQ(b->by_colour[0], initial.by_colour[0]);
    EXPECT_EQ(b->by_colour[1], initial.by_colour[1]);
    EXPECT_EQ(b->unmoved, initial.unmoved);
    EXPECT_EQ(b->key, initial.key);
    EXPECT_EQ(b->pawn_key, initial.pawn_key);
    EXPECT_EQ(b->material[0], initial.material[0]);
    EXPECT_EQ(b->material[1], initial.material[1]);
    EXPECT_EQ(b->ep_square, initial.ep_square);
    EXPECT_EQ(b->in_check, initial.in_check);
    EXPECT_EQ(b->castled[0] | b->castled[1], 0);
    EXPECT_EQ(game->side, COLOUR_WHITE);
    EXPECT_EQ(game->ply_count, 0u);
    EXPECT_EQ(game->cur, game->board_stack);
    EXPECT_EQ(game->halfmove_clock[0], 0);
    // A total of one, together with one in this position's own slot, shows that the counts of the
    // three earlier plies were cleared. Slots are picked by the low 16 bits of the key, which
    // gives the 65536 entries.
    int total = 0;
    for (int i = 0; i < 65536; i++) total += game->repetition_counts[i];
    EXPECT_EQ(total, 1);
    EXPECT_EQ(game->repetition_counts[b->key & 0xFFFF], 1);
}

// Uses one placement three times, changing just the side or the en-passant field, so each key
// difference comes down to a single table word.
TEST_F(Fen, SideAndEnPassantKeys) {
    unique_game game = game_from("4k3/8/8/8/4Pp2/8/8/4K3 b - -");
    const uint64_t without = game->cur->key;
    set_position(game.get(), "4k3/8/8/8/4Pp2/8/8/4K3 w - -");
    // XOR undoes itself: taking the side word out of the white-to-move key must give the
    // black-to-move key.
    EXPECT_EQ(without, game->cur->key ^ zobrist_keys[769]);
    EXPECT_EQ(game->side, COLOUR_WHITE);
    set_position(game.get(), "4k3/8/8/8/4Pp2/8/8/4K3 b - e3");
    EXPECT_EQ(game->side, COLOUR_BLACK);
    // Squares count from a1 = 0 along the ranks, so e3 is 2 * 8 + 4 = 20.
    EXPECT_EQ(game->cur->ep_square, 20);
    EXPECT_EQ(game->cur->key, without ^ zobrist_keys[796]);
    // The position must be counted under its final key, with the en-passant word already mixed in.
    EXPECT_EQ(game->repetition_counts[game->cur->key & 0xFFFF], 1);
}

TEST_F(Fen, NoCastlingFieldLeavesRooksAndKingsMoved) {
    unique_game game = game_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -");
    // The constant covers ranks 1, 2, 7 and 8, which is 32 squares. Without the kings and rooks 26
    // remain: the pawns, knights, bishops and queens still count as unmoved.
    EXPECT_EQ(game->cur->unmoved, 0xFFFF00000000FFFFULL & ~squares("a1 e1 h1 a8 e8 h8"));
}

// Checks rights in three places: the formatted field, the unmoved set and, where no right is left,
// the generated moves.
TEST_F(Fen, CastlingRights) {
    const struct {
        const char* fen;
        // The expected field in output order, K Q k q, whatever order the input used: qkQK comes
        // back as KQkq.
        const char* rights;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "KQkq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK -", "KQkq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kx -", "K"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -", "-"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", "KQkq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w", "-"},
        // A right needs the own king on e1 or e8 and the own rook in the corner.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq -", "-"},
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq -", "Qkq"},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", "kq"},
        {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq -", "Qkq"},
        {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq -", "KQk"},
        {"r3k2R/8/8/8/8/8/8/R3K2R b KQkq -", "KQq"},
        {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq -", "KQ"},
    };
    unique_game game = game_from(START);
    for (const auto& c : cases) {
        set_position(game.get(), c.fen);
        const std::vector<std::string> fields = split_words(fen_of(game.get()));
        EXPECT_EQ(fields[2], c.rights) << c.fen;
        // The rights are the only rook and king squares in the unmoved set.
        uint64_t granted = 0;
        // The order has to match the indices of castle_masks: both king-side masks come first,
        // then both queen-side ones. It differs from the order in which the rights are printed.
        const char* letters = "KkQq";
        for (int i = 0; i < 4; i++)
            if (strchr(c.rights, letters[i])) granted |= castle_masks[i];
        const board_t* b = game->cur;
        // With Qkq, for example, the h1 square must be missing from the set, even when a black
        // rook stands there.
        EXPECT_EQ(b->unmoved & (b->by_kind[KIND_ROOK] | b->by_kind[KIND_KING]), granted) << c.fen;
        // These boards hold nothing but kings and rooks, so both sides come to zero here. The
        // check thus catches empty squares wrongly marked as unmoved.
        EXPECT_EQ(b->unmoved & ~(b->by_kind[KIND_ROOK] | b->by_kind[KIND_KING]),
                  (b->by_colour[0] | b->by_colour[1]) & ~(b->by_kind[KIND_ROOK] | b->by_kind[KIND_KING]))
            << c.fen;
        if (!strcmp(c.rights, "-")) {
            move_list_t list;
            generate_moves(&list, b, game->side);
            for (int i = 0; i < list.count; i++) EXPECT_EQ(move_castle_mask(list.moves[i]), 0) << c.fen;
        }
    }
}

// Another piece in the corner grants no right there, even when the king's
// square is in the unmoved set for the other wing's right.
TEST_F(Fen, CastlingRightNeedsTheRookNotJustAnUnmovedCorner) {
    const struct {
        const char* fen;
        const char* rights;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2N w KQkq -", "Qkq"},
        {"r3k2r/8/8/8/8/8/8/B3K2R w KQkq -", "Kkq"},
        {"r3k2b/8/8/8/8/8/8/R3K2R w KQkq -", "KQq"},
        {"r3k2r/8/8/8/8/8/8/R3K2n w KQkq -", "Qkq"},
    };
    unique_game game = game_from(START);
    for (const auto& c : cases) {
        set_position(game.get(), c.fen);
        // Looking at the e1 and h1 bits alone is not enough. With a knight on h1 and the
        // queen-side right keeping e1 in the set, the field must still read Qkq.
        EXPECT_EQ(split_words(fen_of(game.get()))[2], c.rights) << c.fen;
    }
}

// Follows the rule through its parts. For e3 with Black to move there must be a white pawn on e4,
// empty squares on e3 and e2, and a black pawn on d4 or f4. The edge-file cases guard against
// wrapping round the board: h4 is square 31 and a5 is 32, neighbours by number but not on the
// board. Malformed fields are dropped and do not cause a refusal.
TEST_F(Fen, EnPassantFieldIsKeptOnlyWhereACaptureIsPossible) {
    const struct {
        const char* fen;
        const char* ep;
    } cases[] = {
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", "e3"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "e3"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", "f6"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", "d6"},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3", "-"},         // no black pawn beside e4
        {"4k3/8/8/8/4Pp2/8/8/4K3 w - e3", "-"},        // white cannot take on e3
        {"4k3/8/8/8/4Pp2/4N3/8/4K3 b - e3", "-"},      // the passed square is taken
        {"4k3/8/8/8/4Pp2/8/4N3/4K3 b - e3", "-"},      // the square it came from is taken
        {"4k3/8/8/8/5p2/8/8/4K3 b - e3", "-"},         // no pawn that could have moved
        {"4k3/8/8/8/4Bp2/8/8/4K3 b - e3", "-"},        // a bishop is no pawn
        {"4k3/8/8/8/4Pn2/8/8/4K3 b - e3", "-"},        // nor is a knight beside
        {"4k3/8/8/8/4PP2/8/8/4K3 b - e3", "-"},        // nor a pawn of the wrong colour
        {"4k3/8/8/p6P/8/8/8/4K3 w - a6", "-"},         // h5 is not beside a5
        {"4k3/8/8/p7/7P/8/8/4K3 b - h3", "-"},         // nor a5 beside h4
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e33", "e3"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e", "-"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - z9", "-"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - E3", "-"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - 3e", "-"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e9", "-"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - i3", "-"},
    };
    unique_game game = game_from(START);
    for (const auto& c : cases) {
        ASSERT_EQ(setup_from_fen(game.get(), c.fen), FEN_OK) << c.fen;
        EXPECT_EQ(split_words(fen_of(game.get()))[3], c.ep) << c.fen;
        const int ep = game->cur->ep_square;
        // Zero stands for no en-passant square. It is also the number of a1, which can never be
        // one, so the two meanings cannot clash.
        EXPECT_EQ(ep ? square_names[ep] : "-", std::string(c.ep)) << c.fen;
        // A dropped square must stay out of the key too, or the same position would get two keys
        // depending on how its text was written.
        EXPECT_EQ(game->cur->key, compose_key(game->cur, game->side)) << c.fen;
    }
    // The text may end right after the file letter: nothing past it is read.
    const std::string fen = "4k3/8/8/8/4Pp2/8/8/4K3 b - e";
    // The copy holds just the text and its terminator, so a read beyond the end leaves the
    // vector's contents, where a memory checker can notice it.
    std::vector<char> exact(fen.begin(), fen.end());
    exact.push_back('\0');
    EXPECT_EQ(check_fen(exact.data()), FEN_OK);
}

// The rook on e4 checks along the open e-file. No white piece can take it or reach e3, so what
// remains is the king stepping to f1, or the queen or knight blocking on e2.
TEST_F(Fen, SideToMoveInCheckGetsEvasions) {
    unique_game game = game_from("4k3/8/8/8/4r3/8/3P1P2/R2QK1NR w KQ -");
    EXPECT_EQ(game->cur->in_check, 1);
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    EXPECT_EQ(texts(list), split_words("e1f1 d1e2 g1e2"));
    set_position(game.get(), START);
    EXPECT_EQ(game->cur->in_check, 0);
}

// Refused texts leave the game exactly as it was, and check_fen agrees.
TEST_F(Fen, RefusedTextsChangeNothing) {
    // FEN_PLACEMENT_OVERFLOW also covers placements that are too short: a last rank of RNBQKBN
    // fills seven files and gets the same error as one with nine. The side-to-move cases include
    // touching kings, where the white king on e1 attacks the one on d2.
    const struct {
        const char* fen;
        fen_error_t error;
    } cases[] = {
        {nullptr, FEN_EMPTY},
        {"", FEN_EMPTY},
        {"   ", FEN_EMPTY},
        {"9/8/8/8/8/8/8/8 w - -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnrp/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq -", FEN_PLACEMENT_OVERFLOW},
        {"8/8/8/8/8/8/8/8 w - -", FEN_KING_COUNT},
        {"8/8/8/8/8/8/8/4K3 w - -", FEN_KING_COUNT},
        {"4k3/8/8/8/8/8/8/3KK3 w - -", FEN_KING_COUNT},
        {"3kk3/8/8/8/8/8/8/4K3 w - -", FEN_KING_COUNT},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", FEN_PAWN_ON_BACK_RANK},
        {"4k3/8/8/8/8/8/8/p3K3 w - -", FEN_PAWN_ON_BACK_RANK},
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", FEN_TOO_MANY_PAWNS},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", FEN_TOO_MANY_PAWNS},
        {"4k3/8/8/8/8/NNNNNNNN/NNNNNNNN/4K3 w - -", FEN_TOO_MANY_PIECES},
        {"4k3/nnnnnnnn/nnnnnnnn/8/8/8/8/4K3 w - -", FEN_TOO_MANY_PIECES},
        {"4k3/8/8/8/8/8/8/4R1K1 w - -", FEN_SIDE_NOT_TO_MOVE_IN_CHECK},
        {"4k3/8/8/8/8/8/8/r3K3 b - -", FEN_SIDE_NOT_TO_MOVE_IN_CHECK},
        {"8/8/8/8/8/8/3k4/4K3 w - -", FEN_SIDE_NOT_TO_MOVE_IN_CHECK},
    };
    unique_game game = game_from(START);
    play(game.get(), "e2e4 e7e5 g1f3");
    const uint64_t ply = game->ply_count;
    board_t* const cur = game->cur;
    const int side = game->side;
    // The board stack holds the starting position as well, so three plies mean four boards and
    // four clocks but three moves.
    const std::vector<board_t> boards(game->board_stack, game->board_stack + ply + 1);
    const std::vector<move_t> moves(game->move_stack, game->move_stack + ply);
    const std::vector<uint16_t> clocks(game->halfmove_clock, game->halfmove_clock + ply + 1);
    const std::vector<int16_t> counts(game->repetition_counts, game->repetition_counts + 65536);
    for (const auto& c : cases) {
        // A null pointer must not be streamed into a failure message, so it gets a printable
        // substitute.
        const char* shown = c.fen ? c.fen : "(none)";
        EXPECT_EQ(check_fen(c.fen), c.error) << shown;
        EXPECT_EQ(setup_from_fen(game.get(), c.fen), c.error) << shown;
        EXPECT_STRNE(fen_error_text(c.error), fen_error_text(FEN_OK)) << shown;
        // These are ASSERTs because a game changed by one case would make the later comparisons
        // meaningless.
        ASSERT_EQ(game->ply_count, ply) << shown;
        ASSERT_EQ(game->cur, cur) << shown;
        ASSERT_EQ(game->side, side) << shown;
        ASSERT_EQ(memcmp(game->board_stack, boards.data(), boards.size() * sizeof(board_t)), 0) << shown;
        ASSERT_TRUE(std::equal(moves.begin(), moves.end(), game->move_stack)) << shown;
        ASSERT_TRUE(std::equal(clocks.begin(), clocks.end(), game->halfmove_clock)) << shown;
        ASSERT_TRUE(std::equal(counts.begin(), counts.end(), game->repetition_counts)) << shown;
    }
    // At the limits: sixteen units and eight pawns a side are fine.
    for (const char* fen : {"4k3/8/8/8/8/NNNNNNNN/NNNNNNN1/4K3 w - -", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -",
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRx w KQkq -"}) {
        EXPECT_EQ(check_fen(fen), FEN_OK) << fen;
    }
}

// ---- The snapshot file -----------------------------------------------------

class Snapshot : public Fen {
protected:
    void SetUp() override {
        // The override replaces the base version, so the tables are built only if it is called
        // here.
        Fen::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vesk-snapshot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/uci_next.epd";
    }
    void TearDown() override {
        // The file has to go first, since rmdir removes only empty directories. Where a test wrote
        // no file, the failed unlink is ignored.
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    // Reads in binary mode so that the newline is compared byte for byte. A file that cannot be
    // opened yields an empty string, which matches none of the expected lines.
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_, path_;
};

// Shows the fields following the moves played. After e2e4 no black pawn can capture, so the last
// field is a dash, while f7f5 beside the pawn on e5 gives f6. A king move drops both rights of its
// side, and h1g1 with h8g8 leaves Qq.
TEST_F(Snapshot, WritesTheFourFieldsAndANewline) {
    const struct {
        const char* fen;
        const char* moves;
        const char* line;
    } cases[] = {
        {START, "", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"},
        {START, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"},
        {START, "e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6\n"},
        {START, "e2e4 e7e5 e1e2", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR b kq -\n"},
        {START, "g1f3 g8f6 h1g1 h8g8", "rnbqkbr1/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKBR1 w Qq -\n"},
        {"4k3/8/8/8/8/8/8/4K3 b - -", "", "4k3/8/8/8/8/8/8/4K3 b - -\n"},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        play(game.get(), c.moves);
        write_epd_snapshot(game.get(), path_.c_str());
        EXPECT_EQ(contents(), c.line) << c.moves;
    }
}

// The second line is shorter than the first, so writing over the old file without truncating it
// would leave a visible tail.
TEST_F(Snapshot, ReplacesTheOldContent) {
    unique_game game = game_from(START);
    write_epd_snapshot(game.get(), path_.c_str());
    set_position(game.get(), "4k3/8/8/8/8/8/8/4K3 w - -");
    write_epd_snapshot(game.get(), path_.c_str());
    EXPECT_EQ(contents(), "4k3/8/8/8/8/8/8/4K3 w - -\n");
}

// The parent directory does not exist, so the file cannot be created. The call must simply return,
// and the stat below confirms that nothing appeared at that path.
TEST_F(Snapshot, UnopenablePathIsSkipped) {
    unique_game game = game_from(START);
    const std::string missing = dir_ + "/no-such-dir/uci_next.epd";
    write_epd_snapshot(game.get(), missing.c_str());
    struct stat st;
    EXPECT_NE(stat(missing.c_str(), &st), 0);
}

}  // namespace
