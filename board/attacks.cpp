/*
 * Answers who attacks what on a board, working in two directions. Forward queries start from the
 * pieces of one colour and collect the squares they reach; reverse queries start from a square,
 * look outwards as each kind of piece would, and keep the pieces of that kind found there. Sliders
 * are looked up against the occupancy of both colours together. The x-ray and pin queries also see
 * past a first blocker. No query changes the board.
 */
#include "board/attacks.h"

uint64_t attacked_squares(const board_t* board, int colour) {
    const int c = colour ? 1 : 0;
    const uint64_t a = board->by_colour[c];
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    const uint64_t queens = board->by_kind[KIND_QUEEN];
    uint64_t result = 0;
    // Queens join both the straight and the diagonal pass. Each loop tests b before highest_square
    // runs, because that is undefined for an empty set. Squares held by own pieces stay in the
    // result, so a defended piece counts as attacked by its own side.
    for (uint64_t b = a & (board->by_kind[KIND_ROOK] | queens); b; b ^= 1ULL << highest_square(b))
        result |= rook_attacks_of(occ, highest_square(b));
    for (uint64_t b = a & (board->by_kind[KIND_BISHOP] | queens); b; b ^= 1ULL << highest_square(b))
        result |= bishop_attacks_of(occ, highest_square(b));
    for (uint64_t b = a & board->by_kind[KIND_KNIGHT]; b; b ^= 1ULL << highest_square(b))
        result |= knight_attacks[highest_square(b)];
    for (uint64_t b = a & board->by_kind[KIND_KING]; b; b ^= 1ULL << highest_square(b))
        result |= king_attacks[highest_square(b)];
    result |= pawn_attacks_set(a & board->by_kind[KIND_PAWN], c);
    return result;
}

// Pawns of either colour that attack s: those of the colour's attack set
// taken from s in the opposite direction.
static uint64_t pawn_attackers(const board_t* board, int c, int s) {
    const uint64_t bit = 1ULL << s;
    // Example: for c = 0 and s = e5 (36) the black pattern gives d4 (27) and f4 (29), the two
    // squares from which a white pawn attacks e5.
    const uint64_t from = c ? white_pawn_attacks(bit) : black_pawn_attacks(bit);
    return from & board->by_kind[KIND_PAWN] & board->by_colour[c];
}

static uint64_t piece_attackers(const board_t* board, int s) {
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    const uint64_t queens = board->by_kind[KIND_QUEEN];
    // These attacks are symmetric: a knight on s reaches a square exactly when a knight there
    // reaches s. No colour is applied here, so a caller that wants one side must mask the result.
    return (knight_attacks[s] & board->by_kind[KIND_KNIGHT]) | (king_attacks[s] & board->by_kind[KIND_KING]) |
           ((board->by_kind[KIND_ROOK] | queens) & rook_attacks_of(occ, s)) |
           ((board->by_kind[KIND_BISHOP] | queens) & bishop_attacks_of(occ, s));
}

uint64_t side_attackers_of(const board_t* board, int colour, int square) {
    const int c = colour ? 1 : 0;
    return board->by_colour[c] & (piece_attackers(board, square) | pawn_attackers(board, c, square));
}

uint64_t attackers_of(const board_t* board, int square) {
    return piece_attackers(board, square) | pawn_attackers(board, 0, square) | pawn_attackers(board, 1, square);
}

void xray_attacks_and_blockers(const board_t* board, int colour, uint64_t* xrays, uint64_t* blockers) {
    const int c = colour ? 1 : 0;
    const uint64_t a = board->by_colour[c];
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    const uint64_t queens = board->by_kind[KIND_QUEEN];
    uint64_t x = 0, bl = 0;
    for (uint64_t b = a & (board->by_kind[KIND_ROOK] | queens); b; b ^= 1ULL << highest_square(b)) {
        const int q = highest_square(b);
        // The slider's own square is removed so that it cannot appear among its own targets or
        // blockers.
        const uint64_t xr = rook_xray_of(occ, q) & ~(1ULL << q);
        x |= xr;
        bl |= xr & rook_attacks_of(occ, q);
    }
    for (uint64_t b = a & (board->by_kind[KIND_BISHOP] | queens); b; b ^= 1ULL << highest_square(b)) {
        const int q = highest_square(b);
        const uint64_t xr = bishop_xray_of(occ, q) & ~(1ULL << q);
        x |= xr;
        bl |= xr & bishop_attacks_of(occ, q);
    }
    *xrays = x;
    *blockers = bl;
}

uint64_t xray_attacks(const board_t* board, int colour) {
    uint64_t x, b;
    xray_attacks_and_blockers(board, colour, &x, &b);
    return x;
}

uint64_t find_pinned_pieces(const board_t* board, uint64_t slider_mask, int colour, int square) {
    // The index is used as it comes, so a colour byte of 0x80 would read outside by_colour.
    const uint64_t own = board->by_colour[colour];
    const uint64_t enemy = board->by_colour[1 - colour];
    const uint64_t occ = own | enemy;
    const uint64_t queens = board->by_kind[KIND_QUEEN];
    uint64_t pinned = 0;

    const uint64_t straight = rook_xray_of(occ, square) & ~square_bit(square);
    uint64_t pinners = slider_mask & straight & enemy & (board->by_kind[KIND_ROOK] | queens);
    while (pinners) {
        const int t = highest_square(pinners);
        pinners &= ~square_bit(t);
        // Example: square e1 (4), own knight e2 (12) and enemy rook e8 (60) give e2. The ends add
        // nothing, since square was removed from straight and t holds an enemy piece.
        pinned |= own & straight & between_inclusive[square][t];
    }

    const uint64_t diagonal = bishop_xray_of(occ, square) & ~square_bit(square);
    pinners = slider_mask & diagonal & enemy & (board->by_kind[KIND_BISHOP] | queens);
    while (pinners) {
        const int t = highest_square(pinners);
        pinners &= ~square_bit(t);
        pinned |= own & diagonal & between_inclusive[square][t];
    }
    return pinned;
}
