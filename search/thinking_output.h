// Thinking output of the search driver on the game's three channels: the
// log (verbose diagnostics), UCI "info" lines and xboard thinking lines.
// Node counts are printed with 64-bit formats.
#pragma once

#include <cstdint>

#include "search/game.h"
#include "search/think.h"

void print_repetition_claim(const game_t* game);
void print_fifty_move_claim(const game_t* game);
void print_found_tt_entry(const game_t* game, int score);
void print_ordering_line(const game_t* game, const root_state_t* st);
void print_first_info_line(const game_t* game, const root_state_t* st);
void print_current_move(const game_t* game, move_t move);

enum root_move_line_t { ROOT_LINE_HIGH, ROOT_LINE_LOW, ROOT_LINE_LEAD };
void print_root_move_line(const game_t* game, const root_state_t* st, root_move_line_t kind, int depth, int prev,
                          int score, move_t move);

// The log, info and post lines at the end of a completed iteration.
void print_iteration_lines(const game_t* game, const root_state_t* st, int depth, double ebr);
void print_mate_line(const game_t* game, int plies);
void print_final_line(const game_t* game, const root_state_t* st, int played);
void print_statistics(const game_t* game, const root_state_t* st);
void print_repetition_forecast(const game_t* game, const root_state_t* st, int played);

// hashfull in thousandths, at most 1000.
int hash_fill(const game_t* game);
