/*
 * Picks a move by searching the root to growing depths. think_inner first rules out draws, then
 * keys and sorts the root moves, and searches them with alpha_beta until a mate, a callback, the
 * clock or the depth cap ends the loop. Root moves stay where they were generated: order holds
 * indices into the list, and keys, estimates and node_counts run parallel to it, with keys
 * carrying each move's latest score into the next depth. Callbacks act through search_aborted,
 * which unwinds the search, and search_cancelled, which discards its result.
 */
#include "search/think.h"

#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "eval/eval_common.h"
#include "search/alphabeta.h"
#include "search/quiesce.h"
#include "search/random.h"
#include "search/search_state.h"
#include "search/thinking_output.h"
#include "search/timecontrol.h"
#include "search/tt.h"

uint8_t no_legal_move = 0;
int32_t pv_print_budget = PV_PRINT_BUDGET;

namespace {

// Largest widening step: larger ones could only overflow, never widen more.
constexpr int MAX_WIDENING_STEP = 1000000;

// Moves a mate score one point towards 0 for the root move itself, so 99990 becomes 99989. If that
// move later scores 300, the 99989 is returned again.
int root_score(int s, int previous) {
    if (s >= MATE_BOUND) s -= 1;
    if (s <= -MATE_BOUND) s += 1;
    // A move that was seen to mate keeps that score until a deeper search
    // finds a mate of its own.
    if (s <= 98999 && previous > MATE_BOUND) s = previous;
    return s;
}

// pv_len[1] is the ply where the line ends, not a count from ply 1: a value of 3 gives the root
// move plus the replies at plies 1 and 2. With no line from below, the old root line stays.
void copy_root_line(game_t* game, move_t move) {
    const int end = game->pv_len[1];
    if (end <= 0) return;
    game->pv_table[0][0] = move;
    for (int c = 1; c < end; c++) game->pv_table[c][0] = game->pv_table[c][1];
    game->pv_len[0] = end;
    game->pv_qs_plies[0] = game->pv_qs_plies[1];
    game->pv_tt_hit[0] = game->pv_tt_hit[1];
}

// Stores the root line move by move where the table has nothing, so the
// next search finds it.
void restore_root_line(game_t* game, int score) {
    // Remaining depth falls and the sign flips at each ply: a line of 5 moves is stored with depth
    // 5 and score, then depth 4 and -score. Existing entries are not overwritten, and made counts
    // the successful moves so that exactly those are taken back.
    const int len = game->pv_len[0];
    if (score == 0 || len <= 0) return;
    int made = 0;
    for (int c = 0; c < len; c++) {
        const move_t m = game->pv_table[c][0];
        if (!m) break;
        if (!tt_probe(game->tt, game->cur->key) && !move_is_capture(m))
            tt_store(game->tt, game->cur->key, len - c, c % 2 == 0 ? score : -score, TT_EXACT, m);
        if (make_move(game, m) == MOVE_REFUSED) break;
        made++;
    }
    while (made--) unmake_move(game);
}

void set_ponder_move_from_line(game_t* game, move_t played) {
    // If the root line starts with another move, its second move is no reply to the one played.
    if (game->pv_table[0][0] == played && game->pv_len[0] >= 2) game->ponder_move = game->pv_table[1][0];
}

int think_inner(game_t* game, int max_depth) {
    // Cleared before the early returns, so none of them leaves an old reply behind.
    game->ponder_move = 0;
    game->extra_ms = 0;
    game->root_ply = (int32_t)game->ply_count;
    game->root_board = game->cur;
    no_legal_move = 0;
    game->root_side = game->side >> 7;
    search_cancelled = 0;
    // A search begun in analysis never plays, whatever a callback changes.
    const bool analysing = game->analysing != 0;

    if (!game->play_on_drawn_root) {
        if (is_threefold_repetition(game)) {
            print_repetition_claim(game);
            return THINK_NO_MOVE;
        }
        // The clock counts half-moves, so 100 of them are fifty moves by each side.
        if (game->halfmove_clock[game->ply_count] > 99) {
            print_fifty_move_claim(game);
            return THINK_NO_MOVE;
        }
    }
    if (!game_has_room(game)) return THINK_NO_MOVE;

    // Being static, it still holds the previous search's values; a field must be set before it is
    // read.
    static root_state_t st;  // 12 KB: kept off the stack; think is not re-entrant
    st.start_us = read_clock_us();
    start_clock(game);
    tt_new_search(game->tt);

    memset(game->pv_table, 0, sizeof(game->pv_table));
    game->pv_len[0] = 0;
    for (auto& row : game->history_table)
        for (auto& h : row) h = 100;

    board_t* const root = game->cur;
    const uint64_t root_key = root->key;
    const uint64_t root_ply = game->ply_count;
    generate_moves(&st.moves, root, game->side);
    reset_search_counters();
    game->ply_scores[root_ply + 1] = (int16_t)-game->ply_scores[root_ply];

    for (int c = 0; c < 2; c++) {
        const uint64_t own_unmoved = root->unmoved & root->by_colour[c];
        // castled is also set once castling is out of reach, because the king has moved or no
        // unmoved rook is left.
        if (!(own_unmoved & root->by_kind[KIND_KING]) || !(own_unmoved & root->by_kind[KIND_ROOK]))
            root->castled[c] = 1;
    }

    move_t hash_move = 0;
    bool have_entry = false;
    int entry_score = 0;
    if (const tt_entry_t* e = tt_probe(game->tt, root_key)) {
        have_entry = true;
        // Copied out because the table may be emptied before these values are used.
        hash_move = e->move;
        entry_score = e->score;
        print_found_tt_entry(game, entry_score);
    }
    st.order_start_us = read_clock_us();

    const int count = st.moves.count;
    st.legal = count;
    // One static score of the root is the base of the keys below, except for the hash move, which
    // uses its stored score.
    const int e = evaluate(game, game->side, -MATE_SCORE, MATE_SCORE);
    for (int j = 0; j < count; j++) {
        const move_t m = st.moves.moves[j];
        st.order[j] = j;
        st.estimates[j] = e;
        make_move(game, m);
        const bool illegal = mover_in_check(game);
        unmake_move(game);
        if (illegal) {
            st.legal--;
            // Both sort arrays get this value, which must stay below that of every legal move: the
            // search loop visits just the first st.legal indices.
            st.keys[j] = ILLEGAL_ROOT_KEY;
            st.node_counts[j] = ILLEGAL_ROOT_KEY;
            continue;
        }
        st.node_counts[j] = 0;
        if (have_entry && m == hash_move) {
            st.estimates[j] = entry_score;
            st.keys[j] = entry_score + ROOT_HASH_BONUS;
        } else if (const int promo = move_promotion(m)) {
            const int v = piece_value[piece_value_index[promo & 0x3F]];
            st.estimates[j] = e + v;
            st.keys[j] = e + ROOT_PROMOTION_BONUS + v;
        } else if (move_is_capture(m)) {
            const int g = static_exchange_eval(root, m);
            st.estimates[j] = e + g;
            st.keys[j] = e + ROOT_CAPTURE_BONUS + g;
        } else if (move_castle_mask(m)) {
            st.keys[j] = e + ROOT_CASTLE_BONUS;
        } else {
            // Up to ROOT_RANDOM_PLIES the quiet moves get a random addition, which shuffles moves
            // that would otherwise tie.
            st.keys[j] = e + (root_ply <= ROOT_RANDOM_PLIES ? (int)(random_u32() & ROOT_RANDOM_MASK) : 0);
        }
    }

    if (st.legal == 0) {
        // Tells this case apart from the draws and full stacks that return the same result.
        no_legal_move = 1;
        return THINK_NO_MOVE;
    }
    if (have_entry && hash_move && entry_score > MATE_BOUND && entry_score != 99001 && count_repetitions(game) > 0) {
        memset(game->tt->entries, 0, (size_t)game->tt->size * sizeof(tt_entry_t));
        puts("*** Mate repetition bug! ***");
    }
    prepare_ordering_tables(game);

    sort_move_indices(st.order, count, st.keys);
    st.best = st.order[0];
    // The bonus was for sorting only; the first window is centred on this key and needs the plain
    // score.
    if (have_entry && st.moves.moves[st.best] == hash_move) st.keys[st.best] -= ROOT_HASH_BONUS;
    print_ordering_line(game, &st);

    // A forced move needs no search, so no expected reply is noted either.
    if (st.legal == 1) {
        if (!analysing) make_move(game, st.moves.moves[st.best]);
        return THINK_MOVED;
    }

    uint64_t iteration_start = read_clock_us();
    st.prev_duration_us = iteration_start - st.order_start_us;
    st.last_end_us = iteration_start;
    st.best_full_plies = st.best_qs_plies = 0;
    st.last_lead_tt_hit = false;
    print_first_info_line(game, &st);

    const int cap = max_depth < MAX_SEARCH_DEPTH ? max_depth : MAX_SEARCH_DEPTH;
    const bool root_in_check = root->in_check != 0;
    int mate_plies = 0;
    // Depth i is searched below a root move already made, so i + 1 plies are reported: a cap of 10
    // runs i from 1 to 9 and reports 2 to 10.
    for (int i = 1; i < cap;) {
        int prev = st.keys[st.best];
        bool aborted = false;
        for (int k = 0; k < st.legal; k++) {
            const int idx = st.order[k];
            const move_t m = st.moves.moves[idx];
            const uint64_t nodes_before = nodes_visited;
            print_current_move(game, m);

            // The first move gets a window around the previous score; later ones only have to show
            // whether they beat the best so far.
            int alpha = k == 0 ? prev - ASPIRATION_WINDOW : prev;
            int beta = k == 0 ? prev + ASPIRATION_WINDOW : prev + 1;
            int r = 0;
            // Late quiet moves are searched shallower: the fourth onwards from i = 2, the twelfth
            // onwards by another ply from i = 7. With k = 11 and i = 7 the depth is 56 - 16 = 40.
            if (!move_promotion(m) && !move_is_capture(m) && !root_in_check) {
                if (k >= 3 && i >= 2) r += 8;
                if (k >= 11 && i >= 7) r += 8;
            }
            make_move(game, m);
            int s = root_score(-alpha_beta(game, 8 * i - r, 8 * i - r, -beta, -alpha), st.keys[idx]);
            int low_step = 1, high_step = 1;
            // Repeats at full depth until the score lies inside the window. Steps grow 1, 100,
            // 10000, 1000000 and then stay. A later move at or below alpha has simply failed and
            // leaves through the last branch.
            while (!search_aborted) {
                if (s <= alpha && k == 0) {
                    alpha = s - low_step;
                    if (low_step < MAX_WIDENING_STEP) low_step *= 100;
                    // Grants more time when the leading move drops. The value is assigned, not
                    // added, so repeated drops do not pile up.
                    game->extra_ms = get_elapsed_ms(game) / 2 + game->inc[game->root_side];
                } else if (s >= beta) {
                    beta = s + high_step;
                    if (high_step < MAX_WIDENING_STEP) high_step *= 100;
                } else {
                    break;
                }
                s = root_score(-alpha_beta(game, 8 * i, 8 * i, -beta, -alpha), st.keys[idx]);
            }
            // Comes before the abort test so that the root position is restored on either path.
            unmake_move(game);
            if (search_aborted) {
                aborted = true;
                break;
            }
            if (k == 0) copy_root_line(game, m);
            st.keys[idx] = s;
            st.node_counts[idx] = (int64_t)(nodes_visited - nodes_before);
            if (i >= 2) {
                if (s > prev + ASPIRATION_WINDOW)
                    print_root_move_line(game, &st, ROOT_LINE_HIGH, i + 1, prev, s, m);
                else if (k == 0 && s < prev - ASPIRATION_WINDOW)
                    print_root_move_line(game, &st, ROOT_LINE_LOW, i + 1, prev, s, m);
                else if (k > 0 && s > prev)
                    print_root_move_line(game, &st, ROOT_LINE_LEAD, i + 1, prev, s, m);
            }
            st.last_lead_tt_hit = false;
            // The first move is accepted even when its score fell. If prev was 40 and it returns
            // 10, a second move needs only 11 to take the lead.
            if (k == 0 || s > prev) {
                if (k > 0) copy_root_line(game, m);
                tt_store(game->tt, root_key, i, s, TT_EXACT, m);
                prev = s;
                st.best = idx;
                st.best_full_plies = game->pv_len[0] - game->pv_qs_plies[0];
                st.best_qs_plies = game->pv_qs_plies[0];
                st.last_lead_tt_hit = game->pv_tt_hit[0] != 0;
            }
        }
        // Comes before the abort test because request_search_cancel sets both flags.
        if (search_cancelled) return THINK_CANCELLED;
        if (aborted) break;

        // The total of the whole search exceeds any single move's count, so the best move sorts
        // first and the rest follow by the effort they took.
        st.node_counts[st.best] = (int64_t)nodes_visited + 1;
        sort_move_indices64(st.order, count, st.node_counts);
        const uint64_t iteration_end = read_clock_us();
        const uint64_t duration = iteration_end - iteration_start;
        const double ebr = (double)duration / (double)st.prev_duration_us;
        st.prev_duration_us = duration;
        st.last_end_us = iteration_end;

        restore_root_line(game, st.keys[st.best]);
        print_iteration_lines(game, &st, i + 1, ebr);

        bool stop = false;
        if (prev >= MATE_BOUND || prev <= -MATE_BOUND) {
            // A score of 99995 gives p = 5. The shortest distance seen is kept, and deepening
            // stops once i reaches it or the root line has exactly that length.
            const int p = MATE_SCORE - (prev < 0 ? -prev : prev);
            if (mate_plies == 0 || p < mate_plies) mate_plies = p;
            print_mate_line(game, p);
            stop = mate_plies <= i || game->pv_len[0] == mate_plies;
        }
        // Between depths the root is back on the board, so callbacks see the real position. Once
        // one asks to stop, the later tests are skipped.
        if (!stop && game->input_poll && game->input_poll(game)) stop = true;
        if (!stop && game->input_check && game->input_check(game)) stop = true;
        if (search_cancelled) return THINK_CANCELLED;
        // A new depth starts only while at most half the budget is used: with 10000 ms, 5001 ms
        // ends the search.
        if (!stop && get_elapsed_ms(game) > compute_time_budget(game) / 2) stop = true;
        if (stop) break;
        i++;
        iteration_start = read_clock_us();
    }

    // order is sorted after completed depths only, so a lead found in an aborted one does not
    // change the move played.
    const int played = st.order[0];
    const move_t played_move = st.moves.moves[played];
    print_final_line(game, &st, played);
    print_tt_line(game, played_move);
    print_statistics(game, &st);

    // A callback that changed the game anyway: this move belongs to another position.
    if (game->ply_count != root_ply || game->cur->key != root_key) return THINK_CANCELLED;
    if (!analysing) make_move(game, played_move);
    if (is_threefold_repetition(game)) {
        print_repetition_forecast(game, &st, played);
        return THINK_MOVED;
    }
    // While pondering is set this is left to ponder_search, which fills the reply in afterwards.
    if (!game->pondering) set_ponder_move_from_line(game, played_move);
    game->ply_scores[game->ply_count] = (int16_t)st.keys[played];
    return THINK_MOVED;
}

}  // namespace

// The wrapper clears thinking on every return path of think_inner.
int think(game_t* game, int max_depth) {
    game->thinking = 1;
    const int r = think_inner(game, max_depth);
    game->thinking = 0;
    return r;
}

bool is_threefold_repetition(const game_t* game) {
    // Different keys can share a 16-bit slot, so the cheap counter only rules positions out and
    // count_repetitions confirms.
    return game->repetition_counts[game->cur->key & 0xFFFF] > 2 && count_repetitions(game) > 2;
}

// Follows stored best moves by recursion, making each move to probe the position after it and
// unmaking it on the way back. Each call spends one unit of pv_print_budget, which bounds the
// depth, and the repetition test ends lines that circle.
void print_tt_line(game_t* game, move_t move) {
    if (pv_print_budget == 0) return;
    pv_print_budget--;
    if (count_repetitions(game) >= 2) return;
    if (game->log_fn) {
        char text[MOVE_TEXT_SIZE + 1];
        game->log_fn("%s ", format_move_san(move, nullptr, text));
    }
    if (make_move(game, move) == MOVE_REFUSED) return;
    const tt_entry_t* e = tt_probe(game->tt, game->cur->key);
    if (e && e->move) print_tt_line(game, e->move);
    unmake_move(game);
}
