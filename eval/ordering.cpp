// Square tables for move ordering, copied from the root position's caches.
#include <cstring>

#include "eval/eval_common.h"

static void copy_pair(game_t* game, int kind, const pst_entry_t* entry) {
    if (!entry) return;
    memcpy(game->ordering_tables[kind][0], entry->white, 64);
    memcpy(game->ordering_tables[kind][1], entry->black, 64);
}

void prepare_ordering_tables(game_t* game) {
    memset(game->ordering_tables, 0, sizeof(game->ordering_tables));
    const board_t* board = game->cur;
    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    const int32_t king_sq[2] = {king_square_of(board, 0), king_square_of(board, 1)};

    // Run for their side effect: the root's pairs are then in the caches.
    attack_maps_t maps{};
    evaluate_rooks(game, entry, king_sq, maps.rook, maps.rook_xray);
    evaluate_knights(game, entry, king_sq, maps.knight);
    evaluate_bishops(game, entry, king_sq, maps.bishop, maps.bishop_xray);

    copy_pair(game, KIND_ROOK, pst_cache_probe(game->rook_tables, rook_table_key(board, king_sq)));
    copy_pair(game, KIND_BISHOP, pst_cache_probe(game->bishop_tables, bishop_table_key(board)));
    copy_pair(game, KIND_KNIGHT, pst_cache_probe(game->knight_tables, board->pawn_key));
}
