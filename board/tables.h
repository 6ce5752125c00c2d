// Start-up lookup tables: square geometry, slider lines by 6-bit pattern,
// piece steps, between sets and rule-of-the-square masks.
#pragma once

#include <cstdint>

#include "board/board.h"

// Files, ranks and regions as square sets: the one place each is written.
constexpr uint64_t FILE_A = 0x0101010101010101ULL;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t FILE_A_CLEAR = ~FILE_A;  // every file but a
constexpr uint64_t FILE_H_CLEAR = ~FILE_H;  // every file but h
constexpr uint64_t EDGE_FILES = FILE_A | FILE_H;
constexpr uint64_t FILES_B_TO_G = ~EDGE_FILES;
// The multiplication copies the low byte pattern into all eight ranks; 0x0F sets files a to d.
constexpr uint64_t FILES_A_TO_D = FILE_A * 0x0F;
constexpr uint64_t FILES_E_TO_H = FILE_A * 0xF0;

// Ranks count from 0, so rank 8 is rank_mask(7); a larger argument would shift by 64 or more,
// which is undefined.
constexpr uint64_t rank_mask(int rank) { return 0xFFULL << (8 * rank); }
constexpr uint64_t RANK_1 = rank_mask(0);
constexpr uint64_t RANK_3 = rank_mask(2);
constexpr uint64_t RANK_6 = rank_mask(5);
constexpr uint64_t RANK_8 = rank_mask(7);
constexpr uint64_t BACK_RANKS = RANK_1 | RANK_8;
constexpr uint64_t RANKS_1_TO_3 = 0x0000000000FFFFFFULL;
constexpr uint64_t RANKS_1_TO_4 = 0x00000000FFFFFFFFULL;
constexpr uint64_t RANKS_2_TO_4 = RANKS_1_TO_4 & ~RANK_1;
constexpr uint64_t RANKS_4_AND_5 = rank_mask(3) | rank_mask(4);
constexpr uint64_t RANKS_5_TO_8 = ~RANKS_1_TO_4;
constexpr uint64_t RANKS_6_TO_8 = RANKS_1_TO_3 << 40;

constexpr uint64_t CENTRE_FOUR = square_bit(D4) | square_bit(E4) | square_bit(D5) | square_bit(E5);
// Bit 0 is clear and bit 1 set: a1 is dark and b1 light.
constexpr uint64_t LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
constexpr uint64_t DARK_SQUARES = ~LIGHT_SQUARES;

extern const uint64_t diag_masks[16];
extern const uint64_t antidiag_masks[16];

// Zero until init_square_tables has run; diag_pattern and antidiag_pattern pick their masks
// through these numbers.
extern int32_t sq_diag[64];
extern int32_t sq_antidiag[64];
extern int32_t sq_diag_start[64];
extern int32_t sq_diag_pos[64];
extern int32_t rot_diag_sq[64];
extern int32_t sq_antidiag_start[64];
extern int32_t sq_antidiag_pos[64];
extern int32_t rot_antidiag_sq[64];

// Indexed by the slider's square, then by the 6-bit pattern. The sets include the first blocker
// whatever its colour, so a caller wanting moves must mask out its own pieces.
extern uint64_t file_attacks[64][64];
extern uint64_t rank_attacks[64][64];
extern uint64_t diag_attacks[64][64];
extern uint64_t antidiag_attacks[64][64];
extern uint64_t file_xray[64][64];
extern uint64_t rank_xray[64][64];
extern uint64_t diag_xray[64][64];
extern uint64_t antidiag_xray[64][64];

extern uint64_t king_attacks[64];
extern uint64_t knight_attacks[64];
extern uint64_t queen_rays[64];
extern uint64_t queen_knight_rays[64];
extern uint64_t between_inclusive[64][64];
extern uint64_t king_zone2[64];
// Indexed by square - 24, so valid only for squares on ranks 4 and 5.
extern uint64_t ep_neighbours[16];
// Indexed by the pawn's square; entries for ranks 1 and 8 stay empty.
extern uint64_t pawn_square_white[64];
extern uint64_t pawn_square_black[64];

int diag_rotated_index(int square);
void init_square_tables();
void init_attack_tables();
void init_pawn_square_masks();

// Line patterns of a square under an occupancy.
inline int file_pattern(uint64_t occ, int s) {
    // The file is moved to file a, then the multiplier sends rank index r from bit 8r to bit 57 +
    // r. Ranks 2 to 7 land in bits 58 to 63 without carries, while ranks 1 and 8 fall outside. An
    // occupied e4 (r = 3) gives bit 60, thus pattern 4.
    return (int)((((occ >> (s & 7)) & FILE_A) * 0x0004081020408000ULL) >> 58);
}
// The shift drops file a and the mask drops file h, as edge squares never change an attack set.
inline int rank_pattern(uint64_t occ, int s) { return (int)(((occ >> (s & 56)) & 0xFF) >> 1 & 63); }
// The multiplication adds all ranks into the top byte, moved up one bit. No two squares of a
// diagonal share a file, so nothing carries, and files b to g become bits 0 to 5.
inline int diag_pattern(uint64_t occ, int s) {
    return (int)(((occ & diag_masks[sq_diag[s]]) * 0x0202020202020202ULL) >> 58);
}
inline int antidiag_pattern(uint64_t occ, int s) {
    return (int)(((occ & antidiag_masks[sq_antidiag[s]]) * 0x0202020202020202ULL) >> 58);
}

inline uint64_t file_attacks_of(uint64_t occ, int s) { return file_attacks[s][file_pattern(occ, s)]; }
inline uint64_t rank_attacks_of(uint64_t occ, int s) { return rank_attacks[s][rank_pattern(occ, s)]; }
inline uint64_t diag_attacks_of(uint64_t occ, int s) { return diag_attacks[s][diag_pattern(occ, s)]; }
inline uint64_t antidiag_attacks_of(uint64_t occ, int s) {
    return antidiag_attacks[s][antidiag_pattern(occ, s)];
}
inline uint64_t rook_attacks_of(uint64_t occ, int s) {
    return file_attacks_of(occ, s) | rank_attacks_of(occ, s);
}
inline uint64_t bishop_attacks_of(uint64_t occ, int s) {
    return diag_attacks_of(occ, s) | antidiag_attacks_of(occ, s);
}
inline uint64_t queen_attacks_of(uint64_t occ, int s) {
    return rook_attacks_of(occ, s) | bishop_attacks_of(occ, s);
}
// Covers each direction from the first blocker through the next one.
inline uint64_t rook_xray_of(uint64_t occ, int s) {
    return file_xray[s][file_pattern(occ, s)] | rank_xray[s][rank_pattern(occ, s)];
}
inline uint64_t bishop_xray_of(uint64_t occ, int s) {
    return diag_xray[s][diag_pattern(occ, s)] | antidiag_xray[s][antidiag_pattern(occ, s)];
}

// Squares attacked by a set of pawns of one colour.
inline uint64_t white_pawn_attacks(uint64_t p) {
    // The sideways shift comes first so that wrapped pawns can be cleared: h4 (bit 31) moves to a5
    // (bit 32), which the file a mask removes.
    return (((p << 1) & FILE_A_CLEAR) | ((p >> 1) & FILE_H_CLEAR)) << 8;
}
inline uint64_t black_pawn_attacks(uint64_t p) {
    return (((p << 1) & FILE_A_CLEAR) | ((p >> 1) & FILE_H_CLEAR)) >> 8;
}
// colour: colour index (0 white, 1 black).
inline uint64_t pawn_attacks_set(uint64_t p, int colour) {
    return colour ? black_pawn_attacks(p) : white_pawn_attacks(p);
}
