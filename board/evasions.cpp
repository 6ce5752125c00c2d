/*
 * Generates the replies to a check by choosing movers and target squares for the masked move
 * generator. It first finds the checking pieces, then splits by their number: two or more leave
 * only king moves, while one can also be captured or blocked. The list's count is not reset here.
 */
#include "board/attacks.h"
#include "board/movegen.h"
#include "board/tables.h"

void generate_evasions(move_list_t* list, const board_t* board, int side) {
    const int c = side >> 7;
    const uint64_t own = board->by_colour[c];
    const uint64_t enemy = board->by_colour[c ^ 1];
    const uint64_t occ = own | enemy;
    const uint64_t kings = own & board->by_kind[KIND_KING];
    if (!kings) return;
    const int k = highest_square(kings);
    const uint64_t kbit = 1ULL << k;
    const uint64_t queens = board->by_kind[KIND_QUEEN];

    const uint64_t rook_lines = rook_attacks_of(occ, k);
    const uint64_t bishop_lines = bishop_attacks_of(occ, k);
    // Holds every target the passes below need, apart from en passant: king steps, squares between
    // king and slider, and checkers, including knights.
    const uint64_t V = ((rook_lines | bishop_lines) & ~own) | (enemy & knight_attacks[k]);
    const uint64_t pawn_checkers = c ? black_pawn_attacks(kbit) : white_pawn_attacks(kbit);
    const uint64_t D = enemy & ((knight_attacks[k] & board->by_kind[KIND_KNIGHT]) |
                                (king_attacks[k] & board->by_kind[KIND_KING]) |
                                (rook_lines & (board->by_kind[KIND_ROOK] | queens)) |
                                (bishop_lines & (board->by_kind[KIND_BISHOP] | queens)) |
                                (pawn_checkers & board->by_kind[KIND_PAWN]));

    const int enemy_colour = side ^ COLOUR_BLACK;
    // Clearing the lowest bit leaves something only when there are at least two checkers; one or
    // none gives 0.
    if (D & (D - 1)) {
        const uint64_t A = attacked_squares(board, enemy_colour);
        if (V & ~A) generate_moves_masked(list, board, kings, V & ~A, side, PROMO_ALL);
        return;
    }

    uint64_t done = 0;
    // An en-passant capture lands behind the checking pawn, not on it, so the capture pass on D
    // would miss it.
    if (board->ep_square && (k >> 3) == ep_check_rank[c] &&
        (king_attacks[k] & enemy & board->by_kind[KIND_PAWN])) {
        done = 1ULL << board->ep_square;
        generate_moves_masked(list, board, ~0ULL, done, side, PROMO_ALL);
    }

    generate_moves_masked(list, board, ~0ULL, V & D, side, PROMO_ALL);

    const uint64_t A = attacked_squares(board, enemy_colour);
    generate_moves_masked(list, board, kings, V & ~D & ~A, side, PROMO_ALL);

    // Example: a king on e1 (4) checked by a rook on e4 (28) leaves e2 and e3 to block on. An
    // adjacent checker leaves no square.
    if (D) {
        const int checker = highest_square(D);
        // The en-passant square may also lie on the checking line: its moves are listed already.
        const uint64_t B = between_inclusive[k][checker] & ~D & ~kbit & V & ~occ & ~done;
        if (B) generate_moves_masked(list, board, ~kings, B, side, PROMO_ALL);
    }
}
