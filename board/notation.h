// Move text: long algebraic and SAN out, SAN or long text in.
#pragma once

#include <cstdio>

#include "board/board.h"
#include "search/game.h"

constexpr int MOVE_TEXT_SIZE = 15;
extern char move_text_buffer[MOVE_TEXT_SIZE + 1];

char* format_move_long(move_t move, char* buffer);
char* format_move_san(move_t move, const move_list_t* list, char* buffer);
move_t parse_move_text(game_t* game, const char* text);
void print_move_list(const move_list_t* list, FILE* out = stdout);
// The pieces of side (0 white, any other value black) that attack square.
void print_attackers(const board_t* board, int side, int square);

// Coordinate notation of the protocols (e2e4, e7e8q, castling e1g1).
char* format_move_coord(move_t move, char* buffer);
// The index in list of the move that coordinate text names, or -1: the
// first four characters give the squares, a fifth 'r', 'b' or 'n' the
// promotion piece (anything else, or none, a queen).
int find_coord_move(const move_list_t* list, const char* text);
