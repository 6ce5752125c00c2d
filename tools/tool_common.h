// What the commands of vesk-tool share: a clock and games set up for them.
#pragma once

#include "search/game.h"

// Seconds on a monotonic clock, for timing a command.
double now_seconds();

// A game at the initial position with the smallest transposition table: the
// commands that do not search never touch it.
game_t* new_tool_game();

// A new tool game set up from the FEN; a FEN that is not a usable position
// prints "error: <reason>" on standard error and gives none.
game_t* game_from_fen_or_report(const char* fen);
