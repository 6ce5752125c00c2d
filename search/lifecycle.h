// Game life cycle: create, size, initialise, destroy; hash sizes in MiB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/game.h"

constexpr uint64_t DEFAULT_HASH_ENTRIES = 0x100000;
constexpr uint64_t PAWN_TABLE_ENTRIES = 0x8000;
constexpr uint64_t PST_CACHE_ENTRIES = 0x10000;
constexpr unsigned long HASH_RESERVE_THRESHOLD = 0xA00000;
constexpr unsigned long HASH_RESERVE_BYTES = 0x500000;

// Zero-filled allocation for the game record and its tables; a failure ends
// the program with a message on standard error, since nothing can run without them.
void* calloc_or_exit(size_t count, size_t size, const char* what);

game_t* create_game();
void set_tt_size(game_t* game, uint64_t entries);
void init_game(game_t* game);
void destroy_game(game_t* game);
game_t* create_game_from_fen(const char* text);
game_t* load_game_from_file(const char* path, int n);
unsigned long hash_entries_from_mb(unsigned long mib);
