/*
 * Runs think in the background and settles what is left on the board and in the game's fields
 * afterwards. All three searches set pondering before think and clear it before returning, since
 * think reads the flag when it decides whether to note the expected reply. ponder and analyse swap
 * the time check and put the saved callbacks back; ponder_search keeps those installed and depends
 * on input_poll to end the wait.
 */
#include "search/ponder.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "search/input.h"
#include "search/search_state.h"
#include "search/think.h"
#include "search/timecontrol.h"

namespace {

// The move as generated in the position, and not leaving the mover's king attacked.
bool is_legal_move(game_t* game, move_t move) {
    if (!move) return false;
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    for (int i = 0; i < list.count; i++) {
        // The whole encoded value must match, so equal squares with other flags do not count.
        if (list.moves[i] != move) continue;
        if (make_move(game, move) == MOVE_REFUSED) return false;
        const bool illegal = mover_in_check(game);
        unmake_move(game);
        return !illegal;
    }
    return false;
}

}  // namespace

bool stop_on_input(game_t*) { return line_available(); }

int ponder(game_t* game) {
    const move_t pm = game->ponder_move;
    if (!is_legal_move(game, pm)) {
        game->ponder_move = 0;
        return 1;
    }
    game->pondering = 1;
    make_move(game, pm);
    const input_check_fn_t saved_input_check = game->input_check;
    const time_check_fn_t saved_time_check = game->time_check;
    const time_check_fn_t saved_input_poll = game->input_poll;
    game->input_check = stop_on_input;
    game->input_poll = nullptr;
    set_time_check_until_input(game);

    // Moves come back in reverse order: think's own move first, then pm below.
    if (think(game, MAX_SEARCH_DEPTH) == THINK_MOVED) unmake_move(game);

    game->input_check = saved_input_check;
    game->time_check = saved_time_check;
    game->input_poll = saved_input_poll;
    unmake_move(game);
    game->pondering = 0;
    // think cleared ponder_move at its start, so pm is put back before the input test decides
    // whether it stays.
    game->ponder_move = pm;
    if (!line_available()) game->ponder_move = 0;
    return 1;
}

int ponder_search(game_t* game, int max_depth) {
    game->pondering = 1;
    const uint64_t root_ply = game->ply_count;
    int r = think(game, max_depth);
    while (r != THINK_CANCELLED && game->pondering && !search_cancelled) {
        // A queued line runs after this search, so the pondering is over.
        if (!game->input_poll || input_closed() || deferred_line_count()) {
            search_cancelled = 1;
            break;
        }
        wait_for_input();
        game->input_poll(game);
    }
    game->pondering = 0;
    if (r == THINK_CANCELLED || search_cancelled) {
        // Take the move back only while it is still on top: with root_ply 20 the count must be 21.
        // Any other count means a callback changed the game.
        if (r == THINK_MOVED && game->ply_count == root_ply + 1) unmake_move(game);
        return THINK_CANCELLED;
    }
    // think notes no reply while pondering is set, so after a late ponderhit the reply is taken
    // from the root line here.
    if (r == THINK_MOVED && !game->ponder_move) {
        const move_t played = game->move_stack[game->ply_count - 1];
        if (game->pv_table[0][0] == played && game->pv_len[0] >= 2) game->ponder_move = game->pv_table[1][0];
    }
    return r;
}

int analyse(game_t* game) {
    game->pondering = 1;
    const input_check_fn_t saved_input_check = game->input_check;
    const time_check_fn_t saved_time_check = game->time_check;
    set_time_check_until_input(game);
    while (game->analysing && !input_closed()) {
        // With analysing set, think returns THINK_MOVED without making a move, so there is nothing
        // to unmake.
        const int r = think(game, MAX_SEARCH_DEPTH);
        // A search that stopped for input has a line to handle; one that
        // ended by itself waits for the next.
        if (r != THINK_CANCELLED && !line_available()) wait_for_input();
        if (game->input_check) game->input_check(game);
    }
    game->input_check = saved_input_check;
    game->time_check = saved_time_check;
    game->pondering = 0;
    game->ponder_move = 0;
    return 1;
}
