// Text displays of boards and bitboards, and integer log helpers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"

void print_square_list(uint64_t set);
void print_bitboard(uint64_t set);
void print_board(const board_t* board);
void fprint_bits8(FILE* stream, unsigned value);
void fprint_board_bitboards(FILE* stream, const board_t* board);
void print_board_bitboards(const board_t* board);
int ilog2_32(uint32_t value);
int ilog2_64(uint64_t value);
