/*
 * Scores one position for the side to move, calling itself on the children with score and window
 * negated. A node first tries to settle without trying its moves: draw tests, a mate-bounded
 * window, the leaf limit, a table entry, quiescence, then a null move. Otherwise the highest-keyed
 * move gets the full window and the others a one-point window, searched again when they may raise
 * alpha. Horizon minus depth is eight times the ply index, so extensions and reductions must
 * change both equally. Results pass between plies through per-ply slots in game, and each made
 * move must be unmade before returning.
 */
#include "search/alphabeta.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/eval_common.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search_state.h"
#include "search/tt.h"

namespace {

// Both tables are indexed by d / 8. Futility applies only to d of 8 to 32, so slots 1 to 4 are
// read: at d = 32 alpha must exceed eval by more than 900, and the probe is two plies deep.
constexpr int FUTILITY_MARGIN[8] = {0, 0, 300, 500, 900, 1500, 0, 0};
constexpr int FUTILITY_DEPTH[8] = {0, 0, 0, 0, 2, 0, 0, 0};

inline bool reversible(move_t m) { return !(m & MOVE_CAPTURE) && !(move_piece(m) & PIECE_PAWN); }

// No pawn, rook or queen, and at most one minor piece in all.
inline bool insufficient_material(const board_t* b) {
    if (b->by_kind[KIND_PAWN] | b->by_kind[KIND_ROOK] | b->by_kind[KIND_QUEEN]) return false;
    const uint64_t minors = b->by_kind[KIND_KNIGHT] | b->by_kind[KIND_BISHOP];
    // Clearing the lowest set bit leaves zero for no minor or a single one; a second piece leaves
    // its own bit behind.
    return (minors & (minors - 1)) == 0;
}

// Each side has a bishop, rook or queen, and a pawn that can step to an
// empty square no enemy pawn attacks.
bool null_move_material(const board_t* b) {
    const uint64_t pawns = b->by_kind[KIND_PAWN];
    if (!pawns) return false;
    const uint64_t heavy = b->by_kind[KIND_BISHOP] | b->by_kind[KIND_ROOK] | b->by_kind[KIND_QUEEN];
    if (!(heavy & b->by_colour[0]) || !(heavy & b->by_colour[1])) return false;
    const uint64_t empty = ~(b->by_colour[0] | b->by_colour[1]);
    const uint64_t wp = pawns & b->by_colour[0], bp = pawns & b->by_colour[1];
    if (!((wp << 8) & empty & ~black_pawn_attacks(bp))) return false;
    return ((bp >> 8) & empty & ~white_pawn_attacks(wp)) != 0;
}

// Passes the turn but keeps the same stack bookkeeping as a real move, so unmake_move can undo it.
// The zero in move_stack makes pm zero in the child, which stops a second null move in a row. The
// copied in_check is false, because the caller only gets here out of check.
void make_null_move(game_t* game) {
    board_t* const b = game->cur + 1;
    *b = *game->cur;
    game->cur = b;
    game->move_stack[game->ply_count] = 0;
    game->ply_count++;
    game->halfmove_clock[game->ply_count] = (uint16_t)(game->halfmove_clock[game->ply_count - 1] + 1);
    game->side ^= COLOUR_BLACK;
    b->key ^= zobrist_keys[ZOBRIST_SIDE];
    if (b->ep_square) {
        // The key carries an en passant term even when there is no such square (slot 0), so the
        // old term is swapped for that one and not just removed.
        b->key ^= zobrist_keys[ZOBRIST_EP + b->ep_square] ^ zobrist_keys[ZOBRIST_EP];
        b->ep_square = 0;
    }
    game->repetition_counts[b->key & 0xFFFF]++;
}

// A pawn move to its seventh rank with the square in front empty.
inline bool pawn_to_seventh(const board_t* b, move_t m) {
    const int piece = move_piece(m);
    if (!(piece & PIECE_PAWN)) return false;
    const int to = move_to(m);
    const int c = piece >> 7;
    // Ranks count from 0 on White's side: a white pawn arriving on 52 is on rank 6, and its front
    // square is 60.
    if ((to >> 3) != (c ? 1 : 6)) return false;
    const int front = c ? to - 8 : to + 8;
    return !(((b->by_colour[0] | b->by_colour[1]) >> front) & 1);
}

// Moves a mate score one point toward zero for each ply it travels up, so a nearer mate scores
// higher. 99990 becomes 99989; scores within 98999 of zero are left alone.
inline int mate_step(int s) {
    if (s > 98999) return s - 1;
    if (s < -98999) return s + 1;
    return s;
}

// The line of ply P lies in column P, with the first index as the ply of the move. With P = 2 and
// a child length of 5, m goes to [2][2], then [3][3] and [4][3] are copied to [3][2] and [4][2],
// and pv_len[2] becomes 5.
inline void record_line(game_t* game, int P, move_t m) {
    const int end = game->pv_len[P + 1];
    if (P >= end) return;
    game->pv_table[P][P] = m;
    for (int j = P + 1; j < end; j++) game->pv_table[j][P] = game->pv_table[j][P + 1];
    game->pv_len[P] = end;
    game->pv_qs_plies[P] = game->pv_qs_plies[P + 1];
    game->pv_tt_hit[P] = game->pv_tt_hit[P + 1];
}

}  // namespace

int castling_rights(const board_t* board) {
    int rights = 0;
    for (int i = 0; i < 4; i++)
        if ((board->unmoved & castle_masks[i]) == castle_masks[i]) rights |= 1 << i;
    return rights;
}

int count_repetitions(const game_t* game) {
    const uint64_t n = game->ply_count;
    if (n == 0 || !reversible(game->move_stack[n - 1])) return 0;
    const board_t* cur = game->cur;
    const uint64_t key = cur->key;
    int count = 0;
    int rights = -1;  // read only when a key matches
    // Board i is the position before move i. With n = 10 and moves 6 to 9 reversible, boards 9
    // down to 6 are compared; move 5 ends the scan, since no board before it can recur. The index
    // is unsigned, so zero is tested before the decrement.
    for (uint64_t i = n - 1;; i--) {
        const board_t* b = &game->board_stack[i];
        if (b->key == key) {
            if (rights < 0) rights = castling_rights(cur);
            if (castling_rights(b) == rights) count++;
        }
        if (i == 0 || !reversible(game->move_stack[i - 1])) break;
    }
    return count;
}

int alpha_beta(game_t* game, int h, int d, int alpha, int beta) {
    board_t* const b = game->cur;
    tt_prefetch(game->tt, b->key);
    const int p = (h - d) / 8;
    const int P = p + 1;
    // Empties this ply's line before any return, because the parent's record_line reads this
    // length whatever way the node ended.
    game->pv_len[P] = P;
    game->pv_tt_hit[P] = 0;

    const uint64_t ply = game->ply_count;
    if (game->halfmove_clock[ply] > 99) return 0;
    // The counter is shared by all keys with the same low 16 bits and includes the current board.
    // Above 1 it only hints at a repetition, which the exact scan confirms; one earlier occurrence
    // already scores as a draw.
    if (game->repetition_counts[b->key & 0xFFFF] > 1 && count_repetitions(game) > 0) return 0;
    if (insufficient_material(b)) return 0;

    const bool pv_node = beta - alpha > 1;
    if (alpha < p - 99999) alpha = p - 100000;
    if (beta > 100000 - p) beta = 100001 - p;
    if (alpha >= beta) return alpha;
    // The caller's move loop applies mate_step to the score returned here, so mate bounds are
    // first moved one point away from zero to be compared on the same scale.
    if (alpha < -MATE_BOUND) alpha--;
    if (beta < -MATE_BOUND) beta--;
    if (alpha > MATE_BOUND) alpha++;
    if (beta > MATE_BOUND) beta++;

    // The limit is reached at p = 60, which keeps P at 61, inside the MAX_PLY rows of the per-ply
    // tables.
    if (h - d > 479 || !game_has_room(game)) return evaluate(game, game->side, alpha, beta);

    poll_search_checks(game);
    // An abort is obeyed only when h is above 31, so a very shallow search still finishes with a
    // real score. Once obeyed, the 0 returned means nothing and callers must discard it.
    if (h > 31 && search_aborted) return 0;

    move_t hash_move = 0;
    bool avoid_null = false;
    if (tt_entry_t* e = tt_probe(game->tt, b->key)) {
        tt_hits++;
        hash_move = e->move;
        // Entries store whole plies and must be strictly deeper: a stored 5 gives 40, enough for d
        // = 39 but not for d = 40. Late in the fifty-move count scores are not reused, as the key
        // does not hold the clock.
        if (8 * e->depth > d && game->halfmove_clock[ply] <= 79) {
            if (e->flags == TT_EXACT || (e->flags == TT_UPPER && alpha >= e->score) ||
                (e->flags == TT_LOWER && e->score >= beta)) {
                game->pv_tt_hit[P] = 1;
                return e->score;
            }
        } else {
            avoid_null = e->depth > 3 && h - d <= 31 && (e->flags == TT_EXACT || e->flags == TT_LOWER) &&
                         e->score < beta;
            if (e->flags == TT_UPPER) hash_move = 0;
        }
    }

    const bool in_check = b->in_check != 0;
    // A node in check is searched in full even at this depth, and ext0 gives the ply back, so its
    // children keep at least the same d.
    if (d <= 7 && !in_check) return quiescence_search(game, 0, alpha, beta);

    // With no table move, a shallower search of this same node supplies one through best_move[p].
    // At d = 40 it runs at 28; h - d is unchanged, so it uses the same ply slots. The slot is
    // cleared first because an early return leaves it unwritten.
    if (!hash_move && d > 32) {
        game->best_move[p] = 0;
        alpha_beta(game, (h - d) + d / 2 + 8, d / 2 + 8, alpha, beta);
        hash_move = game->best_move[p];
    }

    positions_evaluated++;
    const move_t pm = ply >= 2 ? game->move_stack[ply - 1] : 0;
    const move_t pp = ply >= 3 ? game->move_stack[ply - 2] : 0;
    const bool prev_in_check = ply >= 1 && b[-1].in_check;

    bool mate_threat = false;
    int threat_ext = 0;
    if (!avoid_null && !pv_node && !in_check && !prev_in_check && pm && beta >= -MATE_BOUND &&
        beta <= MATE_BOUND && null_move_material(b)) {
        make_null_move(game);
        const int r = d <= 47 ? 8 : 0;
        // One ply further down with a one-point window just below beta. The child's depth is d -
        // 24 up to d = 47 and d - 32 above, so 40 and 48 both give 16.
        const int s = -alpha_beta(game, h - 24 + r, d - 32 + r, -beta, 1 - beta);
        unmake_move(game);
        // An aborted null search proves nothing and must not reach the table.
        if (h > 31 && search_aborted) return 0;
        if (s >= beta && abs(s) <= MATE_BOUND) {
            tt_store(game->tt, b->key, d / 8, s, TT_LOWER, 0);
            return s;
        }
        // The null search ran at p + 1 and left its best move there. A quiet one is remembered as
        // a threat, which move_order_key favours at that ply.
        const move_t reply = game->best_move[p + 1];
        if (!move_is_capture(reply)) game->threat_move[p + 1] = reply;
        if (abs(s) > MATE_BOUND && d <= 40) {
            mate_threat = true;
            threat_ext = 8;
            if (s > 98999) game->mate_killer[p + 1] = reply;
        }
    }

    const int eval = evaluate(game, game->side, alpha, beta);
    move_list_t list;
    generate_moves(&list, b, game->side);
    if (list.count == 0) return in_check ? -MATE_SCORE : 0;

    const bool futility_allowed = !pv_node && d <= 32 && h - d > 7 && !in_check;
    int keys[MOVE_LIST_CAPACITY];
    const order_context_t ctx = {b, p, hash_move, pm, pp};
    const int first = key_moves(game, &ctx, &list, keys);
    const int ext0 = threat_ext + (in_check ? 8 : 0);

    int legal = list.count;
    int best = -MATE_SCORE;
    move_t best_move = list.moves[first];
    int bound = TT_UPPER;
    bool cutoff = false;

    {
        // The best-keyed move is tried before any sorting, so a cutoff here saves the sort.
        const move_t m = list.moves[first];
        const int e = ext0 + (d <= 15 && pawn_to_seventh(b, m) ? 16 : 0);
        make_move(game, m);
        tt_prefetch(game->tt, game->cur->key);  // the child probes it soon
        // Generated moves may leave the king attacked; they are found only after being made, and
        // legal is lowered so that mate and stalemate show as zero.
        if (mover_in_check(game)) {
            unmake_move(game);
            legal--;
        } else {
            nodes_visited++;
            int s = -alpha_beta(game, h + e, d - 8 + e, -beta, -alpha);
            unmake_move(game);
            if (h > 31 && search_aborted) return 0;
            s = mate_step(s);
            best = s < -99999 ? -MATE_SCORE : s;
            if (s > alpha) {
                if (!in_check) remember_counter_moves(game, m, pm, pp);
                record_line(game, P, m);
                if (s >= beta) {
                    remember_cutoff(game, p, m, s, in_check);
                    branches_pruned++;
                    bound = TT_LOWER;
                    cutoff = true;
                } else {
                    alpha = s;
                    bound = TT_EXACT;
                }
            }
        }
    }

    if (!cutoff) {
        int order[MOVE_LIST_CAPACITY];
        for (int i = 0; i < list.count; i++) order[i] = i;
        sort_move_indices(order, list.count, keys);
        // Starting at 1 relies on the sort leaving first in slot 0, so key_moves and the sort must
        // settle equal keys the same way.
        for (int i = 1; i < list.count; i++) {
            const int idx = order[i];
            const move_t m = list.moves[idx];
            int e = ext0 + (d <= 15 && pawn_to_seventh(b, m) ? 16 : 0);
            // Late moves with low keys lose one ply, or two when quiet in a quiet non-PV node. An
            // even capture with base 0 has key 1100 and is exempt.
            if (e == 0 && keys[idx] <= 999 && !mate_threat && d > 16 && pm) {
                e = (pv_node || move_promotion(m) || move_is_capture(m) || prev_in_check) ? -8 : -16;
            }
            make_move(game, m);
            tt_prefetch(game->tt, game->cur->key);
            if (mover_in_check(game)) {
                unmake_move(game);
                legal--;
                continue;
            }
            nodes_visited++;
            const bool gives_check = game->cur->in_check != 0;
            // t is the upper bound of the latest search. It stays alpha + 1 unless a PV move is
            // searched again up to beta, and s >= t then decides the cutoff.
            int t = alpha + 1;
            bool reduced = e < 0;
            int s;
            int32_t* hist = history_entry(game, m);
            bool futile = false;
            // A quiet move with poor history is reduced one ply and its counter set to 50. Failing
            // leaves 49, so it is reduced again next time; beating alpha leaves 55, which takes
            // six failures to wear down.
            if (e == 0 && !move_is_capture(m) && !gives_check && !in_check && eval <= alpha + 24 && *hist <= 49) {
                *hist = 50;
                e = -8;
                reduced = true;
            } else if (e == 0 && futility_allowed && !gives_check && alpha > eval + FUTILITY_MARGIN[d / 8]) {
                const int fd = FUTILITY_DEPTH[d / 8];
                s = -alpha_beta(game, h - d + 8 + 8 * fd, 8 * fd, -(alpha + 1), -alpha);
                if (alpha < s && s < beta) s = -alpha_beta(game, h, d - 8, -(alpha + 1), -alpha);
                futile = true;
            }
            if (!futile) {
                s = -alpha_beta(game, h + e, d - 8 + e, -t, -alpha);
                if (pv_node && alpha < s && s < beta) {
                    s = -alpha_beta(game, h + e, d - 8 + e, -beta, -alpha);
                    t = beta;
                }
                // A reduced result may not raise alpha by itself, so the move is searched again at
                // the unreduced depth.
                if (reduced && s > alpha) s = -alpha_beta(game, h, d - 8, -t, -alpha);
            }
            unmake_move(game);
            if (h > 31 && search_aborted) return 0;
            s = mate_step(s);
            if (s > alpha)
                *hist += 5;
            else
                *hist -= 1;
            if (s > best) {
                best = s;
                best_move = m;
                if (s > alpha) {
                    if (!in_check) remember_counter_moves(game, m, pm, pp);
                    record_line(game, P, m);
                    if (s >= t) {
                        remember_cutoff(game, p, m, s, in_check);
                        branches_pruned++;
                        bound = TT_LOWER;
                        break;
                    }
                    alpha = s;
                    bound = TT_EXACT;
                }
            }
        }
    }

    if (h > 31 && search_aborted) return 0;
    if (legal == 0) best = in_check ? -MATE_SCORE : 0;
    game->best_move[p] = best_move;
    // The abort test matters for h of 31 or less, where the earlier returns do not apply. When
    // nothing beat alpha no move is stored, since none was proved best.
    if (legal > 0 && !search_aborted)
        tt_store(game->tt, b->key, d / 8, best, bound, bound == TT_UPPER ? 0 : best_move);
    return best;
}
