/*
 * Formats the search's progress and results and hands them to up to three printf-style callbacks
 * of the game; a null one is skipped. Nothing in the search is changed: the functions read the
 * root state, the principal variation table and the global counters as they stand, so the caller
 * must have updated these first. One output line is often built from several calls and ends with
 * its newline, so no other output may come in between. Log and post times count from the root
 * state's start, info times from the game's own.
 */
#include "search/thinking_output.h"

#include "board/notation.h"
#include "search/search_state.h"
#include "search/timecontrol.h"
#include "search/tt.h"

namespace {

using ull = unsigned long long;

double seconds_since(const root_state_t* st) { return (double)(read_clock_us() - st->start_us) * 0.000001; }

// SAN against a move list (or none), in a buffer of the caller.
struct san_t {
    char text[MOVE_TEXT_SIZE + 1];
    // Used as a temporary in a call's arguments: it lives until the whole statement ends, so text
    // stays valid while the callback formats it.
    san_t(move_t m, const move_list_t* list) { format_move_san(m, list, text); }
};

}  // namespace

int hash_fill(const game_t* game) {
    const tt_t* tt = game->tt;
    if (!tt || !tt->size) return 0;
    // stores counts overwrites too, so it can pass size: with 1048576 slots, 524288 stores give
    // 500, while 2000000 give 1907, cut to 1000.
    const uint64_t fill = (tt->stores * 1000u) / tt->size;
    return fill > 1000 ? 1000 : (int)fill;
}

void print_repetition_claim(const game_t* game) {
    if (game->log_fn) game->log_fn("Draw (position repeated 3 times)\n");
}

void print_fifty_move_claim(const game_t* game) {
    if (game->log_fn) game->log_fn("Draw (50 moves without pawn move or capture)\n");
}

void print_found_tt_entry(const game_t* game, int score) {
    if (game->log_fn) game->log_fn("Found TT entry, score %d\n", score);
}

// Reads no searched line: the score is the best move's ordering estimate, and the depth, ratio and
// ply counts are constants.
void print_ordering_line(const game_t* game, const root_state_t* st) {
    if (game->log_fn) {
        game->log_fn("[%2d] %+7.2f % 7.2f %8llu   (EBR = %5.2f)    %2d /%2d %-6s ", 1,
                     st->estimates[st->best] * 0.01, seconds_since(st), (ull)nodes_visited, 0.0, 0, 0,
                     san_t(st->moves.moves[st->best], &st->moves).text);
    }
    if (game->log_fn) game->log_fn("\n");
}

void print_first_info_line(const game_t* game, const root_state_t* st) {
    if (game->info_fn) {
        game->info_fn("info depth 1 score cp %d nodes %llu time %d hashfull %d\n", st->keys[st->best],
                      (ull)nodes_visited, get_elapsed_ms(game), hash_fill(game));
    }
}

void print_current_move(const game_t* game, move_t move) {
    if (game->info_fn)
        game->info_fn("info currmove %s%s\n", square_names[move_from(move)], square_names[move_to(move)]);
}

void print_root_move_line(const game_t* game, const root_state_t* st, root_move_line_t kind, int depth, int prev,
                          int score, move_t move) {
    // Indexed by root_move_line_t, so the order must follow the enum. The entries share one
    // argument list and differ only in the marker.
    static const char* const formats[3] = {
        "<%2d>   !!!   % 7.2f %8llu %+7.2f ->%+7.2f  %2d /%2d %-6s ",
        "<%2d>   ---   % 7.2f %8llu %+7.2f ->%+7.2f  %2d /%2d %-6s ",
        "<%2d>         % 7.2f %8llu %+7.2f ->%+7.2f  %2d /%2d %-6s ",
    };
    if (game->log_fn) {
        // pv_len[0] includes the pv_qs_plies[0] plies, so they are subtracted to print the two
        // parts apart: 12 and 4 give 8 /4.
        game->log_fn(formats[kind], depth, seconds_since(st), (ull)nodes_visited, prev * 0.01, score * 0.01,
                     game->pv_len[0] - game->pv_qs_plies[0], game->pv_qs_plies[0],
                     san_t(move, &st->moves).text);
    }
    // The line that starts at ply 1 begins at index 1; the root move before it is already printed.
    // A length of 1 adds nothing.
    for (int c = 1; c < game->pv_len[1]; c++)
        if (game->log_fn) game->log_fn("%-6s ", san_t(game->pv_table[c][1], nullptr).text);
    if (game->pv_tt_hit[1] && game->log_fn) game->log_fn("<H>");
    if (game->log_fn) game->log_fn("\n");
}

void print_iteration_lines(const game_t* game, const root_state_t* st, int depth, double ebr) {
    const int score = st->keys[st->best];
    const move_t best = st->moves.moves[st->best];
    if (game->log_fn) {
        game->log_fn("[%2d] %+7.2f % 7.2f %8llu   (EBR = %5.2f)    %2d /%2d %-6s ", depth, score * 0.01,
                     seconds_since(st), (ull)nodes_visited, ebr, st->best_full_plies, st->best_qs_plies,
                     san_t(best, &st->moves).text);
    }
    // Ply 0 was printed against the root move list. Later moves belong to other positions, so they
    // are formatted without it.
    for (int c = 1; c < game->pv_len[0]; c++)
        if (game->log_fn) game->log_fn("%-6s ", san_t(game->pv_table[c][0], nullptr).text);
    if (st->last_lead_tt_hit && game->log_fn) game->log_fn("<H>");
    if (game->log_fn) game->log_fn("\n");

    // get_elapsed_ms follows game->start_us: if a callback restarts the clock during a ponder
    // search, this time starts again while the log's runs on.
    if (game->info_fn) {
        game->info_fn("info depth %d score cp %d nodes %llu time %d hashfull %d\n", depth, score,
                      (ull)nodes_visited, get_elapsed_ms(game), hash_fill(game));
    }
    if (game->info_fn) game->info_fn("info pv ");
    for (int c = 0; c < game->pv_len[0]; c++) {
        const move_t m = game->pv_table[c][0];
        const int promo = move_promotion(m);
        if (game->info_fn) {
            // The mask drops the colour bits, so both sides share one letter table; a promotion of
            // 0 adds no letter.
            game->info_fn("%s%s%s ", square_names[move_from(m)], square_names[move_to(m)],
                          promo ? promotion_letters[piece_kind_index[promo & 0x3F]] : "");
        }
    }
    if (game->info_fn) game->info_fn("\n");

    if (game->post_fn) {
        // Dividing by 10000 gives hundredths of a second: 2500000 us becomes 250.
        game->post_fn("%d %d %lld %llu ", depth, score, (long long)((read_clock_us() - st->start_us) / 10000u),
                      (ull)nodes_visited);
    }
    for (int c = 0; c < game->pv_len[0]; c++)
        if (game->post_fn) game->post_fn("%s ", san_t(game->pv_table[c][0], &st->moves).text);
    if (game->post_fn) game->post_fn("\n");
}

void print_mate_line(const game_t* game, int plies) {
    // The mating side makes the first and last ply, so 1 ply is mate in 1 and 3 plies are 3 / 2 +
    // 1 = 2.
    if (game->log_fn) game->log_fn("Mate in %d (%d ply)\n", plies / 2 + 1, plies);
}

void print_final_line(const game_t* game, const root_state_t* st, int played) {
    if (game->log_fn)
        game->log_fn(" --> %s %.2f\n", san_t(st->moves.moves[played], &st->moves).text, st->keys[played] * 0.01);
    if (game->log_fn) game->log_fn("     ");
}

void print_statistics(const game_t* game, const root_state_t* st) {
    if (game->log_fn) game->log_fn("\n");
    if (!game->log_fn) return;
    const double nodes = (double)nodes_visited;
    const double us = (double)(st->last_end_us - st->start_us);
    // Ratios are taken in double to keep fractions; 500000 nodes in 250000 us make 2000000
    // nodes/s.
    game->log_fn(
        "%llu nodes visited (%llu [%.2f%%] in transposition table), %g nodes/s\n%llu branches pruned\n"
        "%llu positions evaluated (average branching ratio %.2f)\n",
        (ull)nodes_visited, (ull)tt_hits, 100.0 * (double)tt_hits / nodes, nodes * 1000000.0 / us,
        (ull)branches_pruned, (ull)positions_evaluated, nodes / (double)positions_evaluated);
}

void print_repetition_forecast(const game_t* game, const root_state_t* st, int played) {
    if (game->log_fn) {
        game->log_fn("Draw (position will repeat for the third time after %s)\n",
                     san_t(st->moves.moves[played], &st->moves).text);
    }
}
