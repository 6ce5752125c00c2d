// The search driver: draw claims, root ordering, iterative deepening with an
// aspiration window, the move played and the expected reply.
//
// For the front ends:
// - think(game, max_depth) returns THINK_MOVED (1) when it found a move,
//   made on the game unless the game was in analysis mode when think began;
//   THINK_NO_MOVE (0) when the position is already drawn by repetition or
//   the fifty-move rule (unless game_t.play_on_drawn_root is set: then it
//   searches on), has no legal move (no_legal_move then set), or the
//   stacks have no room for another move; THINK_CANCELLED (2) when a
//   callback called request_search_cancel: then nothing was made and
//   nothing more printed. (search/search_state.h)
// - "Stop now and play" (UCI "stop", xboard '?'): a callback returns true
//   from game_t.input_poll or game_t.time_check (polled inside the search,
//   input_poll first, each time positions_evaluated passes a multiple of
//   POLL_INTERVAL); think then plays the best move of the last completed
//   iteration (or the first move of the root ordering when none completed).
//   After every completed iteration think calls input_poll, then
//   input_check; true from either stops the deepening.
// - game_t.thinking is set while think runs (and clear when analyse calls
//   input_check between its searches). Callbacks queue lines that change
//   the game (search/input.h) instead of applying them. Should the position
//   change all the same, think makes and reports no move (THINK_CANCELLED).
// - pondering, time_check, input_poll, fixed_move_ms, the clock fields and
//   start_us are read live at every poll and after every iteration: a
//   callback may turn a ponder search into a timed one (clear pondering,
//   start_clock). ponder_move is set at the end when pondering is then clear.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/game.h"

constexpr int ASPIRATION_WINDOW = 50;
constexpr int ILLEGAL_ROOT_KEY = -300000;
constexpr int ROOT_HASH_BONUS = 100000;
constexpr int ROOT_PROMOTION_BONUS = 1050;
constexpr int ROOT_CAPTURE_BONUS = 950;
constexpr int ROOT_CASTLE_BONUS = 500;
constexpr uint32_t ROOT_RANDOM_MASK = 127;
constexpr uint64_t ROOT_RANDOM_PLIES = 9;
constexpr int PV_PRINT_BUDGET = 30;

extern uint8_t no_legal_move;
extern int32_t pv_print_budget;

// Working data of one think call, shared with the thinking output.
struct root_state_t {
    move_list_t moves;
    int keys[MOVE_LIST_CAPACITY];
    int64_t node_counts[MOVE_LIST_CAPACITY];
    int estimates[MOVE_LIST_CAPACITY];
    int order[MOVE_LIST_CAPACITY];
    int legal;
    int best;                 // index of the best move so far
    uint64_t start_us;        // clock reading just before start_clock
    uint64_t order_start_us;  // the root ordering began
    uint64_t last_end_us;     // end of the last completed iteration (or start of the first)
    uint64_t prev_duration_us;
    int best_full_plies;      // of the root line when the best was last recorded
    int best_qs_plies;
    bool last_lead_tt_hit;    // the last root move took the lead with a table-cut line
};

int think(game_t* game, int max_depth);
bool is_threefold_repetition(const game_t* game);
void print_tt_line(game_t* game, move_t move);
