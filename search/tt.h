// Transposition table: three-slot buckets at overlapping indices.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr uint8_t TT_EXACT = 1;
constexpr uint8_t TT_UPPER = 2;
constexpr uint8_t TT_LOWER = 4;
constexpr int TT_ENTRY_BYTES = 24;

struct tt_entry_t {
    uint64_t key;
    move_t move;
    int32_t score;
    int16_t depth;
    uint8_t flags;
    uint8_t generation;
};
static_assert(sizeof(tt_entry_t) == TT_ENTRY_BYTES, "24-byte slots");

struct tt_t {
    tt_entry_t* entries;
    // Must be a power of two, since key & (size - 1) picks the bucket; halving in tt_create keeps
    // it one.
    uint64_t size;
    uint64_t stores;
    uint8_t generation;
};

tt_t* tt_create(uint64_t n);
void tt_destroy(tt_t* table);
void tt_new_search(tt_t* table);
// A hit is restamped, so later stores in this search don't treat it as old. The result points into
// the table: a later tt_store may overwrite it.
tt_entry_t* tt_probe(tt_t* table, uint64_t key);
void tt_store(tt_t* table, uint64_t key, int depth, int score, int flags, move_t move);
void tt_prefetch(const tt_t* table, uint64_t key);
int tt_count_empty(const tt_t* table);
