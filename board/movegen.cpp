/*
 * Turns the bitboards of a position into pseudo-legal moves, so a move may still leave the mover's
 * own king attacked. The work runs through generate_moves_masked, which filters by from-square,
 * target and promotion piece and hands pawns and king to their own emitters. The list-filling
 * wrappers differ in the masks they pass; they clear the list first and take the evasions instead
 * when the board's in_check flag is set, so that flag must be current. The two lookups at the end
 * match a whole move word or just its squares.
 */
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/tables.h"

namespace {
// Shared by the emitters: out moves on past every move written, and its distance from the start of
// the list becomes the new count.
struct gen_ctx_t {
    move_t* out;
    uint64_t enemy;
};

// Works from the highest target down, which fixes the order in the list. Own pieces must be masked
// out beforehand, since a target outside enemy is written as a non-capture.
inline void emit_targets(gen_ctx_t& g, int piece, int from, uint64_t targets) {
    while (targets) {
        const int to = highest_square(targets);
        targets ^= 1ULL << to;
        const bool cap = (g.enemy >> to) & 1;
        *g.out++ = make_move_word(piece, from, to, to, 0, 0, 0, cap);
    }
}

// Halving steps from queen to knight, so those piece bits must stay adjacent powers of two.
// PROMO_ALL yields four moves, PROMO_QUEEN one and 0 none. The moves stand together, queen first,
// and find_coord_move scans on from the first of them.
inline void emit_promotions(gen_ctx_t& g, int pawn, int from, int to, bool cap, int side, int promo_set) {
    for (int kind = PIECE_QUEEN; kind >= PIECE_KNIGHT; kind >>= 1)
        if (promo_set & kind) *g.out++ = make_move_word(pawn, from, to, to, kind | side, 0, 0, cap);
}

// Pawn captures onto a set of targets whose from-square is to - delta.
inline void emit_pawn_captures(gen_ctx_t& g, int pawn, uint64_t targets, int delta, uint64_t last_rank,
                               int side, int promo_set) {
    // With promo_set 0, captures on the last rank are dropped altogether; the second loop masks
    // them out, so no pawn arrives there unpromoted.
    if (promo_set) {
        for (uint64_t b = targets & last_rank; b; b ^= 1ULL << highest_square(b)) {
            const int to = highest_square(b);
            emit_promotions(g, pawn, to - delta, to, true, side, promo_set);
        }
    }
    for (uint64_t b = targets & ~last_rank; b; b ^= 1ULL << highest_square(b)) {
        const int to = highest_square(b);
        *g.out++ = make_move_word(pawn, to - delta, to, to, 0, 0, 0, true);
    }
}

// Pawn pushes, double steps, captures and en passant of the pawns P.
inline void emit_pawn_moves(gen_ctx_t& g, const board_t* board, uint64_t P, uint64_t to_mask, int side,
                            int promo_set) {
    const int c = side >> 7;
    const uint64_t enemy = g.enemy;
    const uint64_t empty = ~(board->by_colour[0] | board->by_colour[1]);
    const int pawn = PIECE_PAWN | side;
    const uint64_t enemy_pawns = enemy & board->by_kind[KIND_PAWN];
    const uint64_t last_rank = c ? RANK_1 : RANK_8;
    const int fwd = c ? -8 : 8;
    // Not yet cut down by to_mask: a double step needs its middle square empty even when that
    // square is not a wanted target.
    const uint64_t S = (c ? P >> 8 : P << 8) & empty;

    if (promo_set) {
        for (uint64_t b = S & last_rank & to_mask; b; b ^= 1ULL << highest_square(b)) {
            const int to = highest_square(b);
            emit_promotions(g, pawn, to - fwd, to, false, side, promo_set);
        }
    }
    for (uint64_t b = S & ~last_rank & to_mask; b; b ^= 1ULL << highest_square(b)) {
        const int to = highest_square(b);
        *g.out++ = make_move_word(pawn, to - fwd, to, to, 0, 0, 0, false);
    }
    // A pawn whose single push lands on rank 3 (rank 6 for Black) started from its home rank. For
    // e2-e4, S holds 20 and the shift gives 28.
    const uint64_t doubles = (c ? (S & RANK_6) >> 8 : (S & RANK_3) << 8) & empty & to_mask;
    for (uint64_t b = doubles; b; b ^= 1ULL << highest_square(b)) {
        const int to = highest_square(b);
        // Set only when an enemy pawn is among the neighbours, because make_move hashes this
        // square into the key; 0 means none. Double steps land on 24..39, so the index runs 0..15:
        // e4 (28) gives index 4 and ep 20.
        const int ep = (ep_neighbours[to - 24] & enemy_pawns) ? to - fwd : 0;
        *g.out++ = make_move_word(pawn, to - 2 * fwd, to, to, 0, 0, ep, false);
    }

    const uint64_t cap_targets = enemy & to_mask;
    if (c == 0) {
        // Clearing the edge file stops wrapping: a pawn on a2 (8) shifted by 7 would land on h2
        // (15). The delta leads back to the origin, as d3 (19) minus 7 is e2 (12).
        emit_pawn_captures(g, pawn, ((P & FILE_A_CLEAR) << 7) & cap_targets, 7, last_rank, side, promo_set);
        emit_pawn_captures(g, pawn, ((P & FILE_H_CLEAR) << 9) & cap_targets, 9, last_rank, side, promo_set);
    } else {
        emit_pawn_captures(g, pawn, ((P & FILE_A_CLEAR) >> 9) & cap_targets, -9, last_rank, side, promo_set);
        emit_pawn_captures(g, pawn, ((P & FILE_H_CLEAR) >> 7) & cap_targets, -7, last_rank, side, promo_set);
    }

    const int ep = board->ep_square;
    if (ep && ((to_mask >> ep) & 1) && (ep >> 3) == (c ? 2 : 5)) {
        // Only the pawns beside the pawn that double-stepped may take it.
        const int file = ep & 7;
        // For White with ep 44 (e6), the pawn taken is on 36 (e5) and the takers on 37 or 35. The
        // file tests keep those neighbours on the same rank.
        const int capsq = ep - fwd;
        if (file < 7 && ((P >> (capsq + 1)) & 1)) *g.out++ = make_move_word(pawn, capsq + 1, ep, capsq, 0, 0, 0, true);
        if (file > 0 && ((P >> (capsq - 1)) & 1)) *g.out++ = make_move_word(pawn, capsq - 1, ep, capsq, 0, 0, 0, true);
    }
}

// King steps and castling of the king K, with the own rooks of F.
inline void emit_king_moves(gen_ctx_t& g, const board_t* board, uint64_t K, uint64_t F, uint64_t T,
                            uint64_t to_mask, int side) {
    const int c = side >> 7;
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    const int from = highest_square(K);
    const uint64_t enemy_pawns = g.enemy & board->by_kind[KIND_PAWN];
    // Drops steps onto squares that enemy pawns attack. Squares attacked by other pieces stay in,
    // as the moves are only pseudo-legal.
    const uint64_t pawn_guard = c ? white_pawn_attacks(enemy_pawns) : black_pawn_attacks(enemy_pawns);
    emit_targets(g, PIECE_KING | side, from, king_attacks[from] & T & ~pawn_guard);

    // Castling: the king on its home square, the rook in its corner.
    const int home = c ? 60 : 4;
    if (from != home) return;
    // Taken from F, so castling needs both king and rook in from_mask.
    const uint64_t rooks = F & board->by_kind[KIND_ROOK];
    const int enemy_colour = side ^ COLOUR_BLACK;
    const uint64_t f_g = 0x60ULL << (56 * c);
    const uint64_t b_c_d = 0x0EULL << (56 * c);
    // Every square of the castle mask must still be unmoved. The home and crossed squares are
    // tested for attack, but not the landing square.
    if (((rooks >> (home + 3)) & 1) && (castle_masks[c] & ~board->unmoved) == 0 && !(f_g & occ) &&
        (f_g & to_mask) && !square_attacked(board, home + 1, enemy_colour) &&
        !square_attacked(board, home, enemy_colour))
        *g.out++ = make_move_word(PIECE_KING | side, home, home + 2, home + 2, 0, CASTLE_KING_SIDE, 0, false);
    // The b-file square must be empty for the rook to pass, but the king does not cross it, so it
    // gets no attack test.
    if (((rooks >> (home - 4)) & 1) && (castle_masks[2 + c] & ~board->unmoved) == 0 && !(b_c_d & occ) &&
        (b_c_d & to_mask) && !square_attacked(board, home - 1, enemy_colour) &&
        !square_attacked(board, home, enemy_colour))
        *g.out++ = make_move_word(PIECE_KING | side, home, home - 2, home - 2, 0, CASTLE_QUEEN_SIDE, 0, false);
}
}  // namespace

// Ranks count from 0: a white king on rank 4 (3) can be checked by a black pawn that has just
// double-stepped to rank 5.
const int32_t ep_check_rank[2] = {3, 4};

// Appends after list->count without resetting it, so calls can be chained; the caller sets the
// count first. Disjoint target masks keep chained calls free of duplicates.
void generate_moves_masked(move_list_t* list, const board_t* board, uint64_t from_mask, uint64_t to_mask, int side,
                           int promo_set) {
    const int c = side >> 7;
    const uint64_t own = board->by_colour[c];
    const uint64_t enemy = board->by_colour[c ^ 1];
    const uint64_t occ = own | enemy;
    const uint64_t F = from_mask & own;
    // Slider attacks include the first blocker of either colour; this removes the own ones. Pawns
    // get the plain to_mask, as they apply their own empty and enemy sets.
    const uint64_t T = to_mask & ~own;
    if (!F) return;

    gen_ctx_t g{list->moves + list->count, enemy};

    for (uint64_t b = F & board->by_kind[KIND_ROOK]; b; b ^= 1ULL << highest_square(b)) {
        const int from = highest_square(b);
        emit_targets(g, PIECE_ROOK | side, from, rook_attacks_of(occ, from) & T);
    }
    for (uint64_t b = F & board->by_kind[KIND_QUEEN]; b; b ^= 1ULL << highest_square(b)) {
        const int from = highest_square(b);
        emit_targets(g, PIECE_QUEEN | side, from, queen_attacks_of(occ, from) & T);
    }
    for (uint64_t b = F & board->by_kind[KIND_BISHOP]; b; b ^= 1ULL << highest_square(b)) {
        const int from = highest_square(b);
        emit_targets(g, PIECE_BISHOP | side, from, bishop_attacks_of(occ, from) & T);
    }
    for (uint64_t b = F & board->by_kind[KIND_KNIGHT]; b; b ^= 1ULL << highest_square(b)) {
        const int from = highest_square(b);
        emit_targets(g, PIECE_KNIGHT | side, from, knight_attacks[from] & T);
    }

    const uint64_t P = F & board->by_kind[KIND_PAWN];
    if (P) emit_pawn_moves(g, board, P, to_mask, side, promo_set);

    const uint64_t K = F & board->by_kind[KIND_KING];
    if (K) emit_king_moves(g, board, K, F, T, to_mask, side);

    list->count = (int32_t)(g.out - list->moves);
}

void generate_moves(move_list_t* list, const board_t* board, int side) {
    list->count = 0;
    if (board->in_check)
        generate_evasions(list, board, side);
    else
        generate_moves_masked(list, board, ~0ULL, ~0ULL, side, PROMO_ALL);
}

// Outside check, the second call adds queen promotions by a plain push. Its targets are empty
// squares and the first call's are enemy ones, so no move appears twice.
void generate_captures(move_list_t* list, const board_t* board, int side) {
    list->count = 0;
    if (board->in_check) {
        generate_evasions(list, board, side);
        return;
    }
    const int c = side >> 7;
    const uint64_t enemy = board->by_colour[c ^ 1];
    generate_moves_masked(list, board, ~0ULL, enemy, side, PROMO_QUEEN);
    const uint64_t pawns = board->by_colour[c] & board->by_kind[KIND_PAWN];
    if (pawns) {
        const uint64_t empty = ~(board->by_colour[0] | board->by_colour[1]);
        generate_moves_masked(list, board, pawns, empty & (c ? RANK_1 : RANK_8), side, PROMO_QUEEN);
    }
}

// En passant lands on an empty square, so it comes out here and not in generate_captures.
// Promotions are left out by the 0.
void generate_quiet_moves(move_list_t* list, const board_t* board, int side) {
    list->count = 0;
    if (board->in_check) {
        generate_evasions(list, board, side);
        return;
    }
    const uint64_t empty = ~(board->by_colour[0] | board->by_colour[1]);
    generate_moves_masked(list, board, ~0ULL, empty, side, 0);
}

// Looks outward from the enemy king: an empty square its rook lines reach is one where a rook or
// queen would give check. Checks uncovered by moving another piece away are not sought.
void generate_quiet_checks(move_list_t* list, const board_t* board, int side) {
    list->count = 0;
    if (board->in_check) {
        generate_evasions(list, board, side);
        return;
    }
    const int c = side >> 7;
    const uint64_t own = board->by_colour[c];
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    const uint64_t E = ~occ;
    const uint64_t enemy_king = board->by_colour[c ^ 1] & board->by_kind[KIND_KING];
    const int k = enemy_king ? highest_square(enemy_king) : 0;
    const uint64_t queens = board->by_kind[KIND_QUEEN];
    generate_moves_masked(list, board, own & (board->by_kind[KIND_ROOK] | queens), E & rook_attacks_of(occ, k),
                          side, 0);
    generate_moves_masked(list, board, own & (board->by_kind[KIND_BISHOP] | queens),
                          E & bishop_attacks_of(occ, k), side, 0);
    generate_moves_masked(list, board, own & board->by_kind[KIND_KNIGHT], E & knight_attacks[k], side, 0);
    const uint64_t kbit = 1ULL << k;
    // Uses the other colour's pawn attacks to find where an own pawn would check: against a king
    // on e8 (60), White needs d7 (51) or f7 (53).
    const uint64_t pawn_checks = c ? white_pawn_attacks(kbit) : black_pawn_attacks(kbit);
    generate_moves_masked(list, board, own & board->by_kind[KIND_PAWN], E & pawn_checks, side, 0);
}

// Regenerates moves from the one from-square and requires an identical word, flags included. The
// word make_move stores also carries the captured piece's code, which generated words lack.
int move_is_pseudo_legal(move_t move, const board_t* board) {
    move_list_t list;
    list.count = 0;
    const uint64_t to_mask = (1ULL << (move_to(move) & 63)) | (1ULL << (move_capture_square(move) & 63));
    generate_moves_masked(&list, board, 1ULL << (move_from(move) & 63), to_mask, move_piece(move) & 0x80,
                          PROMO_QUEEN);
    for (int i = 0; i < list.count; i++)
        if (list.moves[i] == move) return 1;
    return 0;
}

// Returns the first match. Promotions share both squares, so the piece must be told apart by the
// caller.
int find_move_by_squares(const move_list_t* list, int from, int to) {
    if (!list) return -1;
    for (int i = 0; i < list->count; i++)
        if (move_from(list->moves[i]) == from && move_to(list->moves[i]) == to) return i;
    return -1;
}
