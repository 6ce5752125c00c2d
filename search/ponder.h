// Background searches on the engine's one thread: pondering on the expected
// reply, and analysis until the user leaves analysis mode.
//
// No spinning: when a background search ends by itself (depth reached, a
// mate, one legal move, a drawn position) analyse and ponder_search block
// until input arrives (search/input.h) instead of searching again at once;
// ponder returns with ponder_move 0, so the front end's loop then blocks on
// its next read rather than pondering again.
#pragma once

#include "search/game.h"

// An input check that reports a queued or waiting line.
bool stop_on_input(game_t* game);

// xboard pondering: makes ponder_move, searches with the until-input time
// check and stop_on_input (input_poll is switched off meanwhile, so any line
// ends the search), takes everything back and restores the callbacks.
// Afterwards ponder_move is the move pondered on when input is waiting, else
// 0. A ponder_move that is 0 or not a legal move of the position is dropped
// (set to 0) and nothing is searched. Returns 1.
int ponder(game_t* game);

// UCI "go ponder": the expected reply is already on the board. Sets
// pondering and runs think(game, max_depth) with the callbacks the front
// end installed (its input_poll reads the lines; the time mode is the one
// the "go" set). The input_poll answers, inside the search and afterwards:
//   "ponderhit": clear game->pondering and call start_clock(game), return
//       false: the search goes on as a timed search, keeping what it has;
//   "stop": clear game->pondering, return true: the search stops and plays;
//   "isready": print "readyok", return false;
//   a line that must run after the search ("position", "ucinewgame",
//       "quit", ...) or end of input: defer_line it, call
//       request_search_cancel and return true.
// When the search ends while pondering is still set, this blocks and calls
// input_poll for each line that arrives until pondering is cleared or the
// search is cancelled (also by a queued line or the end of input), so no
// "bestmove" is due before "ponderhit" or "stop".
// Returns think's result: THINK_MOVED with the move made and ponder_move set
// as after a normal search; THINK_NO_MOVE; or THINK_CANCELLED (nothing made,
// also when input ended). pondering is clear on return.
int ponder_search(game_t* game, int max_depth);

// xboard analysis: while game->analysing is set and input is open, think
// (which makes no move), wait for input when the search ended by itself,
// then call the caller's input_check (which takes queued lines first).
// input_poll stays installed: lines it queues while think runs take effect
// through input_check afterwards. Restores the callbacks; pondering and
// ponder_move are 0 on return. Returns 1.
int analyse(game_t* game);
