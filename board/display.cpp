/*
 * Prints boards and bit sets as plain text and computes integer logarithms. Grids run from rank 8
 * down to rank 1 with file a on the left, so a8 (bit 56) comes first and h1 (bit 7) last. The
 * table of a board's sets is built from one rank byte per column, each printed by the same
 * eight-digit helper.
 */
#include "board/display.h"

#include <cctype>
#include <cstdio>

void print_square_list(uint64_t set) {
    while (set) {
        // Example: square 28 splits into file 4 and rank 3 and prints as e4. The highest square
        // comes first, so a1 would be last.
        const int sq = highest_square(set);
        printf("%c%c ", 'a' + (sq & 7), '1' + (sq >> 3));
        set &= ~(1ULL << sq);
    }
}

void print_bitboard(uint64_t set) {
    printf("+--------+\n");
    for (int rank = 7; rank >= 0; rank--) {
        printf("|");
        for (int file = 0; file < 8; file++) printf("%d", (int)((set >> (8 * rank + file)) & 1));
        printf("|\n");
    }
    printf("+--------+\n");
}

void print_board(const board_t* board) {
    for (int rank = 7; rank >= 0; rank--) {
        for (int file = 0; file < 8; file++) {
            const int code = piece_on(board, 8 * rank + file);
            if (code) {
                const char letter = kind_letters_lower[piece_kind_index[code & 0x3F]];
                // The letter table is lower case, so black letters are used as they are and white
                // ones are raised.
                printf("%c ", (code & COLOUR_BLACK) ? letter : toupper((unsigned char)letter));
            } else {
                // a1 is a dark square.
                fputs((file + rank) & 1 ? ". " : "+ ", stdout);
            }
        }
        printf("\n");
    }
}

void fprint_bits8(FILE* stream, unsigned value) {
    // Bit 0 goes first, which puts file a on the left: 0x01 prints as 10000000. Bits above the low
    // eight are ignored.
    for (int i = 0; i < 8; i++) fprintf(stream, "%d", (int)((value >> i) & 1));
}

static unsigned rank_byte(uint64_t set, int rank) { return (unsigned)((set >> (8 * rank)) & 0xFF); }

void fprint_board_bitboards(FILE* stream, const board_t* board) {
    fprintf(stream, "White pieces\tBlack pieces\tUnmoved pieces\tFlipped \tRotated+\tRotated-\n");
    for (int rank = 7; rank >= 0; rank--) {
        fprint_bits8(stream, rank_byte(board->by_colour[0], rank));
        fprintf(stream, "\t");
        fprint_bits8(stream, rank_byte(board->by_colour[1], rank));
        fprintf(stream, "\t");
        fprint_bits8(stream, rank_byte(board->unmoved, rank));
        // The rotated sets of older boards are gone; the columns stay for the layout.
        for (int i = 0; i < 3; i++) {
            fprintf(stream, "\t");
            fprint_bits8(stream, 0);
        }
        fprintf(stream, "\n");
    }
    fprintf(stream, "\nPawns     Knights   Bishops   Rooks     Queens    Kings\n");
    for (int rank = 7; rank >= 0; rank--) {
        // Kings are printed after the loop so that the last column gets no trailing blanks.
        for (int kind = KIND_PAWN; kind < KIND_KING; kind++) {
            fprint_bits8(stream, rank_byte(board->by_kind[kind], rank));
            fprintf(stream, "  ");
        }
        fprint_bits8(stream, rank_byte(board->by_kind[KIND_KING], rank));
        fprintf(stream, "\n");
    }
}

void print_board_bitboards(const board_t* board) { fprint_board_bitboards(stdout, board); }

// Rounds down, so 1000 gives 9. The guard makes 0 return 0 and keeps it away from __builtin_clz,
// which is undefined there.
int ilog2_32(uint32_t value) { return value > 1 ? 31 - __builtin_clz(value) : 0; }

int ilog2_64(uint64_t value) { return value > 1 ? 63 - __builtin_clzll(value) : 0; }
