// Endgame recognisers, drawish scaling and the fade toward the fifty-move rule.
#include "eval/endgame.h"

#include "board/tables.h"
#include "eval/eval_common.h"

// Decides or softens positions in which little material is left. When one side has only its king,
// evaluate asks evaluate_lone_king first, and a false result sends the position on through the
// normal terms. With one or two pieces on the board, evaluate later passes its score to
// scale_drawish_endings, whose rook and queen fortress tests read the attack maps, so those must
// be filled by then. fade_by_halfmove_clock runs last and shrinks what remains as the clock nears
// 100. Scores are seen from the side to move, s.
const int8_t kbnk_corner_table[64] = {
    35, 30, 25, 20, 15, 10, 5,  0,   // rank 1
    30, 25, 20, 15, 10, 5,  0,  5,   // rank 2
    25, 20, 15, 10, 5,  0,  5,  10,  // rank 3
    20, 15, 10, 5,  0,  5,  10, 15,  // rank 4
    15, 10, 5,  0,  5,  10, 15, 20,  // rank 5
    10, 5,  0,  5,  10, 15, 20, 25,  // rank 6
    5,  0,  5,  10, 15, 20, 25, 30,  // rank 7
    0,  5,  10, 15, 20, 25, 30, 35,  // rank 8
};

const uint64_t square_colour_mask[2] = {LIGHT_SQUARES, DARK_SQUARES};
const uint64_t corner_zone_ranks[2] = {rank_mask(6) | RANK_8, RANK_1 | rank_mask(1)};
const uint64_t wrong_bishop_mask_a[2] = {DARK_SQUARES, LIGHT_SQUARES};
const uint64_t wrong_bishop_mask_h[2] = {LIGHT_SQUARES, DARK_SQUARES};

namespace {

// The file of sq and its neighbours.
uint64_t file_and_neighbours(int sq) {
    // The shifted copies are masked because a bit leaving the h-file lands on the a-file of the
    // next rank, and the reverse. A square on the a-file thus yields files a and b only.
    const uint64_t f = FILE_A << (sq & 7);
    return f | ((f << 1) & FILE_A_CLEAR) | ((f >> 1) & FILE_H_CLEAR);
}

// Rank index of a relative rank (1..8) of colour c.
int rank_of_relative(int c, int relative) { return c ? 8 - relative : relative - 1; }
int relative_rank(int c, int sq) { return c ? 8 - (sq >> 3) : (sq >> 3) + 1; }

bool near(int king, int sq) { return king == sq || (king_attacks[sq] & square_bit(king)); }

// King and pawn against king: true with a draw when the lone king holds the
// pawn; false leaves the position to the normal evaluation.
bool king_pawn_king_draw(const board_t* board, int s, int T, int L, int pawn) {
    const int tk = highest_square(board->by_kind[KIND_KING] & board->by_colour[T]);
    const int lk = highest_square(board->by_kind[KIND_KING] & board->by_colour[L]);
    const int dir = T ? -8 : 8;
    const int rr = relative_rank(T, pawn);

    const uint64_t square = T ? pawn_square_black[pawn] : pawn_square_white[pawn];
    // With the pawn's side to move the lone king must already stand in the pawn's square; on its
    // own move it may step in. Otherwise no draw is claimed.
    const uint64_t lone_reach = s == T ? square_bit(lk) : king_attacks[lk];
    if (!(lone_reach & square)) return false;

    // Key squares lie two ranks ahead, on the pawn's file and its neighbours, and from the fifth
    // rank also one rank ahead. A white pawn on e4 (28) gives rank index (28 + 16) >> 3 = 5, so
    // d6, e6 and f6. A pawn on the seventh has none, as two ranks ahead would leave the board.
    uint64_t key_squares = 0;
    if (rr <= 6) key_squares |= rank_mask((pawn + 2 * dir) >> 3);
    if (rr == 5 || rr == 6) key_squares |= rank_mask((pawn + dir) >> 3);
    key_squares &= file_and_neighbours(pawn);

    const uint64_t front = rr <= 5 ? square_bit(pawn + dir) | square_bit(pawn + 2 * dir) : square_bit(pawn + dir);

    // The stronger king counts with its own square and, if it is to move, the neighbouring squares
    // the lone king does not guard. One key square in reach ends the draw claim.
    uint64_t strong = square_bit(tk);
    if (s == T) strong |= king_attacks[tk] & ~king_attacks[lk];
    if (strong & key_squares) return false;

    // The draw finally rests on the lone king standing in front of the pawn, or stepping there on
    // its move without entering the other king's reach.
    uint64_t lone = square_bit(lk);
    if (s == L) lone |= king_attacks[lk] & ~king_attacks[tk];
    return (lone & front) != 0;
}

// The rook ending with one pawn: true when one of the known drawing set-ups
// stands on the board.
bool rook_ending_draw(const board_t* board, int s, const attack_maps_t* maps, int A) {
    const int D = 1 - A;
    const uint64_t pawn_bit = board->by_kind[KIND_PAWN];
    const int pawn = highest_square(pawn_bit);
    const uint64_t rooks = board->by_kind[KIND_ROOK];
    const uint64_t a_rooks = rooks & board->by_colour[A], d_rooks = rooks & board->by_colour[D];
    const int ak = highest_square(board->by_kind[KIND_KING] & board->by_colour[A]);
    const int dk = highest_square(board->by_kind[KIND_KING] & board->by_colour[D]);

    // Nothing is settled while a rook is attacked or attacks.
    if (maps->rook[A] & (d_rooks | square_bit(dk))) return false;
    // The pawn is A's own, so it is a target for D's rook alone and is tested only here.
    if (maps->rook[D] & (a_rooks | square_bit(ak) | pawn_bit)) return false;

    const int file = pawn & 7;
    // Ranks are counted from A's side, so one set of rules serves both colours. On the e-file q
    // and q7 are e8 (60) and e7 (52) for White, e1 (4) and e2 (12) for Black.
    const int q = file + 8 * promotion_rank[A];
    const int q7 = file + 8 * rank_of_relative(A, 7);
    const int pr = relative_rank(A, pawn);
    const int akr = relative_rank(A, ak);
    const bool d_to_move = s == D;
    const bool near_q = near(dk, q), near_q7 = near(dk, q7);
    const bool pawn_wing = file <= 1 || file >= 6;
    const bool king_wing = (dk & 7) <= 1 || (dk & 7) >= 6;
    auto d_rook_on = [&](int relative) { return (d_rooks & rank_mask(rank_of_relative(A, relative))) != 0; };

    // The defender's rook holds the rank just ahead of the pawn while A's king is still no further
    // than the pawn. The next test is the same set-up one rank further back, with the king near
    // q7.
    if (near_q && pr == 5 && akr <= 5 && d_rook_on(6)) return true;
    if (near_q7 && pr == 4 && akr <= 5 && d_rook_on(5)) return true;
    // From A's first rank the rook can check from behind, but with A's king allowed level with the
    // pawn this counts only if the defender moves first.
    if (near_q && pr == 6 && akr <= 6 && d_rook_on(1) && d_to_move) return true;
    if (near_q7 && pr == 5 && akr <= 5 && d_rook_on(1) && d_to_move) return true;
    if (near_q && king_wing && pr == 6 && pawn_wing && akr <= 6 && d_rook_on(8)) return true;
    if (near_q && pr == 6 && !pawn_wing && akr <= 5 && d_rook_on(8) && d_to_move) return true;
    // Here the side to move does not matter, because A's king is still behind the pawn's rank.
    if (near_q && pr == 6 && !pawn_wing && akr <= 5 && d_rook_on(1)) return true;
    return false;
}

// Queen against a rook or bishop pawn on the seventh: true when the
// defending king holds the known fortress.
bool queen_pawn_fortress(const board_t* board, int s, const attack_maps_t* maps, int Q) {
    const int D = 1 - Q;
    const int pawn = highest_square(board->by_kind[KIND_PAWN]);
    const int file = pawn & 7;
    // XOR with 56 mirrors the rank and keeps the file: b7 (49) becomes b2 (9) for a black pawn.
    const int flip = D ? 56 : 0;  // squares below are named for a white pawn
    const int f = pawn + (D ? -8 : 8);
    const int qk = highest_square(board->by_kind[KIND_KING] & board->by_colour[Q]);
    const int dk = highest_square(board->by_kind[KIND_KING] & board->by_colour[D]);
    auto sq = [flip](int white_square) { return square_bit(white_square ^ flip); };

    const uint64_t d_reach = s == D ? king_zone2[dk] : king_attacks[dk];
    if ((maps->queen[Q] | king_attacks[qk]) & (square_bit(pawn) | square_bit(f)) & ~d_reach) return false;

    // a7/h7/c7/f7 as seen from White: b7 = 49, b8 = 57, a8 = 56 and so on.
    uint64_t fortress, area;
    // fortress lists the squares for the defending king, area those the queen's king must not
    // reach in time. The default case is the f-file, since scale_drawish_endings lets only files
    // a, c, f and h through.
    switch (file) {
        case 0: fortress = sq(49) | sq(57) | sq(56); area = sq(41) | sq(50); break;
        case 7: fortress = sq(54) | sq(62) | sq(63); area = sq(46) | sq(53); break;
        case 2: fortress = sq(57) | sq(56); area = sq(49) | sq(41) | sq(51); break;
        default: fortress = sq(62) | sq(63); area = sq(54) | sq(46) | sq(52); break;
    }

    uint64_t q_reach;
    // With the defender already inside, the queen's king counts only where it stands. With the
    // defender still outside, that king gets one extra step and the queen must not attack any
    // fortress square.
    if (fortress & square_bit(dk)) {
        q_reach = square_bit(qk);
    } else {
        if (maps->queen[Q] & fortress) return false;
        q_reach = square_bit(qk) | king_attacks[qk];
    }

    // The queen's side gains a tempo when it is to move, so the forbidden area widens: to
    // king_zone2 of its squares for a rook pawn, or by their neighbours for a bishop pawn.
    if (s == Q) {
        uint64_t grown = file == 0 || file == 7 ? 0 : area;
        for (uint64_t a = area; a;) {
            const int t = highest_square(a);
            a ^= square_bit(t);
            grown |= file == 0 || file == 7 ? king_zone2[t] : king_attacks[t];
        }
        area = grown;
    }
    return !(q_reach & area);
}

}  // namespace

// At least one side must be down to a single unit; L is that side and T the other. *verdict is
// written only when the result is true.
bool evaluate_lone_king(const board_t* board, int s, const eval_counts_t* counts,
                        const int32_t king_sq[2], int* verdict) {
    const bool white_alone = popcount64(board->by_colour[0]) == 1;
    const bool black_alone = popcount64(board->by_colour[1]) == 1;
    if (white_alone && black_alone) {
        *verdict = 0;
        return true;
    }
    const int L = white_alone ? 0 : 1, T = 1 - L;
    const uint64_t knights = board->by_kind[KIND_KNIGHT], bishops = board->by_kind[KIND_BISHOP];

    if (counts->P[T] == 0) {
        // One minor piece, or knights alone in whatever number, counts as a draw.
        if ((counts->M[T] == 1 && counts->R[T] == 0) || (counts->R[T] == 0 && !bishops)) {
            *verdict = 0;
            return true;
        }
        const int lk = king_sq[L];
        int v;
        if (knights && bishops) {
            // Mate comes only in a corner of the bishop's colour.
            const int corner_sq = (bishops & DARK_SQUARES) ? lk : (lk ^ 7);
            v = 10 * kbnk_corner_table[corner_sq];
        } else {
            // The bonus grows toward the first and last ranks: 12 on the two middle ranks (12 * 3
            // - 42 = -6, made positive and doubled), 84 on ranks 1 and 8.
            const int edge = 12 * (lk >> 3) - 42;
            v = board->material[T] + 2 * (edge < 0 ? -edge : edge);
        }
        v -= 8 * king_distance(king_sq[0], king_sq[1]);
        *verdict = s == T ? v : -v;
        return true;
    }

    if (counts->R[T] != 0 || knights) return false;

    const uint64_t pawns = board->by_kind[KIND_PAWN] & board->by_colour[T];
    const uint64_t own_bishops = bishops & board->by_colour[T];
    const uint64_t lone_king = square_bit(king_sq[L]);
    // For white pawns the lone king must be on a7, a8, b7 or b8, where it cannot be driven from
    // the corner. The bishop test also passes when there is no bishop, so bare a-pawns are drawn
    // too.
    if (!(pawns & ~FILE_A) && !(own_bishops & ~wrong_bishop_mask_a[T]) &&
        (lone_king & corner_zone_ranks[T] & (FILE_A | FILE_A << 1))) {
        *verdict = 0;
        return true;
    }
    if (!(pawns & ~FILE_H) && !(own_bishops & ~wrong_bishop_mask_h[T]) &&
        (lone_king & corner_zone_ranks[T] & (FILE_H | FILE_H >> 1))) {
        *verdict = 0;
        return true;
    }

    if (counts->P[T] == 1 && counts->M[T] == 0 && king_pawn_king_draw(board, s, T, L, highest_square(pawns))) {
        *verdict = 0;
        return true;
    }
    return false;
}

int scale_drawish_endings(const board_t* board, int s, const eval_counts_t* counts,
                          const int32_t king_sq[2], const attack_maps_t* maps, int score,
                          bool* return_now) {
    *return_now = false;
    const int o = 1 - s;
    const int n = counts->pieces[0] + counts->pieces[1];
    const uint64_t pawns = board->by_kind[KIND_PAWN];
    const uint64_t knights = board->by_kind[KIND_KNIGHT], bishops = board->by_kind[KIND_BISHOP];
    const int pawn_count = counts->P[0] + counts->P[1];

    if (n == 1) {
        if (score > 0 && counts->M[s] == 1) {
            if (counts->P[s] == 0) return 0;
            const uint64_t own_pawns = pawns & board->by_colour[s];
            uint64_t mask = 0;
            if (own_pawns & FILE_A) mask |= wrong_bishop_mask_a[s];
            if (own_pawns & FILE_H) mask |= wrong_bishop_mask_h[s];
            // Pawns on both the a- and h-files fill the whole mask, as one of them queens on the
            // bishop's colour; the score then stands. Otherwise a bishop on the mask cuts 300 to
            // 30.
            if (mask != ~0ULL && (bishops & mask)) score /= 10;
            return score;
        }
        if (board->by_kind[KIND_QUEEN] && pawn_count == 1) {
            const int Q = (board->by_kind[KIND_QUEEN] & board->by_colour[0]) ? 0 : 1;
            const int pawn = highest_square(pawns);
            const int file = pawn & 7;
            const bool defender_pawn = (pawns & board->by_colour[1 - Q]) != 0;
            const bool on_seventh = relative_rank(1 - Q, pawn) == 7;
            const bool fortress_file = file == 0 || file == 2 || file == 5 || file == 7;
            if (defender_pawn && on_seventh && fortress_file && queen_pawn_fortress(board, s, maps, Q)) {
                *return_now = true;
                return 0;
            }
        }
        return score;
    }

    if (n != 2) return score;

    if (!pawns) {
        // Material is dropped here and only king placement counts, from -12 to 12: a king on e4
        // against one on a8 gives 12 - 0.
        if ((counts->M[0] == 1 && counts->M[1] == 1) || !board->by_kind[KIND_QUEEN])
            return centre_table[king_sq[s]] - centre_table[king_sq[o]];
        return score;
    }

    if (counts->M[0] == 1 && counts->M[1] == 1) {
        if (popcount64(bishops) == 2) {
            // Exactly one bishop on a light square means the two run on opposite colours.
            if (popcount64(bishops & LIGHT_SQUARES) == 1) score /= 4;
        } else if (bishops) {
            const int knight_file = highest_square(knights) & 7;
            if ((!(pawns & FILES_E_TO_H) && knight_file <= 3) || (!(pawns & FILES_A_TO_D) && knight_file >= 4))
                score /= 2;
        }
        return score;
    }

    if (counts->R[0] > 0 && counts->R[1] > 0) {
        if (!board->by_kind[KIND_ROOK]) return score / 4;
        if (pawn_count != 1) return score;
        const int A = (pawns & board->by_colour[0]) ? 0 : 1;
        if (rook_ending_draw(board, s, maps, A)) {
            *return_now = true;
            return 0;
        }
        const int q = (highest_square(pawns) & 7) + 8 * promotion_rank[A];
        if (king_distance(king_sq[1 - A], q) <= 1) score /= 2;
    }
    return score;
}

int fade_by_halfmove_clock(const game_t* game, int score) {
    // The clock is read at ply_count - 1, so a game without plies has to leave first.
    if (game->ply_count == 0) return score;
    const int clock = game->halfmove_clock[game->ply_count - 1];
    if (clock <= FIFTY_FADE_START) return score;
    // Past the fifty-move limit the score stays at 0 rather than changing sign.
    const int factor = clock < 100 ? 100 - clock : 0;
    // The divisor equals 100 - FIFTY_FADE_START, so the fade starts without a jump: clock 80 keeps
    // the full score, 81 gives 19/20, 90 a half. The two numbers must change together.
    return factor * score / 20;
}
