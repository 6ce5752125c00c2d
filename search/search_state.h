// Process-wide state shared by the searches and the driver: constants,
// counters, the abort and cancel flags, and the in-search poll.
#pragma once

#include <cstdint>

#include "search/game.h"

constexpr int ONE_PLY = 8;
constexpr int MAX_SEARCH_DEPTH = 60;
constexpr int MATE_SCORE = 100000;
constexpr int MATE_BOUND = 99000;
// The checks are polled each time positions_evaluated passes a multiple of this.
constexpr uint64_t POLL_INTERVAL = 32768;

// think's results.
constexpr int THINK_NO_MOVE = 0;    // drawn already, no legal move, or no room on the stacks
constexpr int THINK_MOVED = 1;      // a move was found (and made unless analysing)
constexpr int THINK_CANCELLED = 2;  // a callback cancelled the search: nothing made, nothing more printed

extern uint8_t search_aborted;
// Set by request_search_cancel; think clears it at its start.
extern uint8_t search_cancelled;
extern uint64_t positions_evaluated;
extern uint64_t nodes_visited;
extern uint64_t tt_hits;
extern uint64_t branches_pruned;
// The count of positions_evaluated at which the checks are polled next.
extern uint64_t next_poll_at;

// Zeroes the counters, the abort flag and the poll threshold.
void reset_search_counters();

// For a callback: abort the running search and make think return
// THINK_CANCELLED without making a move or printing anything more.
void request_search_cancel();

// Polls the game's checks when positions_evaluated has passed the threshold:
// first input_poll (which may read and handle a line), then time_check; a
// true answer of either sets search_aborted.
inline void poll_search_checks(game_t* game) {
    if (positions_evaluated < next_poll_at) return;
    next_poll_at = (positions_evaluated | (POLL_INTERVAL - 1)) + 1;
    if (game->input_poll && game->input_poll(game)) search_aborted = 1;
    if (game->time_check && game->time_check(game)) search_aborted = 1;
}
