/*
 * Gives each move a sort key and records the moves that did well, so later nodes try them early.
 * The search calls key_moves before its loop and the two remember functions when a move beats
 * alpha or cuts off; what they write to game is read back by move_order_key in other nodes.
 */
#include "search/ordering.h"

#include "search/quiesce.h"



int move_order_key(const game_t* game, const order_context_t* ctx, move_t m) {
    const int piece = move_piece(m);
    const int c = piece >> 7;
    const int k = piece_kind_index[piece & 0x3F];
    const int f = move_from(m), t = move_to(m);
    // Starts from what the move gains on the piece-square tables; the class bonuses below are
    // added to it, so neighbouring classes can overlap.
    int base = order_square_table.v[k][c][t] - order_square_table.v[k][c][f] + game->ordering_tables[k][c][t] -
               game->ordering_tables[k][c][f];
    const int p = ctx->p;
    if (m == ctx->hash_move) return base + 100000;
    if (m == game->mate_killer[p]) return base + 99900;
    if (ctx->pm && move_promotion(ctx->pm) && t == move_to(ctx->pm)) return base + 2100;
    if (const int promo = move_promotion(m)) return base + piece_value[piece_value_index[promo & 0x3F]] + 1150;
    if (move_is_capture(m)) {
        const int s = static_exchange_eval(ctx->board, m);
        return s >= 0 ? base + s + 1100 : base + s;
    }
    if (m == game->killer1[p]) return base + 1100;
    if (m == game->killer2[p]) return base + 1090;

    const int h = game->history_table[6 * c + k][t];
    // Poor history costs up to 400 for a counter from 0 to 74: 50 takes off 200, 75 nothing. It
    // also lowers the counter-move and follow-up bonuses below.
    if (h <= 74) base += 4 * h - 400;
    if (ctx->pm && m == game->counter_move_table[counter_index(ctx->pm, c)]) return base + 1000;
    if (ctx->pp && m == game->followup_move_table[counter_index(ctx->pp, c)]) return base + 1080;
    if (m == game->threat_move[p]) base += 200;
    if (p > 2) {
        // Two plies up the same side was to move, so its killers may fit here too.
        if (m == game->killer1[p - 2]) return base + 1080;
        if (m == game->killer2[p - 2]) return base + 1070;
    }
    if (move_castle_mask(m)) return base + 500;
    const int from_rank = c ? 7 - (f >> 3) : f >> 3;
    const int to_rank = c ? 7 - (t >> 3) : t >> 3;
    // Ranks are seen from the mover's side and the starting rank weighs most: from 6 to 5 gives
    // 101 >> 2 = 25, from 1 to 3 gives 4.
    return base + ((16 * from_rank + to_rank) >> 2);
}

int key_moves(const game_t* game, const order_context_t* ctx, const move_list_t* list, int* keys) {
    int first = 0;
    for (int i = 0; i < list->count; i++) {
        keys[i] = move_order_key(game, ctx, list->moves[i]);
        // The strict comparison keeps the earliest of equal keys. An empty list would also return
        // 0, so the caller must rule it out.
        if (keys[i] > keys[first]) first = i;
    }
    return first;
}

void remember_counter_moves(game_t* game, move_t m, move_t pm, move_t pp) {
    if (move_promotion(m)) return;
    const int c = move_piece(m) >> 7;
    if (pm) game->counter_move_table[counter_index(pm, c)] = m;
    if (pp) game->followup_move_table[counter_index(pp, c)] = m;
}

void remember_cutoff(game_t* game, int p, move_t m, int score, bool in_check) {
    // Skipping a move already in killer1 keeps the two slots different; otherwise it would push
    // out the second killer with a copy of itself.
    if (!in_check && !move_promotion(m) && !move_is_capture(m) && m != game->killer1[p]) {
        game->killer2[p] = game->killer1[p];
        game->killer1[p] = m;
    }
    if (score > 98999) game->mate_killer[p] = m;
}
