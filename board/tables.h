// Start-up lookup tables: square geometry, slider lines by 6-bit pattern,
// piece steps, between sets and rule-of-the-square masks.
#pragma once

#include <cstdint>

#include "board/board.h"

extern const uint64_t diag_masks[16];
extern const uint64_t antidiag_masks[16];

extern int32_t sq_diag[64];
extern int32_t sq_antidiag[64];
extern int32_t sq_diag_start[64];
extern int32_t sq_diag_pos[64];
extern int32_t rot_diag_sq[64];
extern int32_t sq_antidiag_start[64];
extern int32_t sq_antidiag_pos[64];
extern int32_t rot_antidiag_sq[64];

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
extern uint64_t ep_neighbours[16];
extern uint64_t pawn_square_white[64];
extern uint64_t pawn_square_black[64];

extern uint64_t IRREVERSIBLE_MOVE_MASK;

int diag_rotated_index(int square);
void init_square_tables();
void init_attack_tables();
void init_pawn_square_masks();

// Line patterns of a square under an occupancy.
inline int file_pattern(uint64_t occ, int s) {
    return (int)((((occ >> (s & 7)) & 0x0101010101010101ULL) * 0x0004081020408000ULL) >> 58);
}
inline int rank_pattern(uint64_t occ, int s) { return (int)(((occ >> (s & 56)) & 0xFF) >> 1 & 63); }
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
inline uint64_t rook_xray_of(uint64_t occ, int s) {
    return file_xray[s][file_pattern(occ, s)] | rank_xray[s][rank_pattern(occ, s)];
}
inline uint64_t bishop_xray_of(uint64_t occ, int s) {
    return diag_xray[s][diag_pattern(occ, s)] | antidiag_xray[s][antidiag_pattern(occ, s)];
}

constexpr uint64_t FILE_A_CLEAR = 0xFEFEFEFEFEFEFEFEULL;  // every file but a
constexpr uint64_t FILE_H_CLEAR = 0x7F7F7F7F7F7F7F7FULL;  // every file but h

// Squares attacked by a set of pawns of one colour.
inline uint64_t white_pawn_attacks(uint64_t p) {
    return (((p << 1) & FILE_A_CLEAR) | ((p >> 1) & FILE_H_CLEAR)) << 8;
}
inline uint64_t black_pawn_attacks(uint64_t p) {
    return (((p << 1) & FILE_A_CLEAR) | ((p >> 1) & FILE_H_CLEAR)) >> 8;
}
inline uint64_t pawn_attacks_set(uint64_t p, int colour) {
    return colour ? black_pawn_attacks(p) : white_pawn_attacks(p);
}
