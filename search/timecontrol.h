// Time control: the monotonic clock, the time budget, the three time checks
// and their setters.
//
// A front end picks the time mode with the setters and writes clock_ms,
// inc and moves_to_go itself. The checks are plain functions of the game,
// so a front end may call them from its own callbacks as well.
#pragma once

#include <cstdint>

#include "search/game.h"

constexpr int32_t INFINITE_BUDGET = 2147483647;
// No clock budget leaves less than this reserve on the clock: a fixed part
// for the protocol's round trip, plus a share of the clock.
constexpr int32_t CLOCK_RESERVE_MS = 50;
constexpr int32_t CLOCK_RESERVE_SHARE = 20;  // 1/20 of the clock

// Microseconds from a monotonic clock: a step of the wall clock changes nothing.
uint64_t read_clock_us();
void start_clock(game_t* game);
int32_t get_elapsed_ms(const game_t* game);

// Milliseconds the running search may use (re-read at every call: pondering,
// extra_ms and waiting input take effect at the next poll).
int32_t compute_time_budget(game_t* game);

bool time_check_fixed(game_t* game);
bool time_check_clock(game_t* game);
// True when a line is queued or waiting on standard input.
bool time_check_input(game_t* game);

void set_fixed_move_time(game_t* game, int32_t ms);
void set_clock_time_check(game_t* game);
void set_time_check_until_input(game_t* game);
void clear_time_check(game_t* game);
