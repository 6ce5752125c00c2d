// Start-up tables: slider lines by pattern against walks over the board,
// the step tables, between sets, king zones, en-passant neighbours, the
// rule-of-the-square masks and the rotated square numbering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "board/tables.h"
#include "board_test_util.h"

namespace {
using namespace board_test;

// Checks the start-up tables in two ways: entries worked out by hand, written as square names, and
// sweeps over the board against slow references that step square by square. For slider lines, an
// occupancy becomes a pattern number, the pattern and the square select a table entry, and a walk
// over the same occupancy gives the expected set. The line value picks the tables and also indexes
// LINE_DIRS, so the enumerators must keep the order of its rows. The tables are globals that the
// fixture builds before a test body reads them.
enum line_t { FILE_LINE, RANK_LINE, DIAG_LINE, ANTIDIAG_LINE };

// Turns a whole-board occupancy into the second index of the line's tables for square s. The
// result has a meaning only together with the same line and square. The final return is reached
// only by a value outside the four enumerators.
int pattern_of(line_t line, uint64_t occ, int s) {
    switch (line) {
        case FILE_LINE: return file_pattern(occ, s);
        case RANK_LINE: return rank_pattern(occ, s);
        case DIAG_LINE: return diag_pattern(occ, s);
        case ANTIDIAG_LINE: return antidiag_pattern(occ, s);
    }
    return 0;
}

uint64_t attack_entry(line_t line, int s, int p) {
    switch (line) {
        case FILE_LINE: return file_attacks[s][p];
        case RANK_LINE: return rank_attacks[s][p];
        case DIAG_LINE: return diag_attacks[s][p];
        case ANTIDIAG_LINE: return antidiag_attacks[s][p];
    }
    return 0;
}

// Takes the same pattern as attack_entry, so one pattern_of result serves both lookups.
uint64_t xray_entry(line_t line, int s, int p) {
    switch (line) {
        case FILE_LINE: return file_xray[s][p];
        case RANK_LINE: return rank_xray[s][p];
        case DIAG_LINE: return diag_xray[s][p];
        case ANTIDIAG_LINE: return antidiag_xray[s][p];
    }
    return 0;
}

// The two directions of each line, the first one going north (or east).
constexpr int LINE_DIRS[4][2][2] = {
    {{0, 1}, {0, -1}}, {{1, 0}, {-1, 0}}, {{1, 1}, {-1, -1}}, {{-1, 1}, {1, -1}}};

// Collects the full line through s, with s itself, by stepping from s to the edge in both
// directions. A corner can be a line of its own: the diagonal of a8 is just a8.
uint64_t line_squares(line_t line, int s) {
    uint64_t out = 1ULL << s;
    for (const auto& d : LINE_DIRS[line])
        for (int f = (s & 7) + d[0], r = (s >> 3) + d[1]; on_board(f, r); f += d[0], r += d[1])
            out |= 1ULL << (r * 8 + f);
    return out;
}

// The 2 is the number of directions walked, the two opposite ones of this line.
uint64_t ref_line_attacks(line_t line, uint64_t occ, int s) { return walk_rays(occ, s, LINE_DIRS[line], 2); }

// An x-ray set is built one direction at a time, since each direction has its own first blocker.
// The union of both directions is what a single table entry holds.
uint64_t ref_line_xray(line_t line, uint64_t occ, int s) {
    return ref_xray_direction(occ, s, LINE_DIRS[line][0][0], LINE_DIRS[line][0][1]) |
           ref_xray_direction(occ, s, LINE_DIRS[line][1][0], LINE_DIRS[line][1][1]);
}

// SetUp runs before each test of the fixture, so every test can run alone or in any order.
// Repeated calls are cheap, because ensure_tables builds only once per process.
class Tables : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
};

// The x-ray sets start at the first blocker and run to the next one, both included: d1 with f1 and
// g1 occupied gives f1 and g1, but not h1. A direction without a blocker gives its edge square, so
// an empty rank gives a1 and h1. Two border cases are pinned as well: a rank or file entry from a1
// holds a1 itself, while a diagonal that leaves the board on the eighth rank short of a corner
// adds no end square, so b3 gives a2 but not g8.
TEST_F(Tables, WorkedLineEntries) {
    const struct {
        line_t line;
        const char* square;
        const char* occupied;
        const char* xray;
    } cases[] = {
        {RANK_LINE, "a1", "", "a1 h1"},
        {RANK_LINE, "a1", "b1", "a1 b1 c1 d1 e1 f1 g1 h1"},
        {RANK_LINE, "d1", "", "a1 h1"},
        {RANK_LINE, "d1", "f1", "a1 f1 g1 h1"},
        {RANK_LINE, "d1", "f1 g1", "a1 f1 g1"},
        {FILE_LINE, "e4", "", "e1 e8"},
        {FILE_LINE, "a1", "", "a1 a8"},
        {DIAG_LINE, "a1", "", "h8"},
        {DIAG_LINE, "a2", "", ""},
        {DIAG_LINE, "b3", "", "a2"},
        {DIAG_LINE, "c2", "", "b1 h7"},
        {DIAG_LINE, "c2", "d3", "b1 d3 e4 f5 g6 h7"},
        {ANTIDIAG_LINE, "h2", "", ""},
        {ANTIDIAG_LINE, "g2", "", "h1 a8"},
        {ANTIDIAG_LINE, "c2", "", "d1 a4"},
    };
    for (const auto& c : cases) {
        const int s = sq(c.square);
        const int p = pattern_of(c.line, squares(c.occupied), s);
        EXPECT_EQ(square_list(xray_entry(c.line, s, p)), square_list(squares(c.xray)))
            << "line " << c.line << " from " << c.square << " with " << c.occupied;
    }
    // Attacks include the blocker and stop there: f1 is in the set, g1 and h1 are not, nor is d1
    // itself.
    const int d1 = sq("d1");
    EXPECT_EQ(square_list(rank_attacks[d1][rank_pattern(squares("f1"), d1)]), "a1 b1 c1 e1 f1");
}

// Every pattern that an occupancy of the line can give, for every square and
// line, against walks over that occupancy; the square's own bit included.
TEST_F(Tables, EveryReachableLineEntryMatchesAWalk) {
    for (line_t line : {FILE_LINE, RANK_LINE, DIAG_LINE, ANTIDIAG_LINE}) {
        for (int s = 0; s < 64; s++) {
            std::vector<int> on_line;
            // Clearing the lowest bit each round lists the squares in rising order, at most eight
            // of them, so there are at most 256 subsets per line.
            for (uint64_t b = line_squares(line, s); b; b &= b - 1) on_line.push_back(lowest_square(b));
            for (unsigned subset = 0; subset < (1u << on_line.size()); subset++) {
                uint64_t occ = 0;
                // Bit i of the subset stands for the i-th square of the line: on the first rank,
                // subset 5 occupies a1 and c1.
                for (size_t i = 0; i < on_line.size(); i++)
                    if ((subset >> i) & 1) occ |= 1ULL << on_line[i];
                const int p = pattern_of(line, occ, s);
                // The range is asserted before the lookups because p indexes rows of 64 entries; a
                // value outside would read past the row.
                ASSERT_GE(p, 0);
                ASSERT_LT(p, 64);
                ASSERT_EQ(attack_entry(line, s, p), ref_line_attacks(line, occ, s))
                    << "attacks, line " << line << " square " << square_names[s] << " occ "
                    << square_list(occ);
                ASSERT_EQ(xray_entry(line, s, p), ref_line_xray(line, occ, s))
                    << "x-ray, line " << line << " square " << square_names[s] << " occ " << square_list(occ);
            }
        }
    }
}

TEST_F(Tables, SliderLookupsOnWholeBoardsMatchWalks) {
    // A fixed seed gives the same boards in every run, so a failure can be repeated.
    std::mt19937_64 rng(20240601);
    for (int s = 0; s < 64; s++) {
        for (int i = 0; i < 600; i++) {
            // Sparse, medium and dense boards.
            uint64_t occ = rng();
            // Three random words ANDed leave each square occupied with chance 1/8, about 8 pieces;
            // the OR below gives 3/4, about 48; the remaining third of the boards stays near 32.
            if (i % 3 == 0) occ &= rng() & rng();
            if (i % 3 == 1) occ |= rng();
            ASSERT_EQ(rook_attacks_of(occ, s), ref_rook(occ, s)) << square_names[s] << " " << square_list(occ);
            ASSERT_EQ(bishop_attacks_of(occ, s), ref_bishop(occ, s)) << square_names[s] << " " << square_list(occ);
            ASSERT_EQ(queen_attacks_of(occ, s), ref_rook(occ, s) | ref_bishop(occ, s));
            ASSERT_EQ(rook_xray_of(occ, s), ref_xray(occ, s, ROOK_DIRS)) << square_names[s] << " " << square_list(occ);
            ASSERT_EQ(bishop_xray_of(occ, s), ref_xray(occ, s, BISHOP_DIRS))
                << square_names[s] << " " << square_list(occ);
        }
    }
}

TEST_F(Tables, StepTables) {
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(king_attacks[s], ref_steps(s, KING_STEPS)) << square_names[s];
        EXPECT_EQ(knight_attacks[s], ref_steps(s, KNIGHT_JUMPS)) << square_names[s];
    }
    EXPECT_EQ(square_list(knight_attacks[sq("a1")]), "c2 b3");
    EXPECT_EQ(square_list(king_attacks[sq("h8")]), "g7 h7 g8");
}

TEST_F(Tables, QueenRays) {
    // From a1 an empty board gives 7 squares each along the file, rank and diagonal, 21 in all.
    // The knight jumps to c2 and b3 lie off those lines and make 23.
    EXPECT_EQ(popcount64(queen_rays[sq("a1")]), 21);
    EXPECT_EQ(popcount64(queen_knight_rays[sq("a1")]), 23);
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(queen_rays[s], ref_rook(0, s) | ref_bishop(0, s)) << square_names[s];
        EXPECT_EQ(queen_knight_rays[s], queen_rays[s] | ref_steps(s, KNIGHT_JUMPS)) << square_names[s];
    }
}

// Both end squares belong to the set, but squares that share no line give 0, as a1 and b3 do, and
// so does a square paired with itself. An empty result therefore means that there is no line, not
// that the squares are adjacent.
TEST_F(Tables, BetweenInclusive) {
    EXPECT_EQ(between_inclusive[sq("e1")][sq("e8")], 0x1010101010101010ULL);
    EXPECT_EQ(between_inclusive[sq("h1")][sq("a8")], 0x0102040810204080ULL);
    EXPECT_EQ(between_inclusive[sq("a1")][sq("b3")], 0u);
    EXPECT_EQ(square_list(between_inclusive[sq("c6")][sq("f3")]), "f3 e4 d5 c6");
    for (int a = 0; a < 64; a++) {
        EXPECT_EQ(between_inclusive[a][a], 0u);
        for (int b = 0; b < 64; b++) {
            if (a == b) continue;
            uint64_t expected = 0;
            // The ray from a that meets b, cut at b.
            for (const auto& d : KING_STEPS) {
                uint64_t ray = 1ULL << a;
                for (int f = (a & 7) + d[0], r = (a >> 3) + d[1]; on_board(f, r); f += d[0], r += d[1]) {
                    ray |= 1ULL << (r * 8 + f);
                    // The ray counts only if it reaches b, so expected stays 0 for unaligned
                    // squares. The break leaves just this direction; no other direction can meet
                    // the same b.
                    if (r * 8 + f == b) {
                        expected = ray;
                        break;
                    }
                }
            }
            ASSERT_EQ(between_inclusive[a][b], expected) << square_names[a] << "-" << square_names[b];
        }
    }
}

// The zone is every square within two king steps, the centre included: 5 x 5 = 25 squares from e4,
// cut by the edges to 3 x 3 = 9 from a1.
TEST_F(Tables, KingZone2) {
    EXPECT_EQ(square_list(king_zone2[sq("a1")]), "a1 b1 c1 a2 b2 c2 a3 b3 c3");
    EXPECT_EQ(popcount64(king_zone2[sq("e4")]), 25);
    for (int s = 0; s < 64; s++) {
        uint64_t expected = 0;
        for (int t = 0; t < 64; t++) {
            const int df = abs((t & 7) - (s & 7)), dr = abs((t >> 3) - (s >> 3));
            if (std::max(df, dr) <= 2) expected |= 1ULL << t;
        }
        EXPECT_EQ(king_zone2[s], expected) << square_names[s];
    }
}

// The index is the square number less 24, so a4 to h4 are 0 to 7 and a5 to h5 are 8 to 15. Pawns
// on the a and h files have one neighbour, with no wrap to the other side of the board.
TEST_F(Tables, EpNeighbours) {
    EXPECT_EQ(square_list(ep_neighbours[0]), "b4");
    EXPECT_EQ(square_list(ep_neighbours[7]), "g4");
    EXPECT_EQ(square_list(ep_neighbours[8]), "b5");
    EXPECT_EQ(square_list(ep_neighbours[15]), "g5");
    EXPECT_EQ(square_list(ep_neighbours[sq("e4") - 24]), "d4 f4");
    EXPECT_EQ(square_list(ep_neighbours[sq("d5") - 24]), "c5 e5");
}

TEST_F(Tables, PawnSquareMasks) {
    const uint64_t ranks_3_to_8 = 0xFFFFFFFFFFFF0000ULL;
    const uint64_t ranks_1_to_6 = 0x0000FFFFFFFFFFFFULL;
    // A pawn on its starting rank may advance two squares, so it gets the mask of the square one
    // step ahead: e2 and e3 share the same set.
    EXPECT_EQ(pawn_square_white[sq("e2")], ranks_3_to_8);
    EXPECT_EQ(pawn_square_white[sq("e3")], ranks_3_to_8);
    EXPECT_EQ(square_list(pawn_square_white[sq("e7")]), "d7 e7 f7 d8 e8 f8");
    EXPECT_EQ(square_list(pawn_square_black[sq("e2")]), "d1 e1 f1 d2 e2 f2");
    EXPECT_EQ(pawn_square_black[sq("e7")], ranks_1_to_6);
    EXPECT_EQ(pawn_square_black[sq("e6")], ranks_1_to_6);
    EXPECT_EQ(square_list(pawn_square_black[sq("e3")]), "c1 d1 e1 f1 g1 c2 d2 e2 f2 g2 c3 d3 e3 f3 g3");
    // h-file pawns: the mask stops at the board's edge.
    EXPECT_EQ(square_list(pawn_square_white[sq("h6")]), "f6 g6 h6 f7 g7 h7 f8 g8 h8");
    for (int s = 0; s < 64; s++) {
        const int rank = s >> 3;
        // A square is in the mask when its king distance to the promotion square, the larger of
        // the rank and file distances, is no more than the pawn's remaining steps d. For a white
        // pawn on e7, d is 1, which leaves d7 to f8.
        auto mask = [&](int from, bool white) {
            uint64_t m = 0;
            const int d = white ? 7 - (from >> 3) : from >> 3;
            for (int t = 0; t < 64; t++) {
                const int to_edge = white ? 7 - (t >> 3) : t >> 3;
                if (std::max(to_edge, abs((t & 7) - (from & 7))) <= d) m |= 1ULL << t;
            }
            return m;
        };
        // No pawn stands on the first or last rank, and those entries must be 0.
        const uint64_t white = rank == 0 || rank == 7 ? 0 : mask(rank == 1 ? s + 8 : s, true);
        const uint64_t black = rank == 0 || rank == 7 ? 0 : mask(rank == 6 ? s - 8 : s, false);
        EXPECT_EQ(pawn_square_white[s], white) << square_names[s];
        EXPECT_EQ(pawn_square_black[s], black) << square_names[s];
    }
}

TEST_F(Tables, LineNumbersAndMasks) {
    for (int s = 0; s < 64; s++) {
        const int rank = s >> 3, file = s & 7;
        // Diagonals count from h1 (0 - 7 + 7 = 0) to a8 (14), antidiagonals from a1 (0) to h8
        // (14). That makes 15 lines, and entry 15 of the mask tables, checked below, stays empty.
        EXPECT_EQ(sq_diag[s], rank - file + 7);
        EXPECT_EQ(sq_antidiag[s], rank + file);
        EXPECT_TRUE((diag_masks[sq_diag[s]] >> s) & 1);
        EXPECT_TRUE((antidiag_masks[sq_antidiag[s]] >> s) & 1);
        EXPECT_EQ(diag_masks[sq_diag[s]], line_squares(DIAG_LINE, s));
        EXPECT_EQ(antidiag_masks[sq_antidiag[s]], line_squares(ANTIDIAG_LINE, s));
    }
    EXPECT_EQ(diag_masks[15], 0u);
    EXPECT_EQ(antidiag_masks[15], 0u);
}

// Both rotated numberings list the lines in order, each by rising rank.
TEST_F(Tables, RotatedNumberings) {
    EXPECT_EQ(diag_rotated_index(sq("h1")), 0);
    EXPECT_EQ(diag_rotated_index(sq("g1")), 1);
    EXPECT_EQ(diag_rotated_index(sq("h2")), 2);
    // Seven shorter diagonals come before the long one, with 1 + 2 + ... + 7 = 28 squares, so a1
    // is number 28.
    EXPECT_EQ(diag_rotated_index(sq("a1")), 28);
    EXPECT_EQ(diag_rotated_index(sq("h8")), 35);
    EXPECT_EQ(diag_rotated_index(sq("a8")), 63);
    std::vector<std::pair<int, int>> diag_order, anti_order;
    for (int s = 0; s < 64; s++) {
        // Ranks are below 8, so line times 8 plus rank sorts by line first and then by rank. No
        // two squares share a key, as a diagonal meets each rank once.
        diag_order.push_back({sq_diag[s] * 8 + (s >> 3), s});
        anti_order.push_back({sq_antidiag[s] * 8 + (s >> 3), s});
    }
    std::sort(diag_order.begin(), diag_order.end());
    std::sort(anti_order.begin(), anti_order.end());
    for (int i = 0; i < 64; i++) {
        const int ds = diag_order[i].second, as = anti_order[i].second;
        // The index function, the inverse table and the sum of line start and position must all
        // agree on the same number i for a square.
        EXPECT_EQ(diag_rotated_index(ds), i) << square_names[ds];
        EXPECT_EQ(rot_diag_sq[i], ds);
        EXPECT_EQ(sq_diag_start[ds] + sq_diag_pos[ds], i) << square_names[ds];
        EXPECT_EQ(rot_antidiag_sq[i], as);
        EXPECT_EQ(sq_antidiag_start[as] + sq_antidiag_pos[as], i) << square_names[as];
    }
    // Positions count from the line's lowest square.
    EXPECT_EQ(sq_diag_pos[sq("a1")], 0);
    // The diagonal of b8 is a7, b8; it starts at 61, so b8 has position 1 and number 62.
    EXPECT_EQ(sq_diag_pos[sq("b8")], 1);
    EXPECT_EQ(sq_diag_start[sq("b8")], 61);
    EXPECT_EQ(sq_antidiag_pos[sq("h2")], 0);
    EXPECT_EQ(sq_antidiag_pos[sq("a8")], 7);
}

TEST_F(Tables, IrreversibleMoveMask) { EXPECT_EQ(IRREVERSIBLE_MOVE_MASK, 0x4000000000000001ULL); }

TEST_F(Tables, BuildingAgainGivesTheSameTables) {
    // Copies the tables by value, because building again writes to the same globals and would
    // otherwise change both sides of the comparison.
    auto snapshot = [] {
        std::vector<uint64_t> v;
        for (const auto* table : {&rank_xray, &file_xray, &diag_xray, &antidiag_xray, &diag_attacks, &between_inclusive})
            v.insert(v.end(), &(*table)[0][0], &(*table)[0][0] + 64 * 64);
        for (const auto* table : {&king_zone2, &queen_knight_rays, &pawn_square_white, &pawn_square_black})
            v.insert(v.end(), *table, *table + 64);
        return v;
    };
    const std::vector<uint64_t> before = snapshot();
    init_square_tables();
    init_attack_tables();
    // Comparing as a bool keeps a failure from printing the contents of the two long vectors.
    EXPECT_TRUE(before == snapshot());
}

}  // namespace
