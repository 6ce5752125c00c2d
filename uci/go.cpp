// "go": the limits of its line, the search, the lines answered while it
// runs, and its one "bestmove".
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "search/input.h"
#include "search/ponder.h"
#include "search/search_state.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "uci/uci.h"

namespace {

// The running "go".
go_limits_t running;
// "go infinite": no "bestmove" before "stop".
bool held = false;
// "ponderhit" arrived while the engine waited without pondering.
bool ponderhit_seen = false;
char search_line[LINE_BUFFER_SIZE];

// The number of the word at p; false, with nothing read, when it is none.
bool read_number(const char* p, int32_t* out) {
    char* end = nullptr;
    const long long v = strtoll(p, &end, 10);
    if (end == p || (*end && !uci_is_blank(*end))) return false;
    *out = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int32_t)v;
    return true;
}

bool holding(const game_t* game) { return game->pondering || held; }

// The running "go" may end: pondering and "infinite" are over.
void release(game_t* game) {
    game->pondering = 0;
    held = false;
}

void turn_ponder_into_search(game_t* game) {
    game->pondering = 0;
    ponderhit_seen = true;
    apply_time_mode(game, &running);
    // Time spent pondering is not ours: the budget counts from here.
    game->extra_ms = 0;
    start_clock(game);
}

// One line that arrived during a "go"; true stops the search.
bool handle_search_line(game_t* game, char* line) {
    const char* text = uci_command_text(line);
    if (line_matches(text, "stop", MATCH_FIRST_WORD)) {
        release(game);
        return true;
    }
    if (line_matches(text, "ponderhit", MATCH_FIRST_WORD)) {
        if (game->pondering) turn_ponder_into_search(game);
        return false;
    }
    if (line_matches(text, "isready", MATCH_FIRST_WORD)) {
        puts("readyok");
        return false;
    }
    if (line_matches(text, "quit", MATCH_FIRST_WORD)) exit(0);
    if (!uci_is_command(text)) return false;
    defer_line(text);
    // A ponder or infinite search would wait for a "stop" that a GUI which
    // already moves on may never send.
    if (holding(game)) {
        release(game);
        return true;
    }
    return false;
}

// Answers lines until the flag is clear: "stop", "ponderhit" (for the
// pondering flag), a line for later, or the end of input.
void wait_while(game_t* game, bool pondering_phase) {
    while (pondering_phase ? game->pondering != 0 : held) {
        if (deferred_line_count() || input_closed()) {
            release(game);
            return;
        }
        wait_for_input();
        uci_input_poll(game);
    }
}

void print_bestmove(const game_t* game, int result) {
    if (result != THINK_MOVED) {
        puts("bestmove 0000");
        return;
    }
    char move[MOVE_TEXT_SIZE + 1];
    format_move_coord(game->move_stack[game->ply_count - 1], move);
    if (game->ponder_move) {
        char reply[MOVE_TEXT_SIZE + 1];
        printf("bestmove %s ponder %s\n", move, format_move_coord(game->ponder_move, reply));
    } else {
        printf("bestmove %s\n", move);
    }
}

}  // namespace

go_limits_t parse_go(game_t* game, const char* args) {
    go_limits_t limits = {MAX_SEARCH_DEPTH, DEFAULT_FIXED_MOVE_MS, false, false, false, false, false};
    game->moves_to_go = 0;
    game->inc[0] = game->inc[1] = 0;
    for (const char* p = uci_skip_blanks(args); *p; p = uci_next_word(p)) {
        if (uci_word_is(p, "ponder")) {
            limits.ponder = true;
        } else if (uci_word_is(p, "infinite")) {
            limits.infinite = true;
        } else {
            // The words that take a number; the clocks keep their last values
            // when it cannot be read.
            struct numeric_t {
                const char* word;
                int32_t* target;
            };
            int32_t movetime = DEFAULT_FIXED_MOVE_MS, depth = 0, mate = 0, ignored = 0;
            const numeric_t words[] = {
                {"movetime", &movetime}, {"movestogo", &game->moves_to_go}, {"wtime", &game->clock_ms[0]},
                {"btime", &game->clock_ms[1]}, {"winc", &game->inc[0]}, {"binc", &game->inc[1]},
                {"depth", &depth}, {"mate", &mate}, {"nodes", &ignored},
            };
            for (const auto& w : words) {
                if (!uci_word_is(p, w.word)) continue;
                const char* number = uci_next_word(p);
                const bool read = read_number(number, w.target);
                if (read) p = number;
                if (w.target == &movetime) {
                    limits.movetime = movetime;
                    limits.movetime_given = true;
                } else if (w.target == &game->clock_ms[0] || w.target == &game->clock_ms[1]) {
                    limits.clock = true;
                } else if (w.target == &depth && read) {
                    limits.depth = depth;
                    limits.depth_given = true;
                } else if (w.target == &mate && read) {
                    // A mate in N moves is 2N - 1 plies of moves, and one more
                    // ply to see that the mated side has no move.
                    limits.depth = mate > 0 ? 2 * (mate < MAX_SEARCH_DEPTH ? mate : MAX_SEARCH_DEPTH) : 1;
                    limits.depth_given = true;
                }
                break;
            }
        }
    }
    return limits;
}

void apply_time_mode(game_t* game, const go_limits_t* limits) {
    if (limits->infinite) {
        clear_time_check(game);
        game->fixed_move_ms = 0;
    } else if (limits->clock) {
        // The clocks win over "movetime"; a depth limit applies as well.
        set_clock_time_check(game);
    } else if (limits->movetime_given) {
        set_fixed_move_time(game, limits->movetime);
    } else if (limits->depth_given) {
        clear_time_check(game);
        game->fixed_move_ms = 0;
    } else {
        set_fixed_move_time(game, DEFAULT_FIXED_MOVE_MS);
    }
}

bool uci_input_poll(game_t* game) {
    if (holding(game) && deferred_line_count()) {
        release(game);
        return true;
    }
    while (input_waiting()) {
        if (read_input_line(search_line, sizeof search_line) < 0) {
            // End of input: play now; the command loop then ends.
            release(game);
            return true;
        }
        if (handle_search_line(game, search_line)) return true;
    }
    return false;
}

void uci_go(uci_state_t* state, const char* args) {
    if (!state->game) uci_new_game(state);
    game_t* game = state->game;
    running = parse_go(game, args);
    held = running.infinite;
    ponderhit_seen = false;
    game->input_poll = uci_input_poll;
    int r;
    if (running.ponder) {
        // No clock runs while pondering; "ponderhit" installs the time mode.
        clear_time_check(game);
        game->fixed_move_ms = 0;
        if (state->ponder_enabled && !deferred_line_count()) {
            r = ponder_search(game, running.depth);
        } else {
            // Pondering is off: wait idle for "ponderhit", or answer a
            // "stop" at once with the first move of the root ordering.
            game->pondering = 1;
            wait_while(game, true);
            r = think(game, ponderhit_seen ? running.depth : 1);
        }
    } else {
        apply_time_mode(game, &running);
        r = think(game, running.depth);
    }
    wait_while(game, false);
    game->input_poll = nullptr;
    print_bestmove(game, r);
}
