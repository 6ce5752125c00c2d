#include "board/makemove.h"

#include <cassert>

#include "board/attacks.h"
#include "board/tables.h"

namespace {

// Takes the piece on the capture square off the board and returns its code
// (0 when the square is empty).
inline int remove_captured(board_t* b, int capsq) {
    const int code = piece_on(b, capsq);
    if (code) {
        const uint64_t bit = 1ULL << capsq;
        const int cc = code >> 7;
        const int ck = piece_kind_index[code & 0x3F];
        b->by_colour[cc] &= ~bit;
        b->by_kind[ck] &= ~bit;
        b->unmoved &= ~bit;
        b->material[cc] = (int16_t)(b->material[cc] - piece_value[piece_value_index[code & 0x3F]]);
        const uint64_t z = zobrist_keys[zobrist_slot(cc, ck, capsq)];
        b->key ^= z;
        if (ck == KIND_PAWN) b->pawn_key ^= z;
    }
    return code;
}

// The pawn of colour index c on to becomes the promotion piece.
inline void promote(board_t* b, int c, int to, int promo) {
    const uint64_t to_bit = 1ULL << to;
    b->by_colour[c] &= ~to_bit;
    b->by_kind[KIND_PAWN] &= ~to_bit;
    b->material[c] = (int16_t)(b->material[c] - piece_value[1]);
    const uint64_t zp = zobrist_keys[zobrist_slot(c, KIND_PAWN, to)];
    b->key ^= zp;
    b->pawn_key ^= zp;
    const int pk = piece_kind_index[promo & 0x3F];
    const int pc = promo >> 7;
    b->by_colour[pc] |= to_bit;
    b->by_kind[pk] |= to_bit;
    b->material[pc] = (int16_t)(b->material[pc] + piece_value[piece_value_index[promo & 0x3F]]);
    b->key ^= zobrist_keys[zobrist_slot(pc, pk, to)];
}

// The rook's half of a castling move by colour index c, the king gone to to.
inline void castle_rook(board_t* b, int c, int to) {
    b->castled[c] = 1;
    const bool king_side = (to & 7) == 6;
    const uint64_t rooks = (uint64_t)(king_side ? CASTLE_KING_SIDE : CASTLE_QUEEN_SIDE) << (56 * c);
    b->by_kind[KIND_ROOK] ^= rooks;
    b->by_colour[c] ^= rooks;
    b->unmoved &= ~rooks;
    b->key ^= zobrist_keys[ZOBRIST_ROOK_PAIRS + 2 * c + (king_side ? 1 : 0)];
}

// The XOR of the keys of the pawns on the board.
uint64_t pawn_keys(const board_t* b) {
    uint64_t key = 0;
    for (int c = 0; c < 2; c++)
        for (uint64_t p = b->by_kind[KIND_PAWN] & b->by_colour[c]; p; p &= p - 1)
            key ^= zobrist_keys[zobrist_slot(c, KIND_PAWN, lowest_square(p))];
    return key;
}

// Whether the king of the colour (byte) stands attacked.
bool king_attacked(const board_t* b, int colour) {
    const uint64_t kings = b->by_kind[KIND_KING] & b->by_colour[colour >> 7];
    return kings && square_attacked(b, highest_square(kings), colour ^ COLOUR_BLACK);
}

// Whether the move of colour index c just made checks the king on K: S holds
// the squares the move changed (from, to, and the pawn taken en passant).
// Two ray shortcuts settle most moves before any attack lookup.
inline uint8_t gives_check(const board_t* b, int c, int K, int piece, int promo, bool castles, int to,
                           uint64_t S) {
    if (!castles && !(S & queen_knight_rays[K])) return 0;
    if (((piece | promo) & PIECE_KNIGHT) && (knight_attacks[to] >> K & 1)) return 1;
    if (!castles && !(S & queen_rays[K])) return 0;
    // Only lines through a changed square can bring a new attack: the moved
    // piece itself, a slider uncovered behind the from-square or the taken
    // pawn, or the castled rook.
    const uint64_t occ = b->by_colour[0] | b->by_colour[1];
    const uint64_t mine = b->by_colour[c];
    const uint64_t queens = b->by_kind[KIND_QUEEN];
    const uint64_t straight = file_attacks[K][0] | rank_attacks[K][0];
    const uint64_t diagonal = diag_attacks[K][0] | antidiag_attacks[K][0];
    const uint64_t rq = mine & (b->by_kind[KIND_ROOK] | queens);
    const uint64_t bq = mine & (b->by_kind[KIND_BISHOP] | queens);
    if ((castles || (S & straight)) && (rq & straight) && (rook_attacks_of(occ, K) & rq)) return 1;
    if ((S & diagonal) && (bq & diagonal) && (bishop_attacks_of(occ, K) & bq)) return 1;
    if ((piece & PIECE_PAWN) && !promo) return (uint8_t)((pawn_attacks_set(1ULL << to, c) >> K) & 1);
    return 0;
}

}  // namespace

uint8_t make_move(game_t* game, move_t move) {
    // The stacks are fixed; a move that would not fit is refused untouched.
    if (game->ply_count + 1 >= game->capacity) return MOVE_REFUSED;

    board_t* const b = game->cur + 1;
    *b = *game->cur;
    game->cur = b;
    __builtin_prefetch(b + 1);

    const int piece = move_piece(move);
    const int c = piece >> 7;
    const int from = move_from(move);
    const int to = move_to(move);
    const int k = piece_kind_index[piece & 0x3F];
    const uint64_t zmove = zobrist_keys[zobrist_slot(c, k, from)] ^ zobrist_keys[zobrist_slot(c, k, to)];
    // The repetition entry of a quiet move's new key, fetched while the board is updated.
    __builtin_prefetch(&game->repetition_counts[(b->key ^ zmove ^ zobrist_keys[ZOBRIST_SIDE] ^
                                                 zobrist_keys[ZOBRIST_EP + b->ep_square]) & 0xFFFF]);

    if (move & MOVE_CAPTURE) {
        const int code = remove_captured(b, move_capture_square(move));
        move = (move & ~MOVE_CAPTURED_MASK) | ((move_t)code << MOVE_CAPTURED_SHIFT);
    }

    game->move_stack[game->ply_count] = move;
    game->ply_count++;
    game->halfmove_clock[game->ply_count] =
        (move & IRREVERSIBLE_MOVE_MASK) ? 0 : (uint16_t)(game->halfmove_clock[game->ply_count - 1] + 1);

    const uint64_t ft = (1ULL << from) | (1ULL << to);
    b->by_colour[c] ^= ft;
    b->by_kind[k] ^= ft;
    b->unmoved &= ~ft;
    b->key ^= zmove;
    if (k == KIND_PAWN) b->pawn_key ^= zmove;

    const int new_ep = move_new_ep_square(move);
    if (b->ep_square != new_ep) {
        b->key ^= zobrist_keys[ZOBRIST_EP + b->ep_square] ^ zobrist_keys[ZOBRIST_EP + new_ep];
        b->ep_square = (int8_t)new_ep;
    }

    const int promo = move_promotion(move);
    if (promo) promote(b, c, to, promo);

    const bool castles = move_castle_mask(move) != 0;
    if (castles) castle_rook(b, c, to);

    game->side ^= COLOUR_BLACK;
    b->key ^= zobrist_keys[ZOBRIST_SIDE];
    game->repetition_counts[b->key & 0xFFFF]++;

    // In-check flag of the side now to move.
    const uint64_t their_kings = b->by_colour[c ^ 1] & b->by_kind[KIND_KING];
    uint8_t check = 0;
    if (their_kings) {
        const int capsq = move_capture_square(move);
        const uint64_t changed = capsq != to ? ft | (1ULL << capsq) : ft;
        check = gives_check(b, c, highest_square(their_kings), piece, promo, castles, to, changed);
    }
    b->in_check = check;
    assert(board_is_consistent(game));
    return check;
}

void unmake_move(game_t* game) {
    if (game->ply_count == 0) return;
    game->repetition_counts[game->cur->key & 0xFFFF]--;
    game->cur--;
    game->side ^= COLOUR_BLACK;
    game->ply_count--;
}

bool board_is_consistent(const game_t* game) {
    const board_t* b = game->cur;
    const uint64_t white = b->by_colour[0], black = b->by_colour[1];
    if (white & black) return false;
    uint64_t kinds = 0;
    for (int k = 0; k < 6; k++) {
        if (kinds & b->by_kind[k]) return false;
        kinds |= b->by_kind[k];
    }
    if (kinds != (white | black)) return false;

    if (b->key != compose_key(b, game->side)) return false;
    const board_t* first = game->board_stack;
    if ((b->pawn_key ^ pawn_keys(b)) != (first->pawn_key ^ pawn_keys(first))) return false;
    for (int c = 0; c < 2; c++) {
        int material = 0;
        for (int k = KIND_PAWN; k < KIND_KING; k++)
            material += piece_value[k + 1] * popcount64(b->by_kind[k] & b->by_colour[c]);
        if (b->material[c] != material) return false;
    }

    if (b->ep_square && (b->ep_square >> 3) != (game->side ? 2 : 5)) return false;
    // make_move reads the in-check flag off the lines the move changed, which
    // tells the truth after a legal move from a legal position only: not when
    // the mover's king is left attacked (a move about to be taken back) nor
    // when the side to move was in check already (moves made as received,
    // without a legality test).
    const int us = game->side, them = game->side ^ COLOUR_BLACK;
    if (king_attacked(b, them)) return true;
    if (game->ply_count > 0 && king_attacked(b - 1, us)) return true;
    return b->in_check == (king_attacked(b, us) ? 1 : 0);
}
