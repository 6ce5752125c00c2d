// Must come before any system header: 64-bit file offsets in the 32-bit
// builds too, so that books of 2 GiB and more are read right there.
#define _FILE_OFFSET_BITS 64

#include "book/polyglot.h"

#include <sys/types.h>

#include <cstdlib>

static_assert(sizeof(off_t) == 8, "book offsets need 64-bit file positions");

uint64_t polyglot_key(const board_t* board, int side) {
    uint64_t key = 0;
    for (int kind = 0; kind < 6; kind++) {
        for (int c = 0; c < 2; c++) {
            // The standard puts black before white within each kind.
            const uint64_t* keys = polyglot_random64 + 64 * (2 * kind + (c == 0 ? 1 : 0));
            uint64_t set = board->by_kind[kind] & board->by_colour[c];
            while (set) {
                key ^= keys[lowest_square(set)];
                set &= set - 1;
            }
        }
    }
    // Standard order: white short, white long, black short, black long.
    const uint64_t rights[4] = {castle_masks[0], castle_masks[2], castle_masks[1], castle_masks[3]};
    for (int i = 0; i < 4; i++)
        if ((board->unmoved & rights[i]) == rights[i]) key ^= polyglot_random64[POLYGLOT_CASTLE + i];
    // The board keeps an en-passant square only where a pawn can take there,
    // which is the standard's condition.
    if (board->ep_square) key ^= polyglot_random64[POLYGLOT_EN_PASSANT + (board->ep_square & 7)];
    if (side == COLOUR_WHITE) key ^= polyglot_random64[POLYGLOT_TURN];
    return key;
}

int read_be_uint(FILE* file, int n, uint64_t* out) {
    *out = 0;
    for (int i = 0; i < n; i++) {
        const int byte = fgetc(file);
        if (byte == EOF) return 0;
        *out = (*out << 8) | (uint64_t)byte;
    }
    return 1;
}

int read_book_entry(FILE* file, book_entry_t* entry) {
    // A short read (a truncated last entry, a read error) leaves the entry
    // as it was: a caller never sees a half-read one.
    uint64_t key, move, weight, learn;
    if (!read_be_uint(file, 8, &key) || !read_be_uint(file, 2, &move) || !read_be_uint(file, 2, &weight) ||
        !read_be_uint(file, 4, &learn))
        return 0;
    entry->key = key;
    entry->move = (uint16_t)move;
    entry->weight = (uint16_t)weight;
    entry->learn = (uint32_t)learn;
    return 1;
}

int write_book_entry(FILE* file, const book_entry_t* entry) {
    const uint64_t fields[4] = {entry->key, entry->move, entry->weight, entry->learn};
    const int sizes[4] = {8, 2, 2, 4};
    int result = 0;
    bool failed = false;
    for (int f = 0; f < 4; f++) {
        for (int shift = 8 * (sizes[f] - 1); shift >= 0; shift -= 8) {
            result = fputc((int)((fields[f] >> shift) & 0xFF), file);
            if (result == EOF) failed = true;
        }
    }
    return failed ? EOF : result;
}

book_t* book_open(const char* path) {
    if (!path) return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    book_t* book = (book_t*)malloc(sizeof(book_t));
    if (!book) {
        fclose(file);
        return nullptr;
    }
    book->file = file;
    book->last_key = 0;
    book->index = 0;
    return book;
}

void book_close(book_t* book) {
    if (!book) return;
    fclose(book->file);
    free(book);
}

void book_entry_free(book_entry_t* entry) { free(entry); }

namespace {

// The entry at this index; false when it cannot be read whole.
bool read_entry_at(FILE* file, int64_t index, book_entry_t* entry) {
    if (index < 0 || fseeko(file, (off_t)index * BOOK_ENTRY_BYTES, SEEK_SET) != 0) return false;
    return read_book_entry(file, entry) == 1;
}

// Whole entries in the file; a truncated last one does not count.
int64_t entry_count(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t size = ftello(file);
    return size < 0 ? 0 : (int64_t)size / BOOK_ENTRY_BYTES;
}

// So that probing the same position again searches again.
book_entry_t* forget_position(book_t* book) {
    book->last_key = 0;
    book->index = -1;
    return nullptr;
}

book_entry_t* copy_entry(const book_entry_t* entry) {
    book_entry_t* copy = (book_entry_t*)malloc(sizeof(book_entry_t));
    if (copy) *copy = *entry;
    return copy;
}

}  // namespace

book_entry_t* book_probe(book_t* book, const board_t* board, int side) {
    if (!book) return nullptr;
    const uint64_t key = polyglot_key(board, side);
    if (key == book->last_key) return book->index < 0 ? nullptr : book_next_entry(book);

    book->last_key = key;
    const int64_t n = entry_count(book->file);
    if (n < 1) return forget_position(book);
    // Bisection for the first entry whose key is not below the position's.
    int64_t lo = -1, hi = n;
    book_entry_t best{};
    while (hi - lo > 1) {
        const int64_t mid = (lo + hi) / 2;
        book_entry_t entry;
        if (!read_entry_at(book->file, mid, &entry)) return forget_position(book);
        if (key > entry.key) {
            lo = mid;
        } else {
            hi = mid;
            best = entry;
        }
    }
    // hi = n: every key is below the position's.
    if (hi == n || best.key != key) return forget_position(book);
    book->index = hi;
    return copy_entry(&best);
}

book_entry_t* book_next_entry(book_t* book) {
    // Nothing probed, or the position's entries are used up: the walk does
    // not start over from the top of the file.
    if (!book || book->last_key == 0 || book->index < 0) return nullptr;
    book->index++;
    book_entry_t entry;
    if (!read_entry_at(book->file, book->index, &entry) || entry.key != book->last_key) {
        book->index = -1;
        return nullptr;
    }
    return copy_entry(&entry);
}
