// PGN game loader: the first game of a PGN file onto a new game record.
#pragma once

#include <cstdio>

#include "search/game.h"

// The first game of the file: player names and start position from the tags,
// then the moves of the move text as far as they can be read. None only when
// the file cannot be opened. Release the game with destroy_game.
game_t* load_pgn_game(const char* path);

// Reads the first game of a stream open for reading onto a game record fresh
// from init_game (or set to a start position, without names); the caller
// closes the stream.
void read_pgn_game(game_t* game, FILE* file);

// Cuts the line at its first newline (with a carriage return before it) and
// then the white space before that, never the line's first character.
char* trim_line_end(char* line);
