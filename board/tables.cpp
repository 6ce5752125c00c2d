/*
 * Fills the lookup tables that turn square geometry and slider attacks into array reads.
 * init_square_tables numbers the diagonals and init_attack_tables builds the piece sets; neither
 * needs the other, but the diagonal lookups need both to have run. Slider sets are worked out for
 * each square under all 64 patterns of a line's inner squares, by walking outwards both ways.
 * Inside init_attack_tables the queen rays read finished line tables, and the wider king zone
 * reads finished king steps.
 */
#include "board/tables.h"

#include <cstdlib>
#include <cstring>

// Indexed by rank - file + 7: entry 0 is h1 alone, entry 7 the long diagonal a1-h8, entry 14 a8
// alone. No square has number 15.
const uint64_t diag_masks[16] = {
    0x0000000000000080ULL, 0x0000000000008040ULL, 0x0000000000804020ULL, 0x0000000080402010ULL,
    0x0000008040201008ULL, 0x0000804020100804ULL, 0x0080402010080402ULL, 0x8040201008040201ULL,
    0x4020100804020100ULL, 0x2010080402010000ULL, 0x1008040201000000ULL, 0x0804020100000000ULL,
    0x0402010000000000ULL, 0x0201000000000000ULL, 0x0100000000000000ULL, 0};
const uint64_t antidiag_masks[16] = {
    0x0000000000000001ULL, 0x0000000000000102ULL, 0x0000000000010204ULL, 0x0000000001020408ULL,
    0x0000000102040810ULL, 0x0000010204081020ULL, 0x0001020408102040ULL, 0x0102040810204080ULL,
    0x0204081020408000ULL, 0x0408102040800000ULL, 0x0810204080000000ULL, 0x1020408000000000ULL,
    0x2040800000000000ULL, 0x4080000000000000ULL, 0x8000000000000000ULL, 0};

int32_t sq_diag[64];
int32_t sq_antidiag[64];
int32_t sq_diag_start[64];
int32_t sq_diag_pos[64];
int32_t rot_diag_sq[64];
int32_t sq_antidiag_start[64];
int32_t sq_antidiag_pos[64];
int32_t rot_antidiag_sq[64];

uint64_t file_attacks[64][64];
uint64_t rank_attacks[64][64];
uint64_t diag_attacks[64][64];
uint64_t antidiag_attacks[64][64];
uint64_t file_xray[64][64];
uint64_t rank_xray[64][64];
uint64_t diag_xray[64][64];
uint64_t antidiag_xray[64][64];

uint64_t king_attacks[64];
uint64_t knight_attacks[64];
uint64_t queen_rays[64];
uint64_t queen_knight_rays[64];
uint64_t between_inclusive[64][64];
uint64_t king_zone2[64];
uint64_t ep_neighbours[16];
uint64_t pawn_square_white[64];
uint64_t pawn_square_black[64];

static int line_start(int n) { return n >= 8 ? n * (n + 1) / 2 - (n - 8) * (n - 7) : n * (n + 1) / 2; }
static int rotated_index(int rank, int n) { return rank + n * (n + 1) / 2 - (n >= 8 ? (n - 7) * (n - 7) : 0); }

int diag_rotated_index(int square) {
    const int rank = square >> 3, file = square & 7;
    return rotated_index(rank, rank - file + 7);
}

void init_square_tables() {
    for (int s = 0; s < 64; s++) {
        const int rank = s >> 3, file = s & 7;
        const int d = rank - file + 7, a = file + rank;
        sq_diag[s] = d;
        sq_antidiag[s] = a;
        sq_diag_start[s] = line_start(d);
        sq_diag_pos[s] = d >= 8 ? rank - (d - 7) : rank;
        sq_antidiag_start[s] = line_start(a);
        sq_antidiag_pos[s] = a >= 8 ? rank - (a - 7) : rank;
        rot_diag_sq[diag_rotated_index(s)] = s;
        rot_antidiag_sq[rotated_index(rank, a)] = s;
    }
}

// Each mask holds the squares no farther in king steps from the promotion square than the pawn is.
// A white pawn on e6 has distance 2, which gives the block c6 to g8.
void init_pawn_square_masks() {
    auto dist = [](int a, int b) { return abs(a - b); };
    for (int s = 16; s < 56; s++) {
        uint64_t m = 0;
        const int d = 7 - (s >> 3);
        for (int t = 0; t < 64; t++) {
            const int r = 7 - (t >> 3), f = dist(t & 7, s & 7);
            if ((r > f ? r : f) <= d) m |= 1ULL << t;
        }
        pawn_square_white[s] = m;
    }
    // A pawn on its starting rank may advance two squares, so it shares the mask of the square
    // ahead, which must be filled first.
    for (int s = 8; s < 16; s++) pawn_square_white[s] = pawn_square_white[s + 8];
    for (int s = 8; s < 48; s++) {
        uint64_t m = 0;
        const int d = s >> 3;
        for (int t = 0; t < 64; t++) {
            const int r = t >> 3, f = dist(t & 7, s & 7);
            if ((r > f ? r : f) <= d) m |= 1ULL << t;
        }
        pawn_square_black[s] = m;
    }
    for (int s = 48; s < 56; s++) pawn_square_black[s] = pawn_square_black[s - 8];
}

namespace {
enum line_kind_t { LINE_FILE, LINE_RANK, LINE_DIAG, LINE_ANTIDIAG };

// Pattern bit of a square on a line, -1 when the square never enters it.
int pattern_bit(line_kind_t line, int t) {
    // Diagonals use the file, as ranks do, because they meet a file at most once. This numbering
    // must match the pattern functions in the header.
    const int idx = (line == LINE_FILE) ? (t >> 3) - 1 : (t & 7) - 1;
    return (idx >= 0 && idx < 6) ? idx : -1;
}

// One direction of a line from s: attack and x-ray sets under a pattern.
void walk(line_kind_t line, int s, int df, int dr, int pattern, uint64_t* attack, uint64_t* xray) {
    int squares[8];
    int k = 0;
    int f = (s & 7) + df, r = (s >> 3) + dr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        squares[k++] = r * 8 + f;
        f += df;
        r += dr;
    }
    if (k == 0) {
        // A file or rank direction with no squares puts s itself into the x-ray set; a diagonal
        // adds nothing.
        if (line == LINE_FILE || line == LINE_RANK) *xray |= 1ULL << s;
        return;
    }
    auto blocker = [&](int i) {
        // The ray ends at its last square, occupied or not, so that square is never treated as a
        // blocker.
        if (i >= k - 1) return false;
        const int b = pattern_bit(line, squares[i]);
        return b >= 0 && ((pattern >> b) & 1);
    };
    int first = -1;
    for (int i = 0; i < k; i++) {
        *attack |= 1ULL << squares[i];
        if (blocker(i)) {
            first = i;
            break;
        }
    }
    // The x-ray set runs from the first blocker through the second, or to the edge. From a1 up the
    // file with only bit 2 set (a4), the attack set is a2 to a4 and the x-ray set a4 to a8.
    if (first >= 0) {
        for (int i = first; i < k; i++) {
            *xray |= 1ULL << squares[i];
            if (i > first && blocker(i)) break;
        }
        return;
    }
    const int end = squares[k - 1];
    const bool diagonal = line == LINE_DIAG || line == LINE_ANTIDIAG;
    // An open ray adds just its last square to the x-ray set. An upward diagonal ending on b8 to
    // g8 does so only if that square is occupied; the file test also keeps the bit number from
    // being -1.
    if (diagonal && dr > 0 && (end >> 3) == 7 && (end & 7) >= 1 && (end & 7) <= 6) {
        const int b = pattern_bit(line, end);
        if (!((pattern >> b) & 1)) return;
    }
    *xray |= 1ULL << end;
}

void build_line(line_kind_t line, uint64_t attacks[64][64], uint64_t xrays[64][64]) {
    int df = 0, dr = 0;
    switch (line) {
        case LINE_FILE: dr = 1; break;
        case LINE_RANK: df = 1; break;
        case LINE_DIAG: df = 1, dr = 1; break;
        case LINE_ANTIDIAG: df = -1, dr = 1; break;
    }
    for (int s = 0; s < 64; s++) {
        for (int p = 0; p < 64; p++) {
            uint64_t a = 0, x = 0;
            // Both walks start one step away from s, so the pattern bit of s itself changes
            // nothing and the occupancy may include the slider.
            walk(line, s, df, dr, p, &a, &x);
            walk(line, s, -df, -dr, p, &a, &x);
            attacks[s][p] = a;
            xrays[s][p] = x;
        }
    }
}

uint64_t steps(int s, const int (*d)[2], int n) {
    uint64_t m = 0;
    for (int i = 0; i < n; i++) {
        const int f = (s & 7) + d[i][0], r = (s >> 3) + d[i][1];
        // File and rank are tested separately, so a step over the board's side cannot wrap to
        // another rank.
        if (f >= 0 && f < 8 && r >= 0 && r < 8) m |= 1ULL << (r * 8 + f);
    }
    return m;
}
}  // namespace

void init_attack_tables() {
    init_pawn_square_masks();

    static const int king_d[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static const int knight_d[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; s++) {
        king_attacks[s] = steps(s, king_d, 8);
        knight_attacks[s] = steps(s, knight_d, 8);
    }

    build_line(LINE_RANK, rank_attacks, rank_xray);
    build_line(LINE_FILE, file_attacks, file_xray);
    build_line(LINE_DIAG, diag_attacks, diag_xray);
    build_line(LINE_ANTIDIAG, antidiag_attacks, antidiag_xray);

    for (int i = 0; i < 16; i++) {
        // Index i stands for square 24 + i, ranks 4 and 5. Entry 4 is e4 and holds d4 and f4;
        // entry 0 is a4 and holds only b4.
        const int s = 24 + i;
        uint64_t m = 0;
        if ((s & 7) > 0) m |= 1ULL << (s - 1);
        if ((s & 7) < 7) m |= 1ULL << (s + 1);
        ep_neighbours[i] = m;
    }

    memset(between_inclusive, 0, sizeof(between_inclusive));
    for (int a = 0; a < 63; a++) {
        for (int b = a + 1; b < 64; b++) {
            const int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
            // Pairs not on a common line keep an empty set, and so does a square paired with
            // itself.
            if (!(df == 0 || dr == 0 || df == dr || df == -dr)) continue;
            const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            uint64_t m = 0;
            int f = a & 7, r = a >> 3;
            while (true) {
                m |= 1ULL << (r * 8 + f);
                if (r * 8 + f == b) break;
                f += sf;
                r += sr;
            }
            between_inclusive[a][b] = m;
            between_inclusive[b][a] = m;
        }
    }
    for (int s = 0; s < 64; s++) {
        queen_rays[s] = file_attacks[s][0] | rank_attacks[s][0] | diag_attacks[s][0] | antidiag_attacks[s][0];
        queen_knight_rays[s] = queen_rays[s] | knight_attacks[s];
    }

    for (int s = 0; s < 64; s++) {
        uint64_t z = king_attacks[s];
        // The neighbours' neighbours include s, so the zone is the full block within two king
        // steps, clipped at the edges.
        for (uint64_t b = king_attacks[s]; b; b &= b - 1) z |= king_attacks[lowest_square(b)];
        king_zone2[s] = z;
    }
}
