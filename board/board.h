// Board record, piece codes, move word, move list and Zobrist keys.
#pragma once

#include <cstdint>
#include <cstdio>

using bitboard_t = uint64_t;
using move_t = uint64_t;

// Colours as bytes (also the side to move and the colour bit of piece codes).
constexpr int COLOUR_WHITE = 0;
constexpr int COLOUR_BLACK = 0x80;

// Piece codes: one bit per kind, plus the colour bit.
constexpr uint8_t PIECE_PAWN = 0x01;
constexpr uint8_t PIECE_KNIGHT = 0x02;
constexpr uint8_t PIECE_BISHOP = 0x04;
constexpr uint8_t PIECE_ROOK = 0x08;
constexpr uint8_t PIECE_QUEEN = 0x10;
constexpr uint8_t PIECE_KING = 0x20;

// Kind indices (into board_t.by_kind).
constexpr int KIND_PAWN = 0;
constexpr int KIND_KNIGHT = 1;
constexpr int KIND_BISHOP = 2;
constexpr int KIND_ROOK = 3;
constexpr int KIND_QUEEN = 4;
constexpr int KIND_KING = 5;

// By the kind bits of a code (code & 0x3f); 0 for anything else.
inline constexpr uint8_t piece_kind_index[64] = {
    0, 0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
    4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr uint8_t piece_value_index[64] = {
    0, 1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
    5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr int32_t piece_value[6] = {0, 100, 325, 325, 550, 975};

extern const char* const piece_letters[6];
extern const char* const promotion_letters[6];
extern const char* const file_names[8];
extern const char* const rank_names[8];
extern const char* const square_names[64];
extern const char kind_letters_lower[7];  // "pnbrqk"

struct board_t {
    uint64_t by_kind[6];
    uint64_t unmoved;
    uint64_t by_colour[2];
    uint64_t key;
    uint64_t pawn_key;
    int16_t material[2];
    int8_t ep_square;
    uint8_t in_check;
    uint8_t castled[2];
};
static_assert(sizeof(board_t) == 96, "board_t is a 96-byte record");

// Move word layout.
constexpr int MOVE_PIECE_SHIFT = 0;
constexpr int MOVE_FROM_SHIFT = 8;
constexpr int MOVE_TO_SHIFT = 16;
constexpr int MOVE_CAPSQ_SHIFT = 24;
constexpr int MOVE_PROMO_SHIFT = 32;
constexpr int MOVE_CASTLE_SHIFT = 40;
constexpr int MOVE_CAPTURED_SHIFT = 48;
constexpr int MOVE_NEWEP_SHIFT = 56;
constexpr move_t MOVE_CAPTURE = 0x4000000000000000ULL;
constexpr move_t MOVE_CAPTURED_MASK = 0xFFULL << MOVE_CAPTURED_SHIFT;
// A capture or a pawn move: either bit resets the half-move clock.
constexpr move_t IRREVERSIBLE_MOVE_MASK = MOVE_CAPTURE | PIECE_PAWN;

constexpr uint8_t CASTLE_KING_SIDE = 0xA0;
constexpr uint8_t CASTLE_QUEEN_SIDE = 0x09;

inline int move_piece(move_t m) { return (int)(m & 0xFF); }
inline int move_from(move_t m) { return (int)((m >> MOVE_FROM_SHIFT) & 0xFF); }
inline int move_to(move_t m) { return (int)((m >> MOVE_TO_SHIFT) & 0xFF); }
inline int move_capture_square(move_t m) { return (int)((m >> MOVE_CAPSQ_SHIFT) & 0xFF); }
inline int move_promotion(move_t m) { return (int)((m >> MOVE_PROMO_SHIFT) & 0xFF); }
inline int move_castle_mask(move_t m) { return (int)((m >> MOVE_CASTLE_SHIFT) & 0xFF); }
inline int move_captured(move_t m) { return (int)((m >> MOVE_CAPTURED_SHIFT) & 0xFF); }
inline int move_new_ep_square(move_t m) { return (int)((m >> MOVE_NEWEP_SHIFT) & 0x3F); }
inline bool move_is_capture(move_t m) { return (m & MOVE_CAPTURE) != 0; }

inline constexpr move_t make_move_word(int piece, int from, int to, int capsq, int promo, int castle,
                                       int new_ep, bool capture) {
    return (move_t)piece | ((move_t)from << MOVE_FROM_SHIFT) | ((move_t)to << MOVE_TO_SHIFT) |
           ((move_t)capsq << MOVE_CAPSQ_SHIFT) | ((move_t)promo << MOVE_PROMO_SHIFT) |
           ((move_t)castle << MOVE_CASTLE_SHIFT) | ((move_t)new_ep << MOVE_NEWEP_SHIFT) |
           (capture ? MOVE_CAPTURE : 0);
}

// MAX_MOVES bounds the legal moves of any position. Pseudo-legal lists of
// set-up positions can be longer, so the array holds the largest pseudo-legal
// list a position the FEN check accepts can produce (16 units a side).
constexpr int MAX_MOVES = 218;
constexpr int MOVE_LIST_CAPACITY = 512;

struct move_list_t {
    move_t moves[MOVE_LIST_CAPACITY];
    int32_t count;
};

// Castling rights: king square and rook home square, both still unmoved.
// [colour index] king side, [2 + colour index] queen side.
inline constexpr uint64_t castle_masks[4] = {0x90ULL, 0x9000000000000000ULL, 0x11ULL, 0x1100000000000000ULL};

// Squares by name.
enum square_name_t : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};

constexpr uint64_t square_bit(int square) { return 1ULL << square; }

// Blocks of the Zobrist key table. The piece keys are indexed by zobrist_slot;
// the evaluation's cache keys reuse the kings' blocks as salts.
constexpr int ZOBRIST_PIECES = 0;  // 768 keys: 384 x colour index + 64 x kind index + square
constexpr int ZOBRIST_SIDE = 769;  // black to move
constexpr int ZOBRIST_ROOK_PAIRS = 772;  // + 2 x colour index + (1 king side, 0 queen side)
constexpr int ZOBRIST_EP = 776;  // + en-passant square (0 for none)
constexpr int ZOBRIST_SLOTS = 840;

// Colour index 0 (white) or 1 (black), kind index 0..5.
constexpr int zobrist_slot(int colour_idx, int kind_idx, int square) {
    return ZOBRIST_PIECES + 384 * colour_idx + 64 * kind_idx + square;
}

struct zobrist_table_t {
    uint64_t v[ZOBRIST_SLOTS];
};

// Fixed values, made at compile time from a splitmix64 counter.
constexpr zobrist_table_t build_zobrist_keys() {
    zobrist_table_t t{};
    uint64_t state = 0x5645534B2D4B4559ULL;
    auto next = [&state]() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    for (int i = ZOBRIST_PIECES; i < ZOBRIST_PIECES + 768; i++) t.v[i] = next();
    // Slots 768 (white to move), 770 and 771 stay 0.
    t.v[ZOBRIST_SIDE] = next();
    // Rook pairs: slot(rook, corner) ^ slot(rook, square beside the castled king).
    t.v[ZOBRIST_ROOK_PAIRS + 0] = t.v[zobrist_slot(0, KIND_ROOK, A1)] ^ t.v[zobrist_slot(0, KIND_ROOK, D1)];
    t.v[ZOBRIST_ROOK_PAIRS + 1] = t.v[zobrist_slot(0, KIND_ROOK, H1)] ^ t.v[zobrist_slot(0, KIND_ROOK, F1)];
    t.v[ZOBRIST_ROOK_PAIRS + 2] = t.v[zobrist_slot(1, KIND_ROOK, A8)] ^ t.v[zobrist_slot(1, KIND_ROOK, D8)];
    t.v[ZOBRIST_ROOK_PAIRS + 3] = t.v[zobrist_slot(1, KIND_ROOK, H8)] ^ t.v[zobrist_slot(1, KIND_ROOK, F8)];
    for (int sq = 0; sq < 64; sq++) {
        const bool ep_rank = (sq >= A3 && sq <= H3) || (sq >= A6 && sq <= H6);
        t.v[ZOBRIST_EP + sq] = ep_rank ? next() : 0;
    }
    return t;
}
inline constexpr zobrist_table_t zobrist_table = build_zobrist_keys();
inline constexpr const uint64_t* zobrist_keys = zobrist_table.v;

inline int colour_index(int colour_byte) { return colour_byte >> 7; }

// Bit helpers on the hot path.
inline int highest_square(uint64_t b) { return 63 - __builtin_clzll(b); }
inline int lowest_square(uint64_t b) { return __builtin_ctzll(b); }
inline int popcount64(uint64_t b) { return __builtin_popcountll(b); }

// The code of the piece on a square, 0 when empty.
inline int piece_on(const board_t* board, int square) {
    const uint64_t bit = 1ULL << square;
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    if (!(occ & bit)) return 0;
    int code = 0;
    for (int k = 0; k < 6; k++) {
        if (board->by_kind[k] & bit) {
            code = 1 << k;
            break;
        }
    }
    if (board->by_colour[1] & bit) code |= COLOUR_BLACK;
    return code;
}

void clear_board(board_t* board);
void put_piece(board_t* board, int square, uint8_t code);
void recount_material(board_t* board);
void set_initial_position(board_t* board);

// Key composed from scratch (pieces, side, en passant), for checks; side is
// the side to move as a byte (0 or 0x80).
uint64_t compose_key(const board_t* board, int side);
