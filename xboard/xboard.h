// The xboard (CECP version 2) front end of the program vesk: the command
// loop, the after-command step, user moves and the lines that arrive while
// the engine searches.
#pragma once

#include <cstdint>

#include "search/game.h"

constexpr int XB_DEFAULT_DEPTH = 60;
constexpr int32_t TIME_MARGIN_MS = 100;
constexpr int32_t DEFAULT_ST_SECONDS = 5;
constexpr const char* SNAPSHOT_FILE = "xb_next.epd";

// The front end's state for the whole run (the game record aside, nothing
// of it lives in the game).
struct xb_state_t {
    game_t* game;
    unsigned long hash_entries;  // for the next game record created
    bool may_move;               // false in force mode
    uint8_t engine_side;         // 0 white, 0x80 black
    int depth_limit;
    // A setboard that was no searchable position: every move is refused and
    // the engine does not think until the next "new" or usable "setboard".
    bool position_refused;
    // Set while analyse runs: "new" then resets the live record in place.
    bool in_analysis;
    // A time control set during analysis, installed once the analysis ends
    // (its searches run until input).
    time_check_fn_t time_check_after_analysis;
};

extern uint8_t ponder_enabled;
extern char search_input_line[LINE_BUFFER_SIZE];

// Sets the start-up values and makes the state the one the in-search
// handlers work on.
void xb_init_state(xb_state_t* state);
xb_state_t* xb_current_state();

// How a command behaves when it arrives while a search runs.
enum xb_search_kind_t : uint8_t {
    XB_RUN_AFTER,         // kept: after the move (own move), before the next search (analysis)
    XB_RUN_NOW,           // a switch that leaves the game and the clocks alone: at once
    XB_RUN_NOW_ANALYSING, // at once while analysing, after the move while thinking (ping, hint)
    XB_CANCEL,            // ends the search without a move, then runs as usual
    XB_MOVE_NOW,          // '?'
    XB_QUIT,
};
xb_search_kind_t xb_line_search_kind(const char* line);
[[noreturn]] void xb_quit(xb_state_t* state);

// One command line: recognised by its first word and acted on.
void xb_run_line(xb_state_t* state, char* line);
// After every line: think on the engine's move and print it, ponder, or analyse.
void xb_after_command(xb_state_t* state);
// Reads and runs lines until input ends; then releases the game and returns 0.
int xb_command_loop(xb_state_t* state);

// Applies a move in coordinate notation ('e2e4', 'e7e8n'; leading blanks
// allowed). 1 when it was made, or the text was blank (nothing made); 0 when
// there is no game, the text is empty, no generated move has its squares,
// or the move would leave the mover's king attacked (nothing changes then).
// Writes the snapshot file whenever it returns 1.
int xb_apply_user_move(game_t* game, const char* text);
// Whether a line is written as a coordinate move (and so is refused with
// "Illegal move" rather than taken for an unknown command).
bool looks_like_move(const char* text);

// The in-search handlers (game_t.input_poll and input_check). While the
// engine thinks on its own move: '?' plays now, "quit" exits, "force",
// "new", "result", "undo", "remove", "setboard" and "exit" cancel the search
// and run afterwards, lines that only switch settings run at once, every
// other line runs after the move. While analysing: lines that leave the
// position alone run at once, others stop the search and run before the
// next one.
bool xb_input_while_thinking(game_t* game);
bool xb_input_while_analysing(game_t* game);

// The identity texts of the feature line.
const char* xb_version_text();
const char* xb_build_text();
