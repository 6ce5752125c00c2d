/*
 * Settles captures and promotions past the horizon so that a score is not taken in the middle of
 * an exchange. A node starts from the static evaluation, keys its moves mainly by
 * static_exchange_eval, orders them through the stable index sort and recurses 8 depth units
 * lower. The exchange evaluation plays on a copy of the board, while the search makes and unmakes
 * moves on the game itself. Lines travel upwards through the pv arrays, indexed by distance from
 * the root.
 */
#include "search/quiesce.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "eval/eval_common.h"
#include "search/search_state.h"

namespace {

// A king counts nothing in an exchange.
constexpr int EXCHANGE_VALUE[6] = {100, 325, 325, 550, 975, 0};

// Sorts indices and leaves keys in place. The strict comparison stops at an equal key, which keeps
// ties in order: keys 5, 9, 5 give the order 1, 0, 2.
template <typename key_t>
void insertion_sort(int* order, int n, const key_t* keys) {
    for (int i = 1; i < n; i++) {
        const int v = order[i];
        const key_t k = keys[v];
        int j = i - 1;
        while (j >= 0 && keys[order[j]] < k) {
            order[j + 1] = order[j];
            j--;
        }
        order[j + 1] = v;
    }
}

constexpr int SORT_RUN = 16;

// Sorts runs of 16, then merges them in passes of doubling width, swapping the two arrays after
// each pass. With n = 40 the runs are 16, 16 and 8, and two passes finish back in order. n must
// not exceed MOVE_LIST_CAPACITY, the size of scratch.
template <typename key_t>
void stable_sort_desc(int* order, int n, const key_t* keys) {
    if (n <= SORT_RUN) {
        insertion_sort(order, n, keys);
        return;
    }
    for (int lo = 0; lo < n; lo += SORT_RUN) insertion_sort(order + lo, (n - lo < SORT_RUN ? n - lo : SORT_RUN), keys);
    int scratch[MOVE_LIST_CAPACITY];
    int* src = order;
    int* dst = scratch;
    for (int width = SORT_RUN; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            const int mid = lo + width < n ? lo + width : n;
            const int hi = lo + 2 * width < n ? lo + 2 * width : n;
            int a = lo, b = mid, o = lo;
            // Take from the left run on ties: that keeps equal keys in order.
            while (a < mid && b < hi) dst[o++] = keys[src[b]] > keys[src[a]] ? src[b++] : src[a++];
            while (a < mid) dst[o++] = src[a++];
            while (b < hi) dst[o++] = src[b++];
        }
        int* t = src;
        src = dst;
        dst = t;
    }
    // An odd number of passes ends in scratch: n = 20 needs one pass and this copy.
    if (src != order)
        for (int i = 0; i < n; i++) order[i] = src[i];
}

}  // namespace

void sort_move_indices(int* order, int n, const int* keys) { stable_sort_desc(order, n, keys); }
void sort_move_indices64(int* order, int n, const int64_t* keys) { stable_sort_desc(order, n, keys); }

// gain[d] is the balance for the side making capture d if the exchange ends there. A pawn takes a
// knight guarded by a pawn: gain[0] = 325 and gain[1] = 100 - 325 = -225. After the recapture
// nothing attacks the square, and the unwinding returns 225.
int static_exchange_eval(const board_t* board, move_t move) {
    board_t b = *board;
    // Kinds whose departure can open a line to the square. A knight that attacks it stands on no
    // such line, so clearing its own bit is enough.
    const uint64_t xray = b.by_kind[KIND_PAWN] | b.by_kind[KIND_BISHOP] | b.by_kind[KIND_ROOK] | b.by_kind[KIND_QUEEN];
    const int from = move_from(move), to = move_to(move);
    const uint64_t to_bit = 1ULL << to;
    const int piece = move_piece(move);
    const int mover = piece >> 7;
    int kind = piece_kind_index[piece & 0x3F];

    int gain[32];
    const int victim = piece_on(&b, to);
    gain[0] = victim ? EXCHANGE_VALUE[piece_kind_index[victim & 0x3F]] : 0;
    // The victim goes first because the moves below use XOR: when pawn takes pawn, a bit already
    // set on the to-square would be cleared instead of set.
    if (victim) {
        b.by_colour[victim >> 7] &= ~to_bit;
        b.by_kind[piece_kind_index[victim & 0x3F]] &= ~to_bit;
    }
    const uint64_t from_bit = 1ULL << from;
    b.by_colour[mover] ^= from_bit | to_bit;
    b.by_kind[kind] ^= from_bit | to_bit;

    uint64_t attackers = attackers_of(&b, to);
    int side = mover ^ 1;
    int owner = mover;  // colour of the piece on the to-square
    int d = 0;
    for (;;) {
        // Written before it is known whether anyone can recapture; the unwinding starts at d and
        // ignores it if the loop ends here.
        gain[d + 1] = EXCHANGE_VALUE[kind] - gain[d];
        const uint64_t mine = attackers & b.by_colour[side];
        // At d = 30 the line above has filled gain[31], the last slot.
        if (!mine || d + 2 >= 32) break;
        int k = KIND_PAWN;
        uint64_t set = 0;
        for (; k <= KIND_KING; k++) {
            set = mine & b.by_kind[k];
            if (set) break;
        }
        const int sq = highest_square(set);
        const uint64_t sq_bit = 1ULL << sq;
        b.by_colour[owner] &= ~to_bit;
        b.by_kind[kind] &= ~to_bit;
        b.by_colour[side] ^= sq_bit | to_bit;
        b.by_kind[k] ^= sq_bit | to_bit;
        if (xray & sq_bit)
            attackers = attackers_of(&b, to);
        else
            attackers &= ~sq_bit;
        // The king takes last, so whatever still bears on the square is the enemy's.
        if (k == KIND_KING && attackers) break;
        kind = k;
        owner = side;
        d++;
        side ^= 1;
    }
    // Works backwards, letting each side choose between stopping and capturing. A queen taking a
    // guarded pawn has gain[0] = 100 and gain[1] = 875, which turns gain[0] into -875.
    for (int i = d; i >= 1; i--) gain[i - 1] = -(-gain[i - 1] > gain[i] ? -gain[i - 1] : gain[i]);
    return gain[0];
}

int quiescence_search(game_t* game, int depth, int alpha, int beta) {
    const int p = (int)(game->ply_count - (uint64_t)game->root_ply);
    // A length equal to the ply means an empty line. It is set before the early returns so that
    // the parent never copies a stale one.
    game->pv_len[p] = p;
    game->pv_qs_plies[p] = -(depth / 8);

    const board_t* b = game->cur;
    const int stand = evaluate(game, game->side, alpha, beta);
    // Depth falls in steps of 8 and is compared for equality, so callers must pass a multiple of
    // 8; from 0 the floor comes after 20 plies.
    if (depth == QSEARCH_DEPTH_FLOOR || stand >= beta || p >= MAX_PLY - 1 || !game_has_room(game)) return stand;

    positions_evaluated++;
    poll_search_checks(game);

    move_list_t list;
    generate_captures(&list, b, game->side);
    const bool in_check = b->in_check != 0;
    if (list.count == 0) return in_check ? -MATE_SCORE : stand;

    int keys[MOVE_LIST_CAPACITY];
    int order[MOVE_LIST_CAPACITY];
    int gain = 0;
    int top = -MATE_SCORE;
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        int key;
        // A promotion is keyed by the new piece alone; its exchange result enters only the gain
        // bound used for pruning.
        if (const int promo = move_promotion(m)) {
            key = piece_value[piece_value_index[promo & 0x3F]];
            const int s = move_is_capture(m) ? static_exchange_eval(b, m) : 0;
            if (s + 875 > gain) gain = s + 875;
        } else if (move_is_capture(m)) {
            key = static_exchange_eval(b, m);
            if (key > gain) gain = key;
        } else {
            // A quiet evasion sorts ahead of losing captures and behind winning ones.
            key = 0;
        }
        keys[i] = key;
        order[i] = i;
        if (key > top) top = key;
    }

    // Evasions must all be tried, so pruning is limited to nodes not in check. With stand 0, alpha
    // 900 and gain 325, the hoped-for 825 stays below alpha and is returned.
    if (!in_check) {
        const int floor = alpha > stand ? alpha : stand;
        if (stand + gain + QSEARCH_DELTA_MARGIN < floor) return stand + gain + QSEARCH_DELTA_MARGIN;
        if (top < 0) return stand;
    }

    sort_move_indices(order, list.count, keys);

    int best = stand;
    int a = alpha > stand ? alpha : stand;
    // Counts down from the full list. Skipped losing captures stay counted, but in check none are
    // skipped, so 0 there really means mate.
    int legal = list.count;
    for (int i = 0; i < list.count; i++) {
        const int idx = order[i];
        if (keys[idx] < 0 && !in_check) continue;
        const move_t m = list.moves[idx];
        make_move(game, m);
        if (mover_in_check(game)) {
            unmake_move(game);
            legal--;
            continue;
        }
        nodes_visited++;
        int s;
        if (i == 0) {
            s = -quiescence_search(game, depth - 8, -beta, -a);
        } else {
            // A one-point window only asks whether the move beats a; a score strictly inside the
            // real window is searched again for its exact value.
            s = -quiescence_search(game, depth - 8, -(a + 1), -a);
            if (a < s && s < beta) s = -quiescence_search(game, depth - 8, -beta, -a);
        }
        unmake_move(game);
        // Mate scores shrink by one per ply, so nearer mates rank higher: a mated child gives
        // 100000, stored as 99999, which the next ply up sees as -99999 and turns into -99998.
        if (s > 99979) s -= 1;
        if (s < -99979) s += 1;
        if (s > best) {
            best = s;
            if (s > a) a = s;
            if (s >= beta) break;
            // Column p receives this move followed by the child's column p + 1.
            if (p < game->pv_len[p + 1]) {
                game->pv_table[p][p] = m;
                for (int j = p + 1; j < game->pv_len[p + 1]; j++) game->pv_table[j][p] = game->pv_table[j][p + 1];
                game->pv_len[p] = game->pv_len[p + 1];
                game->pv_qs_plies[p] = game->pv_qs_plies[p + 1];
                game->pv_tt_hit[p] = game->pv_tt_hit[p + 1];
            }
        }
    }
    if (in_check && legal == 0) return -MATE_SCORE;
    return best;
}
