// Bishop square tables, shared with the tests.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/pawns.h"
#include "eval/pst_cache.h"

// Base value of a bishop square for white, indexed by square (a1 = 0);
// black reads entry 63 - s.
extern const int8_t (&bishop_base_table)[64];

constexpr uint64_t BISHOP_OUTPOST_ZONE = 0x007E7E7E7E7E7E00ULL;
constexpr uint64_t CENTRE_RING_MASK = 0x00003C24243C0000ULL;

// Builds both colours' bishop tables for the board's pawns into out
// (key left at 0).
void build_bishop_tables(pst_entry_t* out, const board_t* board, const pawn_entry_t* entry);
