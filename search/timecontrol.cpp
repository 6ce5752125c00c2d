/*
 * Measures time since a stored start and answers the search's polls on whether to stop. A setter
 * installs one check in the game, which compares elapsed time with a limit or looks for waiting
 * input. start_clock must run before elapsed times mean anything.
 */
#include "search/timecontrol.h"

#include <time.h>

#include "search/input.h"

uint64_t read_clock_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

void start_clock(game_t* game) { game->start_us = (int64_t)read_clock_us(); }

int32_t get_elapsed_ms(const game_t* game) {
    return (int32_t)((read_clock_us() - (uint64_t)game->start_us) / 1000u);
}

namespace {

int32_t moves_divisor(const game_t* game) {
    const int32_t m = game->moves_to_go;
    if (m < 0) return 10;
    // The extra 1 holds time back near the control: with one move to go, 10000 ms are divided by
    // 2, not spent whole.
    if (m > 0) return m <= 4 ? m + 1 : m;
    return game->root_ply <= 19 ? game->root_ply + 15 : 20;
}

}  // namespace

int32_t compute_time_budget(game_t* game) {
    if (game->pondering) return line_available() ? 0 : INFINITE_BUDGET;
    if (game->fixed_move_ms) return game->fixed_move_ms;
    if (!game->time_check) return INFINITE_BUDGET;

    // 64-bit intermediates: equal to the 32-bit results wherever those
    // do not overflow.
    const int64_t c = game->clock_ms[game->root_side];
    const int64_t i = game->inc[game->root_side];
    int64_t t = c / moves_divisor(game);
    if (c > i / 2) t += i / 2;
    if (c > t + game->extra_ms) t += game->extra_ms;
    // With under five increments left, the increment alone sets the pace: 4000 ms with 1000 ms
    // increments gives 750.
    if (c < 5 * i) t = (3 * i) / 4;

    // Whatever the increment or a fail-low added, the reserve stays on the clock.
    int64_t limit = c - (CLOCK_RESERVE_MS + c / CLOCK_RESERVE_SHARE);
    // A clock of 40 ms gives 40 - 52 = -12; a budget of 0 stops at the next poll.
    if (limit < 0) limit = 0;
    return (int32_t)(t > limit ? limit : t);
}

bool time_check_fixed(game_t* game) { return get_elapsed_ms(game) >= game->fixed_move_ms; }

bool time_check_clock(game_t* game) {
    const int32_t elapsed = get_elapsed_ms(game);
    return elapsed >= compute_time_budget(game);
}

bool time_check_input(game_t*) { return line_available(); }

void set_fixed_move_time(game_t* game, int32_t ms) {
    game->fixed_move_ms = ms;
    game->time_check = time_check_fixed;
}

void set_clock_time_check(game_t* game) {
    // Must be cleared, since compute_time_budget returns a nonzero fixed time before it looks at
    // the clock.
    game->fixed_move_ms = 0;
    game->time_check = time_check_clock;
}

void set_time_check_until_input(game_t* game) { game->time_check = time_check_input; }

void clear_time_check(game_t* game) { game->time_check = nullptr; }
