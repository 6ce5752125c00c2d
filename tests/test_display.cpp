/*
 * Pins down the exact text of the board printers, character by character, together with the two
 * integer logarithms. Printers that write to stdout run between gtest's capture calls, while those
 * taking a stream write into a memory buffer, and either way the result is compared as one string.
 * Squares are numbered from a1 = 0 to h8 = 63, file first, so bit 8 is a2. Trailing blanks, tabs
 * and newlines count, so a layout change in a printer has to be matched here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/display.h"

namespace {

std::string capture_stdout_of(void (*print)(uint64_t), uint64_t value) {
    // gtest allows one stdout capture at a time, so each start needs its matching
    // GetCapturedStdout before the next begins.
    testing::internal::CaptureStdout();
    print(value);
    return testing::internal::GetCapturedStdout();
}

std::string board_diagram(const board_t* board) {
    testing::internal::CaptureStdout();
    print_board(board);
    return testing::internal::GetCapturedStdout();
}

// Text written to a stream by one call, through a memory stream.
template <typename F>
std::string stream_text(F write) {
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    write(stream);
    // data and size are only final once the stream is flushed or closed, so the close must come
    // before the copy. The buffer then belongs to the caller, hence the free after the text is
    // built.
    fclose(stream);
    std::string text(data, size);
    free(data);
    return text;
}

TEST(Display, SquareListHighestFirst) {
    struct {
        uint64_t set;
        const char* text;
    } cases[] = {
        {0, ""},
        {(1ULL << 0) | (1ULL << 63), "h8 a1 "},
        {1ULL << 28, "e4 "},
        {(1ULL << 0) | (1ULL << 1) | (1ULL << 8), "a2 b1 a1 "},
    };
    // Each name is followed by a blank, the last one too. Bits 0, 1 and 8 come out from the top
    // down: a2, b1, a1.
    for (const auto& c : cases) EXPECT_EQ(capture_stdout_of(print_square_list, c.set), c.text);
}

TEST(Display, BitboardPictureOfA1) {
    std::string expected = "+--------+\n";
    for (int i = 0; i < 7; i++) expected += "|00000000|\n";
    expected += "|10000000|\n+--------+\n";
    EXPECT_EQ(capture_stdout_of(print_bitboard, 1), expected);
}

TEST(Display, BitboardRowsRunFromRank8AndFileA) {
    // h8, b7 and h1.
    const std::string text = capture_stdout_of(print_bitboard, (1ULL << 63) | (1ULL << 49) | (1ULL << 7));
    // Every line, border included, is 11 characters with its newline, so rank 8 starts at 11, rank
    // 7 at 22 and rank 1 at 8 x 11 = 88.
    EXPECT_EQ(text.substr(11, 11), "|00000001|\n");
    EXPECT_EQ(text.substr(22, 11), "|01000000|\n");
    EXPECT_EQ(text.substr(88, 11), "|00000001|\n");
    EXPECT_EQ(text.size(), 10u * 11u);
}

TEST(Display, DiagramOfTheInitialPosition) {
    board_t board;
    set_initial_position(&board);
    // White is in capitals. An empty square shows + when it is dark, as a1 is, and a dot when it
    // is light.
    EXPECT_EQ(board_diagram(&board),
              "r n b q k b n r \n"
              "p p p p p p p p \n"
              ". + . + . + . + \n"
              "+ . + . + . + . \n"
              ". + . + . + . + \n"
              "+ . + . + . + . \n"
              "P P P P P P P P \n"
              "R N B Q K B N R \n");
}

TEST(Display, DiagramShowsColoursAndSquareShades) {
    board_t board;
    // The local board starts with indeterminate contents, so it must be cleared before pieces are
    // put on it.
    clear_board(&board);
    put_piece(&board, 4, PIECE_KING);                   // e1
    put_piece(&board, 60, PIECE_KING | COLOUR_BLACK);   // e8
    put_piece(&board, 27, PIECE_QUEEN | COLOUR_BLACK);  // d4
    put_piece(&board, 36, PIECE_KNIGHT);                // e5
    EXPECT_EQ(board_diagram(&board),
              ". + . + k + . + \n"
              "+ . + . + . + . \n"
              ". + . + . + . + \n"
              "+ . + . N . + . \n"
              ". + . q . + . + \n"
              "+ . + . + . + . \n"
              ". + . + . + . + \n"
              "+ . + . K . + . \n");
}

TEST(Display, Bits8LowBitFirst) {
    struct {
        unsigned value;
        const char* text;
    } cases[] = {{0, "00000000"}, {0x01, "10000000"}, {0x80, "00000001"}, {0xA5, "10100101"}, {0x1FE, "01111111"}};
    for (const auto& c : cases) {
        EXPECT_EQ(stream_text([&](FILE* s) { fprint_bits8(s, c.value); }), c.text) << c.value;
    }
}

TEST(Display, BitboardDumpOfTheInitialPosition) {
    board_t board;
    set_initial_position(&board);
    const std::string zero = "00000000";
    const std::string full = "11111111";
    std::string expected = "White pieces\tBlack pieces\tUnmoved pieces\tFlipped \tRotated+\tRotated-\n";
    // Appends one rank of the upper table to expected. The last three columns are zero in every
    // row of this position.
    auto colour_row = [&](const std::string& w, const std::string& b, const std::string& u) {
        expected += w + "\t" + b + "\t" + u + "\t" + zero + "\t" + zero + "\t" + zero + "\n";
    };
    // Ranks run from 8 down to 1, so black's two full rows come first. Unmoved is full on all four
    // home ranks.
    colour_row(zero, full, full);
    colour_row(zero, full, full);
    for (int i = 0; i < 4; i++) colour_row(zero, zero, zero);
    colour_row(full, zero, full);
    colour_row(full, zero, full);
    expected += "\nPawns     Knights   Bishops   Rooks     Queens    Kings\n";
    // The lower table is split by kind and not by colour, so the same string serves rank 8 and
    // rank 1. The a-file is on the left: the queens' 1 is fourth, the kings' fifth.
    const std::string back_rank = "00000000  01000010  00100100  10000001  00010000  00001000\n";
    const std::string pawn_rank = "11111111  00000000  00000000  00000000  00000000  00000000\n";
    const std::string empty_rank = "00000000  00000000  00000000  00000000  00000000  00000000\n";
    expected += back_rank + pawn_rank;
    for (int i = 0; i < 4; i++) expected += empty_rank;
    expected += pawn_rank + back_rank;

    EXPECT_EQ(stream_text([&](FILE* s) { fprint_board_bitboards(s, &board); }), expected);

    testing::internal::CaptureStdout();
    print_board_bitboards(&board);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(Display, IntegerLog2) {
    struct {
        uint32_t value;
        // Rounds down: 1000 lies between 512 and 1024 and gives 9. Zero has no logarithm and is
        // defined as 0, the same answer as for 1.
        int log;
    } cases32[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {1000, 9}, {0x7FFFFFFFu, 30}, {0x80000000u, 31},
                   {0xFFFFFFFFu, 31}};
    for (const auto& c : cases32) EXPECT_EQ(ilog2_32(c.value), c.log) << c.value;
    struct {
        uint64_t value;
        int log;
    } cases64[] = {{0, 0}, {1, 0}, {3, 1}, {1ULL << 32, 32}, {(1ULL << 40) + 5, 40}, {1ULL << 63, 63},
                   {~0ULL, 63}};
    for (const auto& c : cases64) EXPECT_EQ(ilog2_64(c.value), c.log) << c.value;
}

}  // namespace
