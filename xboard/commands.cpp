/*
 * Turns protocol lines into changes of one front-end state and its game record, then lets the
 * engine act on the result. The loop takes a line kept during a search before it reads a new one,
 * looks it up in a table of words and handlers, and otherwise tries it as a move. Handlers set
 * fields but start no search; that happens in xb_after_command, which thinks, ponders or analyses
 * as those fields demand. The same table tells the in-search input code what to do with a line, so
 * xb_run_line can also be entered from inside a search. xb_init_state has to come first.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/attacks.h"
#include "board/display.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "search/input.h"
#include "search/lifecycle.h"
#include "search/output.h"
#include "search/ponder.h"
#include "search/random.h"
#include "search/search_state.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "xboard/xboard.h"

// Kept outside xb_state_t and off at the start. Its switches may run in the middle of a search, so
// the value can change between two tests of it.
uint8_t ponder_enabled = 0;

namespace {

// The in-search handlers receive only a game_t, so they reach the front end through this pointer.
// It does not own the state, which must outlive the command loop.
xb_state_t* current_state = nullptr;
char input_line[LINE_BUFFER_SIZE];

// ---- Reading numbers -----------------------------------------------------

// An integer after optional blanks; false (and p unchanged) when there is none.
bool read_integer(const char*& p, long long* out) {
    char* end = nullptr;
    const long long v = strtoll(p, &end, 10);
    // strtoll leaves end at p when it finds no digits. A number too large for it comes back as the
    // nearest long long limit, so range checks are left to the callers.
    if (end == p) return false;
    *out = v;
    p = end;
    return true;
}

// Works like read_integer, but also turns down infinity and NaN, which strtod accepts as words
// such as "inf".
bool read_decimal(const char*& p, double* out) {
    char* end = nullptr;
    const double v = strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    *out = v;
    p = end;
    return true;
}

// Takes a floating-point value so that callers can multiply without integer overflow, and compares
// before the cast because an out-of-range cast is undefined. For example, 'time 300000000' asks
// for 3000000000 ms and yields 2147483647.
int32_t clamp_ms(long double ms) {
    if (ms > INT32_MAX) return INT32_MAX;
    if (ms < INT32_MIN) return INT32_MIN;
    return (int32_t)ms;
}

// The text after the line's first word.
const char* arguments(const char* line) {
    while (*line && *line != ' ' && *line != '\t') line++;
    // The result begins with the separating blank, or is empty. The number readers skip leading
    // blanks themselves; handlers that inspect the first character have to do it first.
    return line;
}

// ---- Time controls -------------------------------------------------------

// 'level MPS BASE INC': BASE is minutes or minutes:seconds (characters after
// it are ignored), INC seconds, possibly with a fraction ('0.1').
bool set_level(game_t* game, const char* args) {
    // Everything is parsed into locals first, so a malformed line leaves the earlier time control
    // untouched. 'level 40 5:30 0' gives 40 moves and a base of 330000 ms, stored as 329900 once
    // the margin is off.
    long long mps = 0, minutes = 0, seconds = 0;
    double inc_s = 0;
    const char* p = args;
    if (!read_integer(p, &mps) || !read_integer(p, &minutes)) return false;
    if (*p == ':') {
        p++;
        if (!read_integer(p, &seconds)) return false;
    }
    while (*p && *p != ' ' && *p != '\t') p++;
    // The loop above has dropped what is left of the base word, so in 'level 40 5.5 2' the base is
    // 5 minutes and the increment is 2, not .5.
    if (!read_decimal(p, &inc_s)) return false;

    int32_t base = clamp_ms((60.0L * minutes + seconds) * 1000.0L);
    const int32_t inc = clamp_ms(std::llround(inc_s * 1000.0));
    // The margin is held back only when no increment refills the clock, and only from a base
    // larger than the margin, so the result stays positive: 101 ms becomes 1, while 100 stays 100.
    if (inc == 0 && base > TIME_MARGIN_MS) base -= TIME_MARGIN_MS;
    game->moves_per_control = game->moves_to_go = (int32_t)mps;
    game->inc[0] = game->inc[1] = inc;
    game->clock_ms[0] = game->clock_ms[1] = base;
    set_clock_time_check(game);
    return true;
}

// 'time N': the engine's clock in centiseconds, in both slots.
bool set_clock(game_t* game, const char* args) {
    long long cs = 0;
    const char* p = args;
    if (!read_integer(p, &cs)) return false;
    // Centiseconds times ten are milliseconds: 'time 6000' gives 60000, less the margin 59900.
    // Filling both slots means the engine's colour need not be known here; the opponent's "otim"
    // is ignored.
    int32_t ms = clamp_ms(10.0L * cs);
    if (ms > TIME_MARGIN_MS) ms -= TIME_MARGIN_MS;
    game->clock_ms[0] = game->clock_ms[1] = ms;
    set_clock_time_check(game);
    return true;
}

// 'st N': N seconds a move; 5 without a number.
bool set_move_time(game_t* game, const char* args) {
    long long seconds = DEFAULT_ST_SECONDS;
    const char* p = args;
    while (*p == ' ' || *p == '\t') p++;
    // Blank text keeps the default, so 'st' alone gives 5000 ms, whereas text that does not start
    // with a number changes nothing.
    if (*p && !read_integer(p, &seconds)) return false;
    set_fixed_move_time(game, clamp_ms(1000.0L * seconds));
    return true;
}

// ---- The commands --------------------------------------------------------

using command_fn_t = void (*)(xb_state_t* st, const char* line);

// One row of the command table: word and match decide whether a line is this command, run receives
// the whole line including the word, and in_search is consulted only for lines that arrive during
// a search.
struct xb_command_t {
    const char* word;
    match_kind_t match;
    command_fn_t run;
    xb_search_kind_t in_search;
};

// The caller owns the record and releases it with destroy_game. The size chosen by "memory" is
// applied only here, so a game already under way keeps its table.
game_t* new_game_record(const xb_state_t* st) {
    game_t* game = create_game();
    set_tt_size(game, st->hash_entries);
    init_game(game);
    return game;
}

// Stops quietly at the first board of the record: asking for two plies when one was played takes
// back one.
void take_back(game_t* game, int plies) {
    for (int i = 0; i < plies && game->ply_count > 0; i++) unmake_move(game);
    // The expected reply belonged to the position that was left.
    game->ponder_move = 0;
}

void switch_post(xb_state_t* st, output_fn_t fn) {
    set_default_post_fn(fn);
    if (st->game) st->game->post_fn = fn;
}

// Shared by words that need no action. Without a table row they would fall through to
// run_move_line and be answered as unknown commands.
void cmd_quiet(xb_state_t*, const char*) {}

void cmd_xboard(xb_state_t*, const char*) { out_printf("\n"); }

void cmd_protover(xb_state_t*, const char*) {
    out_printf(
        "feature setboard=1 time=1 sigint=0 colors=0 ping=1 memory=1 analyze=1 myname=\"Vesk %s\" "
        "myversion=\"[%s]\"\n",
        xb_version_text(), xb_build_text());
    // This ends the feature list, so any further feature has to be printed before it.
    out_printf("feature done=1\n");
}

void cmd_new(xb_state_t* st, const char*) {
    st->position_refused = false;
    if (st->in_analysis) {
        // The record is in use by the analysis: reset it in place, which
        // also ends the analysis.
        init_game(st->game);
        return;
    }
    destroy_game(st->game);
    st->game = new_game_record(st);
    st->engine_side = COLOUR_BLACK;
    st->depth_limit = XB_DEFAULT_DEPTH;
    st->may_move = true;
}

void cmd_memory(xb_state_t* st, const char* line) {
    const char* p = arguments(line);
    while (*p == ' ' || *p == '\t') p++;
    long long mb = 0;
    // A minus sign is refused before the conversion to unsigned, which would turn -1 into an
    // enormous size. Without a number the earlier size stays.
    if (*p == '-' || !read_integer(p, &mb)) return;
    st->hash_entries = hash_entries_from_mb((unsigned long)mb);
}

// Only sets flags; xb_after_command starts the analysis. Clearing may_move keeps the engine from
// playing a move first, and thinking output is turned on even after "nopost".
void cmd_analyze(xb_state_t* st, const char*) {
    if (!st->game) return;
    switch_post(st, out_printf);
    st->may_move = false;
    st->game->analysing = 1;
}

void cmd_force(xb_state_t* st, const char*) { st->may_move = false; }

void cmd_undo(xb_state_t* st, const char*) {
    if (st->game) take_back(st->game, 1);
}

// Two plies are a move and its reply, so the same side is to move again.
void cmd_remove(xb_state_t* st, const char*) {
    if (st->game) take_back(st->game, 2);
}

void cmd_setboard(xb_state_t* st, const char* line) {
    const char* fen = strchr(line, ' ');
    fen = fen ? fen : "";
    while (*fen == ' ') fen++;
    // Lets a position be set up before any "new" has created a record.
    if (!st->game) st->game = new_game_record(st);
    // No text at all sets nothing up.
    if (!*fen) return;
    if (setup_from_fen(st->game, fen) != FEN_OK) {
        out_printf("tellusererror Illegal position\n");
        st->position_refused = true;
        return;
    }
    st->position_refused = false;
    // The expected reply belonged to the old position; left in place, it could start pondering on
    // a move that does not fit the new one.
    st->game->ponder_move = 0;
}

void cmd_sd(xb_state_t* st, const char* line) {
    long long depth = 0;
    const char* p = arguments(line);
    // Limited to 0..INT32_MAX before the cast, so 'sd -3' gives 0. Without a number the earlier
    // limit stays.
    if (read_integer(p, &depth)) st->depth_limit = (int)(depth > INT32_MAX ? INT32_MAX : depth < 0 ? 0 : depth);
}

void cmd_go(xb_state_t* st, const char* line) {
    game_t* game = st->game;
    if (!game) return;
    // Analysis ends with "exit" first; playing from inside it is no command.
    if (st->in_analysis) {
        out_printf("Error (command not legal now): %s\n", line);
        return;
    }
    st->may_move = true;
    // Taking the side to move makes xb_after_command think as soon as this handler returns.
    st->engine_side = game->side;
    const int32_t mpc = game->moves_per_control;
    // Zero means the control has no move count; skipping it also keeps the remainder below from
    // dividing by zero.
    if (mpc != 0) {
        // The moves the engine's colour has made, counted as if the game
        // began with White to move.
        uint64_t made = game->ply_count / 2;
        if (st->engine_side == COLOUR_WHITE) made += game->ply_count % 2;
        // With 40 moves per control and Black to move after 85 plies, Black has made 42, 42 % 40
        // is 2, and 38 remain. After exactly 40 moves the full 40 are due again. The divisor is
        // made positive in 64 bits because INT32_MIN cannot be negated in 32.
        game->moves_to_go = mpc - (int32_t)(made % (uint64_t)(mpc < 0 ? -(int64_t)mpc : mpc));
    }
}

void cmd_nopost(xb_state_t* st, const char*) { switch_post(st, nullptr); }
void cmd_post(xb_state_t* st, const char*) { switch_post(st, out_printf); }

void cmd_st(xb_state_t* st, const char* line) {
    if (st->game) set_move_time(st->game, arguments(line));
}

void cmd_random(xb_state_t*, const char*) { seed_random((uint32_t)time(nullptr)); }
void cmd_ponder_off(xb_state_t*, const char*) { ponder_enabled = 0; }
void cmd_ponder_on(xb_state_t*, const char*) { ponder_enabled = 1; }

void cmd_hint(xb_state_t* st, const char*) {
    if (st->game && st->game->ponder_move) {
        char text[MOVE_TEXT_SIZE + 1];
        out_printf("Hint: %s\n", format_move_long(st->game->ponder_move, text));
    }
}

// "ping " is five characters long, so 'ping 7' answers 'pong 7'; the length test keeps a bare
// "ping" from reading past its end.
void cmd_ping(xb_state_t*, const char* line) { out_printf("pong %s\n", strlen(line) > 5 ? line + 5 : ""); }

// The game is over: the engine neither moves nor ponders in it any more.
void cmd_result(xb_state_t* st, const char*) {
    st->may_move = false;
    if (st->game) st->game->ponder_move = 0;
}

void cmd_time(xb_state_t* st, const char* line) {
    if (st->game) set_clock(st->game, arguments(line));
}

// The result is dropped: a malformed line keeps the old control and gets no answer.
void cmd_level(xb_state_t* st, const char* line) {
    if (st->game) set_level(st->game, arguments(line));
}

void cmd_quit(xb_state_t* st, const char*) { xb_quit(st); }

void cmd_board(xb_state_t* st, const char*) {
    if (st->game) print_board_bitboards(st->game->cur);
}

// Outside analysis there is nothing to leave.
void cmd_exit(xb_state_t* st, const char*) {
    // During analysis, run_analysis_lines tests this flag after each line it runs and stops taking
    // lines once it is clear.
    if (st->game) st->game->analysing = 0;
}

void cmd_variant(xb_state_t*, const char* line) {
    const char* name = arguments(line);
    while (*name == ' ') name++;
    if (strcmp(name, "normal") != 0) out_printf("Error (unsupported variant): %s\n", line);
}

// Tested in this order; each word is a line's first word ('?' its first character).
constexpr xb_command_t XB_COMMANDS[] = {
    {"xboard", MATCH_FIRST_WORD, cmd_xboard, XB_RUN_AFTER},
    {"protover", MATCH_FIRST_WORD, cmd_protover, XB_RUN_AFTER},
    {"new", MATCH_FIRST_WORD, cmd_new, XB_CANCEL},
    {"accepted", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"rejected", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"memory", MATCH_FIRST_WORD, cmd_memory, XB_RUN_AFTER},
    {"analyze", MATCH_FIRST_WORD, cmd_analyze, XB_RUN_AFTER},
    {"analyse", MATCH_FIRST_WORD, cmd_analyze, XB_RUN_AFTER},
    {"force", MATCH_FIRST_WORD, cmd_force, XB_CANCEL},
    {"undo", MATCH_FIRST_WORD, cmd_undo, XB_CANCEL},
    {"remove", MATCH_FIRST_WORD, cmd_remove, XB_CANCEL},
    {"setboard", MATCH_FIRST_WORD, cmd_setboard, XB_CANCEL},
    {"sd", MATCH_FIRST_WORD, cmd_sd, XB_RUN_AFTER},
    {"go", MATCH_FIRST_WORD, cmd_go, XB_RUN_AFTER},
    {"nopost", MATCH_FIRST_WORD, cmd_nopost, XB_RUN_NOW},
    {"post", MATCH_FIRST_WORD, cmd_post, XB_RUN_NOW},
    {"st", MATCH_FIRST_WORD, cmd_st, XB_RUN_AFTER},
    {"computer", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"random", MATCH_FIRST_WORD, cmd_random, XB_RUN_NOW},
    {"easy", MATCH_FIRST_WORD, cmd_ponder_off, XB_RUN_NOW},
    {"ponder off", MATCH_FIRST_WORD, cmd_ponder_off, XB_RUN_NOW},
    {"hard", MATCH_FIRST_WORD, cmd_ponder_on, XB_RUN_NOW},
    {"ponder on", MATCH_FIRST_WORD, cmd_ponder_on, XB_RUN_NOW},
    {"?", MATCH_FIRST_CHAR, cmd_quiet, XB_MOVE_NOW},
    {"hint", MATCH_FIRST_WORD, cmd_hint, XB_RUN_NOW_ANALYSING},
    {"otim", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"ping", MATCH_FIRST_WORD, cmd_ping, XB_RUN_NOW_ANALYSING},
    {"result", MATCH_FIRST_WORD, cmd_result, XB_CANCEL},
    {"time", MATCH_FIRST_WORD, cmd_time, XB_RUN_AFTER},
    {"level", MATCH_FIRST_WORD, cmd_level, XB_RUN_AFTER},
    {"quit", MATCH_FIRST_WORD, cmd_quit, XB_QUIT},
    {"board", MATCH_FIRST_WORD, cmd_board, XB_RUN_AFTER},
    {"exit", MATCH_FIRST_WORD, cmd_exit, XB_CANCEL},
    // CECP commands that change nothing here.
    {"name", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"rating", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"ics", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"draw", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"bk", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {".", MATCH_FIRST_WORD, cmd_quiet, XB_RUN_NOW},
    {"variant", MATCH_FIRST_WORD, cmd_variant, XB_RUN_AFTER},
};

// The first matching row wins, so row order matters. Null means the line is no known command and
// may still be a move.
const xb_command_t* find_command(const char* line) {
    for (const auto& c : XB_COMMANDS)
        if (line_matches(line, c.word, c.match)) return &c;
    return nullptr;
}

bool is_blank(const char* text) {
    while (*text == ' ') text++;
    return *text == '\0';
}

void run_move_line(xb_state_t* st, const char* line) {
    game_t* game = st->game;
    if (is_blank(line)) {
        // Makes nothing; the snapshot still shows the position.
        if (game && !st->position_refused) xb_apply_user_move(game, line);
        return;
    }
    // Separates the two complaints: 'e2e5' has the form of a move and can only be illegal, while
    // 'foo' is reported as an unknown command.
    if (!looks_like_move(line)) {
        out_printf("Error (unknown command): %s\n", line);
        return;
    }
    if (!game || st->position_refused || !xb_apply_user_move(game, line)) out_printf("Illegal move: %s\n", line);
}

// ---- After the command ---------------------------------------------------

bool king_attacked(const game_t* game) {
    const board_t* b = game->cur;
    // The side is 0 or 0x80, so the shift gives the index 0 or 1, and the exclusive or below gives
    // the other side. A board without that king yields false before highest_square sees an empty
    // set.
    const uint64_t kings = b->by_colour[game->side >> 7] & b->by_kind[KIND_KING];
    return kings && square_attacked(b, highest_square(kings), game->side ^ COLOUR_BLACK);
}

void print_game_end(game_t* game) {
    // Mate is tested first so that it outranks a fifty-move count completed by the same move. The
    // side to move is the one mated, hence White wins when Black is to move. Stalemate is what
    // remains when no other reason fits.
    if (no_legal_move && king_attacked(game))
        out_printf("%s\n", game->side == COLOUR_BLACK ? "1-0 {White mates}" : "0-1 {Black mates}");
    else if (game->halfmove_clock[game->ply_count] > 99)
        out_printf("1/2-1/2 {Draw by 50 move rule}\n");
    else if (is_threefold_repetition(game))
        out_printf("1/2-1/2 {Draw by repetition rule}\n");
    else
        out_printf("1/2-1/2 {Stalemate}\n");
}

void think_and_move(xb_state_t* st) {
    game_t* game = st->game;
    game->pondering = 0;
    const int r = think(game, st->depth_limit);
    if (r == THINK_MOVED) {
        char text[MOVE_TEXT_SIZE + 1];
        // think has already played the move on the record, so it is the last entry of the move
        // stack.
        out_printf("move %s\n", format_move_coord(game->move_stack[game->ply_count - 1], text));
        // Counts down the engine's moves in this control and refills on reaching zero; a count
        // that is already zero means there is none and is left alone.
        if (game->moves_to_go != 0 && --game->moves_to_go == 0) game->moves_to_go = game->moves_per_control;
    } else if (r == THINK_NO_MOVE) {
        print_game_end(game);
    }
    // Cancelled: a line that arrived meanwhile ends the move; it runs next.
}

void run_analysis(xb_state_t* st) {
    game_t* game = st->game;
    game->input_poll = xb_input_while_analysing;
    game->input_check = xb_input_while_analysing;
    // While this is set, analyse is still using the record: "new" must not destroy it and "go" is
    // refused.
    st->in_analysis = true;
    st->time_check_after_analysis = nullptr;
    analyse(game);
    st->in_analysis = false;
    // run_analysis_lines parks a time control set meanwhile here, since the analysis itself must
    // run until input. It is cleared before and after so that no old one is installed later.
    if (st->time_check_after_analysis) game->time_check = st->time_check_after_analysis;
    st->time_check_after_analysis = nullptr;
}

// Whether the loop should ponder instead of reading: nothing is waiting,
// and the engine may move, the opponent is to move and a reply is expected.
bool ponder_due(const xb_state_t* st) {
    const game_t* game = st->game;
    return ponder_enabled && game && !st->position_refused && st->may_move && game->side != st->engine_side &&
           game->ponder_move && !line_available();
}

}  // namespace

const char* xb_version_text() { return "v444 VK"; }

const char* xb_build_text() {
#if defined(__x86_64__)
    return "v444 VK " __DATE__ " (x86_64)";
#else
    return "v444 VK " __DATE__ " (i386)";
#endif
}

// The game stays null until "new" or "setboard" creates it, so handlers have to test for that.
void xb_init_state(xb_state_t* state) {
    *state = xb_state_t{};
    state->game = nullptr;
    state->hash_entries = DEFAULT_HASH_ENTRIES;
    state->may_move = true;
    state->engine_side = COLOUR_BLACK;
    state->depth_limit = XB_DEFAULT_DEPTH;
    current_state = state;
}

xb_state_t* xb_current_state() { return current_state; }

void xb_quit(xb_state_t* state) {
    // Also reached from inside a search: nothing returns to it.
    destroy_game(state->game);
    state->game = nullptr;
    free(out_buf);
    out_buf = nullptr;
    exit(0);
}

xb_search_kind_t xb_line_search_kind(const char* line) {
    const xb_command_t* c = find_command(line);
    // Moves are not in the table, so they count as lines to keep: they wait for the engine's own
    // move, or stop an analysis search and run before the next.
    return c ? c->in_search : XB_RUN_AFTER;
}

void xb_run_line(xb_state_t* state, char* line) {
    strip_newline(line);
    // An empty line runs nothing, but in the main loop xb_after_command still follows it.
    if (!line[0]) return;
    if (const xb_command_t* c = find_command(line)) {
        c->run(state, line);
        return;
    }
    run_move_line(state, line);
}

void xb_after_command(xb_state_t* state) {
    game_t* game = state->game;
    if (!game || state->position_refused) return;
    if (state->may_move) {
        // Installed anew each time, because run_analysis leaves its own handlers in the record.
        game->input_poll = xb_input_while_thinking;
        game->input_check = nullptr;  // input_poll also runs between iterations
        if (game->side == state->engine_side)
            think_and_move(state);
        else if (ponder_enabled && game->ponder_move)
            ponder(game);
    }
    // The pointer is still good after thinking: a "new" that arrives then is kept for later, not
    // run inside the search.
    if (game->analysing) run_analysis(state);
}

int xb_command_loop(xb_state_t* state) {
    for (;;) {
        input_line[0] = '\0';
        // When pondering is due the read is skipped, since it would block until the opponent's
        // move and leave no time to ponder.
        if (!ponder_due(state)) {
            // Lines kept during a search came before anything still unread, so they are taken
            // first to preserve the order.
            if (!take_deferred_line(input_line, LINE_BUFFER_SIZE) &&
                read_input_line(input_line, LINE_BUFFER_SIZE) < 0) {
                // End of input: nobody is left to talk to.
                destroy_game(state->game);
                state->game = nullptr;
                return 0;
            }
            xb_run_line(state, input_line);
        }
        xb_after_command(state);
    }
}
