// Polyglot opening books: the Polyglot key of a position, and probing a book
// file for the entries of a position one at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"

constexpr int POLYGLOT_RANDOM64_SIZE = 781;
constexpr int POLYGLOT_CASTLE = 768;      // four castling keys
constexpr int POLYGLOT_EN_PASSANT = 772;  // eight en-passant keys, by file
constexpr int POLYGLOT_TURN = 780;        // white to move
constexpr int BOOK_ENTRY_BYTES = 16;

extern const uint64_t polyglot_random64[POLYGLOT_RANDOM64_SIZE];

// One entry as the file holds it; the move field is never decoded here.
struct book_entry_t {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;
};
static_assert(sizeof(book_entry_t) == 16, "16-byte entries");

// An open book. index is 64-bit so that entry offsets of any file size are
// computed without overflow.
struct book_t {
    FILE* file;
    uint64_t last_key;  // position last probed; 0 = none
    int64_t index;      // entry last returned for last_key; -1 when none is left
};

uint64_t polyglot_key(const board_t* board, int side);

book_t* book_open(const char* path);
void book_close(book_t* book);
void book_entry_free(book_entry_t* entry);

// The next entry of the position (the first one when another position was
// probed last), or none. Entries are the caller's, released with book_entry_free.
book_entry_t* book_probe(book_t* book, const board_t* board, int side);
book_entry_t* book_next_entry(book_t* book);

// Big-endian reading and writing, one byte at a time. The readers return 1 on
// success and 0 at the end of the file; read_book_entry stores nothing unless
// all 16 bytes were read. write_book_entry returns the last byte written, or
// EOF when any byte could not be written.
int read_be_uint(FILE* file, int n, uint64_t* out);
int read_book_entry(FILE* file, book_entry_t* entry);
int write_book_entry(FILE* file, const book_entry_t* entry);
