// Pawn structure, computed once per pawn key and kept in a per-game table.
#pragma once

#include <cstdint>

#include "search/game.h"

// Every number and set is white minus black / both colours together.
struct pawn_entry_t {
    uint64_t key;  // 0 in a slot never written
    int32_t score;
    int16_t passer_score;
    int16_t passer_advance;
    uint8_t open_files;       // bit f: no pawn on file f
    uint8_t half_open_white;  // black pawns only
    uint8_t half_open_black;  // white pawns only
    uint64_t doubled;
    uint64_t weak;
    uint64_t connected_passers;
    uint64_t passed;
    uint64_t outposts[2];
    uint64_t weak_stops[2];
};

struct pawn_table_t {
    pawn_entry_t* entries;
    uint64_t size;  // a power of two
};

// Penalty by the number of pawns of one colour in a class.
extern const int32_t isolated_pawn_penalty[16];
extern const int32_t backward_pawn_penalty[16];

pawn_table_t* pawn_table_new(uint64_t entries);
void pawn_table_free(pawn_table_t* table);
pawn_entry_t* pawn_table_probe(pawn_table_t* table, uint64_t key);

inline void pawn_table_prefetch(const pawn_table_t* table, uint64_t key) {
    __builtin_prefetch(&table->entries[key & (table->size - 1)]);
}

// Fills every field but the key from the two pawn sets.
void build_pawn_entry(pawn_entry_t* entry, uint64_t white_pawns, uint64_t black_pawns);

// The entry of the current board, computed and stored on a miss.
pawn_entry_t* evaluate_pawn_structure(game_t* game);
