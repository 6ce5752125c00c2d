#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "search/input.h"
#include "search/output.h"
#include "search/search_state.h"
#include "search/timecontrol.h"
#include "xboard/xboard.h"

char search_input_line[LINE_BUFFER_SIZE];

namespace {

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A letter and one or two digits, as squares of any board size are written.
const char* skip_square_text(const char* p) {
    if (!is_letter(p[0]) || !is_digit(p[1])) return nullptr;
    return is_digit(p[2]) ? p + 3 : p + 2;
}

// ---- Lines that arrive while a search runs -------------------------------

// Reads the lines waiting on standard input while think runs; true stops
// the search. Once a line has been kept for later, every later one is kept
// too, so that lines run in the order they came.
bool poll_search_lines(game_t* game, bool analysing) {
    xb_state_t* st = xb_current_state();
    while (!search_cancelled && input_waiting()) {
        if (read_input_line(search_input_line, LINE_BUFFER_SIZE) < 0) {
            // End of input: nobody waits for the move.
            request_search_cancel();
            return true;
        }
        strip_newline(search_input_line);
        xb_search_kind_t kind = xb_line_search_kind(search_input_line);
        if (kind == XB_RUN_NOW_ANALYSING) kind = analysing ? XB_RUN_NOW : XB_RUN_AFTER;
        switch (kind) {
            case XB_QUIT:
                xb_quit(st);
            case XB_MOVE_NOW:
                if (!analysing) return true;
                break;
            case XB_RUN_NOW:
                if (deferred_line_count() == 0) {
                    xb_run_line(st, search_input_line);
                    break;
                }
                defer_line(search_input_line);
                break;
            case XB_CANCEL:
                defer_line(search_input_line);
                if (!analysing) request_search_cancel();
                return true;
            case XB_RUN_AFTER:
                defer_line(search_input_line);
                // A position or setting for the analysis: search again with it.
                if (analysing) return true;
                break;
            case XB_RUN_NOW_ANALYSING:
                break;
        }
    }
    (void)game;
    return false;
}

// Between analysis searches: the lines kept during the last one, then those
// waiting, until the analysis ends or nothing is left.
void run_analysis_lines(game_t* game, xb_state_t* st) {
    while (game->analysing) {
        if (!take_deferred_line(search_input_line, LINE_BUFFER_SIZE)) {
            if (!input_waiting() || read_input_line(search_input_line, LINE_BUFFER_SIZE) < 0) return;
        }
        xb_run_line(st, search_input_line);
        // The analysis searches run until input; a time control set now is
        // for the games after it.
        if (game->time_check != time_check_input) {
            st->time_check_after_analysis = game->time_check;
            set_time_check_until_input(game);
        }
    }
}

}  // namespace

bool looks_like_move(const char* text) {
    while (*text == ' ') text++;
    const char* p = skip_square_text(text);
    if (p) p = skip_square_text(p);
    if (!p) return false;
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) p++;
    while (*p == ' ' || *p == '\t' || *p == '\r') p++;
    return *p == '\0';
}

int xb_apply_user_move(game_t* game, const char* text) {
    if (!game || !text || !text[0]) return 0;
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    while (*text == ' ') text++;
    if (*text) {
        const int i = find_coord_move(&list, text);
        if (i < 0) {
            print_move_list(&list, stderr);
            return 0;
        }
        const move_t move = list.moves[i];
        if (make_move(game, move) == MOVE_REFUSED) return 0;
        if (mover_in_check(game)) {
            // Leaves the mover's king attacked: refused, the game as it was.
            unmake_move(game);
            return 0;
        }
        // The expected reply was to the position before this move.
        game->ponder_move = 0;
    }
    write_epd_snapshot(game, SNAPSHOT_FILE);
    return 1;
}

bool xb_input_while_thinking(game_t* game) { return poll_search_lines(game, false); }

bool xb_input_while_analysing(game_t* game) {
    if (game->thinking) return poll_search_lines(game, true);
    xb_state_t* st = xb_current_state();
    run_analysis_lines(game, st);
    // A refused set-up leaves nothing to analyse: wait for one that is not.
    while (st->position_refused && game->analysing && !input_closed()) {
        wait_for_input();
        run_analysis_lines(game, st);
    }
    return true;
}
