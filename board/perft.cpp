/*
 * Counts the leaves of the legal move tree by making and unmaking the generated moves. perft is
 * the same walk without a callback, and the two functions call each other, one ply shallower each
 * time, until depth 1, where a legal move counts as one leaf. Generated moves may leave the own
 * king attacked, so mover_in_check is asked after make_move, when game->side already names the
 * opponent.
 */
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

uint64_t perft_divide(game_t* game, int depth, perft_move_fn_t on_root_move, void* context) {
    if (depth <= 0) return 1;
    const board_t* b = game->cur;
    move_list_t list;
    generate_moves(&list, b, game->side);
    const int us = game->side >> 7;
    const uint64_t kings = b->by_colour[us] & b->by_kind[KIND_KING];
    const int king = kings ? highest_square(kings) : 0;
    // A move can expose its own king only when in check, when the king
    // moves, when it takes en passant, or when a pinned piece moves.
    const uint64_t risky = b->in_check ? ~0ULL : (find_pinned_pieces(b, ~0ULL, us, king) | kings);
    uint64_t nodes = 0;
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        // A refused move is skipped without unmake_move; only accepted moves are taken back.
        if (make_move(game, m) == MOVE_REFUSED) continue;
        const bool test = ((risky >> move_from(m)) & 1) || move_capture_square(m) != move_to(m);
        if (!(test && mover_in_check(game))) {
            const uint64_t n = depth == 1 ? 1 : perft(game, depth - 1);
            nodes += n;
            if (on_root_move) on_root_move(context, m, n);
        }
        unmake_move(game);
    }
    return nodes;
}

uint64_t perft(game_t* game, int depth) { return perft_divide(game, depth, nullptr, nullptr); }
