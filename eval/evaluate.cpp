// The static evaluation: one fixed pipeline of terms over the current board.
#include "eval/evaluate.h"

#include "board/tables.h"
#include "eval/eval_common.h"
#include "eval/endgame.h"

// Scores the current board for the side to move, going from cheap terms to costly ones. Counts and
// material come first, and a lone king may settle the result at once. Two tests against alpha and
// beta can then return early, the second just before the attack maps are needed. The piece terms
// fill those maps, which king safety, mobility and the endgame scaling use afterwards, so that
// order must hold. Pawn-entry scores and piece terms are in white's view and are multiplied by
// sign, while most helpers here take s and o and answer for s directly.
const int8_t imbalance_table[9][9] = {
    // dM: -4    -3    -2    -1     0    +1    +2    +3    +4
    {-126, -126, -126, -126, -126, -126, -126, -126, -50},  // dR -4
    {-126, -126, -126, -126, -126, -126, -126, -50, 50},    // dR -3
    {-126, -126, -126, -126, -126, -126, -50, 50, 100},     // dR -2
    {-126, -126, -126, -126, -100, -50, 50, 100, 126},      // dR -1
    {-126, -126, -126, -90, 0, 90, 126, 126, 126},          // dR 0
    {-126, -100, -50, 50, 100, 126, 126, 126, 126},         // dR +1
    {-100, -50, 50, 126, 126, 126, 126, 126, 126},          // dR +2
    {-50, 50, 126, 126, 126, 126, 126, 126, 126},           // dR +3
    {50, 126, 126, 126, 126, 126, 126, 126, 126},           // dR +4
};

const int32_t pawn_count_adjust[16] = {-50, -25, -15, -10, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Indexed by the rook units of both sides together, capped at 4: a doubled pawn costs 38 with no
// rooks or queens left, 25 with one rook each and 6 from four units up.
const int32_t doubled_pawn_penalty[5] = {38, 32, 25, 16, 6};

const uint64_t far_ranks_mask[2] = {RANKS_6_TO_8, RANKS_1_TO_3};

namespace {

constexpr uint64_t HOME_KNIGHT_SQUARES = 0x4200000000000042ULL;  // b1, g1, b8, g8
constexpr uint64_t HOME_BISHOP_SQUARES = 0x2400000000000024ULL;  // c1, f1, c8, f8
// Squares in the opponent's half for mobility, with the two centre squares
// just short of it.
constexpr uint64_t WHITE_FORWARD = RANKS_5_TO_8 | square_bit(D4) | square_bit(E4);
constexpr uint64_t BLACK_FORWARD = RANKS_1_TO_4 | square_bit(D5) | square_bit(E5);

int clamp4(int v) { return v < -4 ? -4 : v > 4 ? 4 : v; }

// A board built by hand can hold more pawns than the table has rows.
int pawn_count_row(int n) { return n > 15 ? 15 : n; }

int imbalance(const eval_counts_t* k, int s, int o) {
    // Clamping keeps both indices within 0 to 8, with equality in the middle at [4][4]. A rook for
    // a minor piece is dR +1 and dM -1, so [5][3] gives 50; seen from the other side, [3][5] gives
    // -50.
    return imbalance_table[clamp4(k->R[s] - k->R[o]) + 4][clamp4(k->M[s] - k->M[o]) + 4];
}

// A queen out early in front of pieces still at home, in white's view.
int queen_blocks_development(const board_t* b) {
    // Each test needs both the queen on the blocking square and the blocked units still unmoved,
    // so the penalty ends once the unit behind her has been developed.
    const uint64_t wq = b->by_kind[KIND_QUEEN] & b->by_colour[0];
    const uint64_t bq = b->by_kind[KIND_QUEEN] & b->by_colour[1];
    const uint64_t u = b->unmoved;
    int q = 0;
    if ((wq & square_bit(12)) && (u & square_bit(5))) q -= 10;                             // e2, f1
    if ((wq & square_bit(11)) && (u & square_bit(2)) && (u & square_bit(9))) q -= 10;             // d2, c1, b2
    if ((wq & square_bit(21)) && (u & square_bit(6))) q -= 10;                             // f3, g1
    if ((bq & square_bit(52)) && (u & square_bit(61))) q += 10;                            // e7, f8
    if ((bq & square_bit(51)) && (u & square_bit(58)) && (u & square_bit(49))) q += 10;           // d7, c8, b7
    if ((bq & square_bit(45)) && (u & square_bit(62))) q += 10;                            // f6, g8
    return q;
}

int development(const board_t* b, int s, int o) {
    const uint64_t pawns = b->by_kind[KIND_PAWN];
    const uint64_t us = b->by_colour[s], them = b->by_colour[o];
    int v = 0;
    const bool our_centre = (pawns & us & CENTRE_FOUR) != 0;
    const bool their_centre = (pawns & them & CENTRE_FOUR) != 0;
    if (our_centre && !their_centre) v += 15;
    if (their_centre && !our_centre) v -= 15;

    const uint64_t knights = b->by_kind[KIND_KNIGHT] & HOME_KNIGHT_SQUARES;
    v += 5 * (popcount64(knights & them) - popcount64(knights & us));
    // A bishop must also be unmoved to count as undeveloped, whereas a knight that has returned to
    // a home square counts again.
    const uint64_t bishops = b->by_kind[KIND_BISHOP] & HOME_BISHOP_SQUARES & b->unmoved;
    v += 5 * (popcount64(bishops & them) - popcount64(bishops & us));

    const uint64_t queens = b->by_kind[KIND_QUEEN] & RANKS_4_AND_5;
    if (queens & us) v -= 12;
    if (queens & them) v += 12;

    const int q = queen_blocks_development(b);
    v += s == 0 ? q : -q;

    // Counts in full while half the home squares are untouched, then not at
    // all: min(n, 5) / 5 is 0 or 1 in integer arithmetic.
    const int n = popcount64(b->unmoved & DEVELOPMENT_SQUARES);
    return v * ((n < 5 ? n : 5) / 5);
}

bool king_and_rook_unmoved(const board_t* b, int c) {
    const uint64_t own = b->by_colour[c];
    // One unmoved rook is enough. Masking unmoved with the colour's own king and rook makes sure
    // the flagged square still holds that unit.
    return (b->unmoved & own & b->by_kind[KIND_KING]) && (b->unmoved & own & b->by_kind[KIND_ROOK]);
}

// What the castling state costs colour c.
int castling_cost(const board_t* cur, const board_t* root, int c) {
    if (cur->castled[c]) return 0;
    const bool can_now = king_and_rook_unmoved(cur, c);
    // A chance to castle that existed at the root and has since gone costs 40, more than the 20
    // for one still unused. A side that could not castle at the root pays nothing.
    if (!root->castled[c] && king_and_rook_unmoved(root, c) && !can_now) return 40;
    return can_now ? 20 : 0;
}

int evaluate_pawn_race(const board_t* b, const pawn_entry_t* entry, const int32_t king_sq[2], int s, int o) {
    int score = 0;
    for (uint64_t p = entry->passed & b->by_colour[s]; p;) {
        const int sq = highest_square(p);
        p ^= square_bit(sq);
        const int rank = sq >> 3;
        const int togo = rank > promotion_rank[s] ? rank - promotion_rank[s] : promotion_rank[s] - rank;
        const int q = (sq & 7) + 8 * promotion_rank[s];
        // The side to move runs first, so its pawn wins the race when it needs fewer steps than
        // the enemy king: 3 steps against a king 4 away is enough.
        if (togo < king_distance(king_sq[o], q)) score += PAWN_RACE_BONUS;
    }
    for (uint64_t p = entry->passed & b->by_colour[o]; p;) {
        const int sq = highest_square(p);
        p ^= square_bit(sq);
        const int rank = sq >> 3;
        const int togo = rank > promotion_rank[o] ? rank - promotion_rank[o] : promotion_rank[o] - rank;
        const int q = (sq & 7) + 8 * promotion_rank[o];
        // Here the king of s moves before the pawn does, so one step comes off its distance: a
        // pawn 3 steps from queening needs that king at least 5 away.
        if (togo < king_distance(king_sq[s], q) - 1) score -= PAWN_RACE_BONUS;
    }
    return score;
}

// Fewer pieces on the board: the side ahead in material gains.
int simplify(const board_t* b, const eval_counts_t* k, int s, int o, int score) {
    const uint64_t minors_and_queens = b->by_kind[KIND_KNIGHT] | b->by_kind[KIND_BISHOP] | b->by_kind[KIND_QUEEN];
    const bool ahead = b->material[s] > b->material[o];
    const bool behind = b->material[s] < b->material[o];
    const int all_pawns = k->P[0] + k->P[1];
    const int all_pieces = k->pieces[0] + k->pieces[1];
    if (!minors_and_queens) {
        if (b->by_kind[KIND_ROOK]) {
            if (ahead) score += 4 * all_pawns;
            if (behind) score -= 4 * all_pawns;
            // Two rooks and no other pieces is a drawish ending, so a quarter of the score built
            // so far is taken off.
            if (k->R[0] + k->R[1] == 2) score -= score / 4;
        }
    } else if (ahead) {
        // Pawns left raise the score of the side ahead and pieces left lower it: 8 pawns and 4
        // pieces give 32 - 8 = +24. The branch for the side behind is the exact negative.
        score += 4 * all_pawns - 2 * all_pieces;
    } else if (behind) {
        score += 2 * all_pieces - 4 * all_pawns;
    }
    return score;
}

// Passed pawns weigh more as the pieces come off (phase at most 13).
int passers_by_phase(const pawn_entry_t* entry, int phase, int sign) {
    int v = sign * entry->passer_score;
    // The advance part counts in full up to phase 6, then fades by quarters to nothing at phase
    // 10. With passer_advance 40, phase 8 adds (10 - 8) * 40 / 4 = 20.
    if (phase <= 5)
        v += sign * entry->passer_advance;
    else if (phase <= 9)
        v += (10 - phase) * entry->passer_advance * sign / 4;
    return v;
}

// Units on the stop squares of passed pawns, for the side to move s.
int blockade(const board_t* b, const pawn_entry_t* entry, int s, int o) {
    const uint64_t us = b->by_colour[s], them = b->by_colour[o];
    // stops[c]: where c's units block the enemy's passed pawns.
    uint64_t stops[2];
    stops[0] = (entry->passed & b->by_colour[1]) >> 8;
    stops[1] = (entry->passed & b->by_colour[0]) << 8;
    // A unit in front of an enemy passer earns 10, while one standing in the way of its own passer
    // costs 7. Each term has its opposite for the other side, so swapping s and o only flips the
    // sign.
    return 10 * popcount64(us & stops[s]) - 7 * popcount64(us & stops[o]) - 10 * popcount64(them & stops[o]) +
           7 * popcount64(them & stops[s]) + 15 * popcount64(us & entry->weak_stops[s]) -
           15 * popcount64(them & entry->weak_stops[o]);
}

// Squares the pieces and pawns reach, less those only enemy pawns guard,
// for the side to move s; sign turns the forward-squares count to s.
int mobility(const attack_maps_t* maps, int s, int o, int sign) {
    uint64_t mob[2];
    for (int c = 0; c < 2; c++) {
        const int e = 1 - c;
        const uint64_t reach = maps->pawn[c] | maps->knight[c] | maps->bishop[c] | maps->rook[c] | maps->queen[c];
        // A square guarded by an enemy pawn still counts if an own pawn guards it as well. The
        // maps are joined first, so a square reached by several pieces counts once.
        mob[c] = reach & ~(maps->pawn[e] & ~maps->pawn[c]);
    }
    return popcount64(mob[s]) - popcount64(mob[o]) +
           sign * (popcount64(mob[0] & WHITE_FORWARD) - popcount64(mob[1] & BLACK_FORWARD));
}

}  // namespace

int score_passed_pawn_race(const board_t* board, const pawn_entry_t* entry, int s, int c, int* score) {
    const int d = 1 - c;
    const uint64_t defenders = board->by_colour[d];
    if (defenders & (board->by_kind[KIND_KNIGHT] | board->by_kind[KIND_BISHOP] | board->by_kind[KIND_QUEEN]))
        return 0;
    // A single rook does not rule the bonus out; two rooks, or any knight, bishop or queen, do.
    if (popcount64(defenders & board->by_kind[KIND_ROOK]) >= 2) return 0;

    // Callers must make sure there are runners: without them the zone is empty, no king could
    // enter it, and the bonus would be paid. evaluate calls this only with at least two.
    const uint64_t runners = entry->connected_passers & board->by_colour[c] & far_ranks_mask[c];
    uint64_t zone = 0;
    for (uint64_t p = runners; p;) {
        const int sq = highest_square(p);
        p ^= square_bit(sq);
        zone |= c ? pawn_square_black[sq] : pawn_square_white[sq];
    }

    const int dk = highest_square(board->by_kind[KIND_KING] & defenders);
    uint64_t king = square_bit(dk);
    if (d == s) king |= king_attacks[dk];

    // The defending king may stand in the pawns' square: only its other
    // units and the squares the pawns attack are closed to it.
    const uint64_t pawns = board->by_kind[KIND_PAWN] & board->by_colour[c];
    const uint64_t free = zone & ~(defenders & ~square_bit(dk)) & ~pawn_attacks_set(pawns, c);
    if (king & free) return 0;

    *score += c == s ? UNSTOPPABLE_PASSERS_BONUS : -UNSTOPPABLE_PASSERS_BONUS;
    return 1;
}

int material_imbalance(game_t* game, int side) {
    const board_t* board = game->cur;
    // The side byte carries the colour in its top bit, so 0x80 becomes index 1.
    const int s = side >> 7, o = 1 - s;
    eval_counts_t counts;
    compute_eval_counts(board, &counts);
    return board->material[s] - board->material[o] + imbalance(&counts, s, o);
}

int evaluate(game_t* game, int side, int alpha, int beta) {
    const board_t* b = game->cur;
    attack_maps_t maps = {};
    // The pawn entry is not needed until evaluate_pawn_structure, so its memory can load while the
    // cheap terms are worked out.
    pawn_table_prefetch(game->pawn_table, b->pawn_key);

    const int s = side >> 7, o = 1 - s;
    const int sign = s ? -1 : 1;
    eval_counts_t k;
    compute_eval_counts(b, &k);
    const int32_t* king_sq = k.king_sq;

    if (popcount64(b->by_colour[0]) == 1 || popcount64(b->by_colour[1]) == 1) {
        int verdict;
        if (evaluate_lone_king(b, s, &k, king_sq, &verdict)) return verdict;
    }

    const uint64_t pawns = b->by_kind[KIND_PAWN];
    const uint64_t knights = b->by_kind[KIND_KNIGHT], bishops = b->by_kind[KIND_BISHOP];
    const uint64_t rooks = b->by_kind[KIND_ROOK], queens = b->by_kind[KIND_QUEEN];
    const uint64_t us = b->by_colour[s], them = b->by_colour[o];
    const int all_pieces = k.pieces[0] + k.pieces[1];

    int score = b->material[s] - b->material[o];
    if (popcount64(bishops & us) >= 2) score += BISHOP_PAIR_BONUS;
    if (popcount64(bishops & them) >= 2) score -= BISHOP_PAIR_BONUS;
    score += imbalance(&k, s, o);

    // This must follow the material terms and come before the rest, because the quarter taken off
    // in rook endings applies to whatever the score holds at this point.
    if (all_pieces <= 5) score = simplify(b, &k, s, o, score);

    score += pawn_count_adjust[pawn_count_row(k.P[o])] - pawn_count_adjust[pawn_count_row(k.P[s])];
    // Knights gain value with their own side's pawns: 8 pawns give +12, 2 pawns give -12. The term
    // is added once, however many knights there are.
    if (knights & us) score += 4 * (k.P[s] - 5);
    if (knights & them) score += 4 * (5 - k.P[o]);

    // The remaining terms are taken to be worth less than the margin, so a score this far outside
    // the window is returned as it is, an estimate without scaling or fading.
    if (score + LAZY_MARGIN < alpha || score - LAZY_MARGIN > beta) return score;

    if (b->unmoved & DEVELOPMENT_SQUARES) score += development(b, s, o);

    // Without a root board the current one stands in, and the 40-point loss in castling_cost
    // cannot arise.
    const board_t* root = game->root_board ? game->root_board : b;
    score -= castling_cost(b, root, s);
    score += castling_cost(b, root, o);

    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    const int doubled_weight = doubled_pawn_penalty[k.R[0] + k.R[1] < 4 ? k.R[0] + k.R[1] : 4];
    score += doubled_weight * popcount64(entry->doubled & them) - doubled_weight * popcount64(entry->doubled & us) +
             sign * entry->score;

    const int phase = k.phase_units;
    if (phase <= 13) score += passers_by_phase(entry, phase, sign);

    const int colours[2] = {s, o};
    for (int c : colours) {
        if (popcount64(entry->connected_passers & b->by_colour[c] & far_ranks_mask[c]) >= 2)
            score_passed_pawn_race(b, entry, s, c, &score);
    }

    if (!(knights | bishops | rooks | queens)) score += evaluate_pawn_race(b, entry, king_sq, s, o);

    if (score + LAZY_MARGIN_LATE < alpha || score - LAZY_MARGIN_LATE > beta) return score;

    score += blockade(b, entry, s, o);

    // Every map has to be filled before evaluate_king_safety and mobility run; an empty one would
    // look like a side that attacks nothing.
    maps.pawn[0] = white_pawn_attacks(pawns & b->by_colour[0]);
    maps.pawn[1] = black_pawn_attacks(pawns & b->by_colour[1]);
    score += sign * evaluate_rooks(game, entry, king_sq, maps.rook, maps.rook_xray);
    score += sign * evaluate_knights(game, entry, king_sq, maps.knight);
    score += sign * evaluate_bishops(game, entry, king_sq, maps.bishop, maps.bishop_xray);
    score += sign * evaluate_queens(game, entry, king_sq, &maps);

    const int kt = evaluate_king_safety(game, entry, &maps, king_sq, phase);

    score += mobility(&maps, s, o, sign) + sign * kt;

    // Scaling works on the complete score, so no term may be added after it. When return_now is
    // set the draw score goes out directly, past the fade.
    if (all_pieces == 1 || all_pieces == 2) {
        bool return_now = false;
        score = scale_drawish_endings(b, s, &k, king_sq, &maps, score, &return_now);
        if (return_now) return score;
    }

    return fade_by_halfmove_clock(game, score);
}
