// The game record: board stack and history, search tables, caches, clocks,
// ponder and analysis state, output channels and check callbacks.
#pragma once

#include <cstdint>

#include "board/board.h"

struct tt_t;
struct pawn_table_t;
struct pst_cache_t;
struct game_t;

using output_fn_t = int (*)(const char* format, ...);
using time_check_fn_t = bool (*)(game_t* game);
using input_check_fn_t = bool (*)(game_t* game);

constexpr uint64_t MAX_GAME_PLIES = 1000;
constexpr int MAX_PLY = 80;
constexpr int LINE_BUFFER_SIZE = 65536;

struct game_t {
    // Position and game history.
    board_t* cur;
    uint8_t side;
    uint64_t ply_count;
    uint64_t capacity;
    board_t* board_stack;
    move_t* move_stack;
    int16_t* ply_scores;
    uint16_t* halfmove_clock;  // wide enough for any game the stacks hold

    // Search tables.
    move_t killer1[MAX_PLY];
    move_t killer2[MAX_PLY];
    move_t mate_killer[MAX_PLY];
    move_t threat_move[MAX_PLY];
    move_t pv_table[MAX_PLY][MAX_PLY];
    int32_t pv_len[MAX_PLY];
    int32_t pv_qs_plies[MAX_PLY];
    uint8_t pv_tt_hit[MAX_PLY];
    move_t best_move[MAX_PLY];
    move_t counter_move_table[8192];
    move_t followup_move_table[8192];
    int32_t history_table[12][64];

    // Tables.
    tt_t* tt;
    uint64_t tt_entries;
    pawn_table_t* pawn_table;
    pst_cache_t* rook_tables;
    pst_cache_t* knight_tables;
    pst_cache_t* bishop_tables;
    pst_cache_t* king_tables;
    int16_t repetition_counts[65536];  // wide enough for any game the stacks hold
    int8_t ordering_tables[7][2][64];

    // Time control.
    int32_t clock_ms[2];
    int32_t inc[2];
    int32_t fixed_move_ms;
    int64_t start_us;
    int32_t moves_per_control;
    int32_t moves_to_go;
    int32_t extra_ms;

    // Root of the running search.
    int32_t root_side;
    int32_t root_ply;
    board_t* root_board;

    // Ponder and analysis, names.
    uint8_t pondering;
    move_t ponder_move;
    uint8_t analysing;
    char* white_name;
    char* black_name;

    // Channels and callbacks.
    output_fn_t log_fn;
    output_fn_t info_fn;
    output_fn_t post_fn;
    time_check_fn_t time_check;
    input_check_fn_t input_check;
    // A front end's in-search line handler, polled with time_check (before
    // it) and after every completed iteration; true stops the search as
    // time_check does. None: no input is read inside the search.
    time_check_fn_t input_poll;
    // Set while think runs: a callback that sees it must not change the
    // game, only queue the line (search/input.h) and stop the search.
    uint8_t thinking;
    // Set by a front end whose protocol wants a move in a position already
    // drawn by repetition or the fifty-move rule (UCI: the GUI ends the
    // game, not the engine): think then searches it instead of claiming.
    uint8_t play_on_drawn_root;
};

// How a front end's command table matches a word in a line.
enum match_kind_t {
    MATCH_EXACT,
    MATCH_SUBSTRING,
    MATCH_AT_START,
    MATCH_FIRST_CHAR,
    // The line's first word (up to a blank, tab, carriage return or the end)
    // is the word; a word of several words must be followed the same way.
    MATCH_FIRST_WORD,
};

bool line_matches(const char* line, const char* word, match_kind_t kind);
