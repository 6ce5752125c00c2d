#include "board/perft.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"

bool mover_in_check(const game_t* game) {
    const board_t* b = game->cur;
    const int mover = (game->side ^ COLOUR_BLACK) >> 7;
    const uint64_t kings = b->by_colour[mover] & b->by_kind[KIND_KING];
    return kings && square_attacked(b, highest_square(kings), game->side);
}

// Own pieces that stand alone between the own king and an enemy slider.
static uint64_t pinned_pieces(const board_t* b, int us, int king) {
    const uint64_t own = b->by_colour[us];
    const uint64_t enemy = b->by_colour[us ^ 1];
    const uint64_t occ = own | enemy;
    const uint64_t queens = b->by_kind[KIND_QUEEN];
    uint64_t snipers = enemy & (((file_attacks[king][0] | rank_attacks[king][0]) & (b->by_kind[KIND_ROOK] | queens)) |
                                ((diag_attacks[king][0] | antidiag_attacks[king][0]) & (b->by_kind[KIND_BISHOP] | queens)));
    uint64_t pinned = 0;
    while (snipers) {
        const int s = highest_square(snipers);
        snipers ^= 1ULL << s;
        const uint64_t between = between_inclusive[king][s] & occ & ~(1ULL << king) & ~(1ULL << s);
        if (between && !(between & (between - 1))) pinned |= between & own;
    }
    return pinned;
}

uint64_t perft(game_t* game, int depth) {
    if (depth <= 0) return 1;
    const board_t* b = game->cur;
    move_list_t list;
    generate_moves(&list, b, game->side);
    const int us = game->side >> 7;
    const uint64_t kings = b->by_colour[us] & b->by_kind[KIND_KING];
    const int king = kings ? highest_square(kings) : 0;
    // A move can expose its own king only when in check, when the king
    // moves, when it takes en passant, or when a pinned piece moves.
    const uint64_t risky = b->in_check ? ~0ULL : (pinned_pieces(b, us, king) | kings);
    uint64_t nodes = 0;
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        if (make_move(game, m) == MOVE_REFUSED) continue;
        const bool test = ((risky >> move_from(m)) & 1) || move_capture_square(m) != move_to(m);
        if (!(test && mover_in_check(game))) nodes += depth == 1 ? 1 : perft(game, depth - 1);
        unmake_move(game);
    }
    return nodes;
}
