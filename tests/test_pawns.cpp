// Pawn structure entries and the pawn table.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "board_test_util.h"
#include "eval/pawns.h"
#include "search/lifecycle.h"
#include "test_support.h"

namespace {

uint64_t sq(const char* name) { return 1ULL << ((name[1] - '1') * 8 + (name[0] - 'a')); }

uint64_t squares(std::initializer_list<const char*> names) {
    uint64_t b = 0;
    for (const char* n : names) b |= sq(n);
    return b;
}

pawn_entry_t entry_of(uint64_t white, uint64_t black) {
    pawn_entry_t e;
    memset(&e, 0, sizeof(e));
    build_pawn_entry(&e, white, black);
    return e;
}

TEST(PawnStructure, StartPositionIsNeutral) {
    const pawn_entry_t e = entry_of(0xFF00ULL, 0x00FF000000000000ULL);
    EXPECT_EQ(e.score, 0);
    EXPECT_EQ(e.passer_score, 0);
    EXPECT_EQ(e.passer_advance, 0);
    EXPECT_EQ(e.open_files, 0);
    EXPECT_EQ(e.half_open_white, 0);
    EXPECT_EQ(e.half_open_black, 0);
    EXPECT_EQ(e.doubled | e.weak | e.connected_passers | e.passed, 0u);
    EXPECT_EQ(e.outposts[0] | e.outposts[1] | e.weak_stops[0] | e.weak_stops[1], 0u);
}

TEST(PawnStructure, NoPawnsLeavesEveryFileOpen) {
    const pawn_entry_t e = entry_of(0, 0);
    EXPECT_EQ(e.open_files, 0xFF);
    EXPECT_EQ(e.half_open_white | e.half_open_black, 0);
    EXPECT_EQ(e.score, 0);
    EXPECT_EQ(e.doubled | e.weak | e.passed | e.outposts[0] | e.outposts[1], 0u);
}

TEST(PawnStructure, LoneCentralPasser) {
    // Centre 20 + fifth rank 2 + free advanced pawn 7; isolated but passed, so
    // no isolation penalty. Passer: 15 + 2*4 = 23, advance 10*4 = 40.
    const pawn_entry_t e = entry_of(sq("e5"), 0);
    EXPECT_EQ(e.score, 29);
    EXPECT_EQ(e.passer_score, 23);
    EXPECT_EQ(e.passer_advance, 40);
    EXPECT_EQ(e.open_files, 0xEF);
    EXPECT_EQ(e.half_open_black, 0x10);
    EXPECT_EQ(e.half_open_white, 0);
    EXPECT_EQ(e.passed, sq("e5"));
    EXPECT_EQ(e.weak, sq("e5"));
    EXPECT_EQ(e.connected_passers, 0u);
    EXPECT_EQ(e.outposts[0], squares({"d6", "f6"}));
    EXPECT_EQ(e.outposts[1], 0u);
}

struct structure_case_t {
    const char* name;
    uint64_t white, black;
    int score, passer_score, passer_advance;
    uint64_t weak, passed, doubled;
};

TEST(PawnStructure, ScoresOfSmallStructures) {
    const structure_case_t cases[] = {
        // d2 isolated (its only neighbour e7 is out of the backward ranks), not
        // passed: -12. e7 passer: +64 seventh rank, +7 free. Black d7 isolated:
        // -12. 59 - (-12) = 71. Passer e7: 15 + 12 = 27, 60 + 10 = 70.
        {"isolated with neighbour on the seventh", squares({"d2", "e7"}), sq("d7"), 71, 27, 70,
         squares({"d2", "d7"}), sq("e7"), 0},
        // With the neighbour on e6 the d2 pawn is backward and alone on its
        // file: -7. e6 (attacked by d7, so not passed): +8 sixth rank, +7 free.
        // White 8, black -12: 20.
        {"backward with neighbour on the sixth", squares({"d2", "e6"}), sq("d7"), 20, 0, 0,
         squares({"d2", "d7"}), 0, 0},
        // No black pawn: d2 is passed, so its isolation costs nothing.
        // 64 + 7 = 71; passers 17 + 27 = 44, advance 10 + 70 = 80.
        {"isolated passer", squares({"d2", "e7"}), 0, 71, 44, 80, sq("d2"), squares({"d2", "e7"}), 0},
        // Both d-pawns backward, sharing their file, so step 11 counts neither.
        // e6: +8 sixth rank, +7 free: 15.
        {"doubled backward pair", squares({"d2", "d3", "e6"}), 0, 15, 17 + 19 + 25, 10 + 20 + 50,
         squares({"d2", "d3"}), squares({"d2", "d3", "e6"}), sq("d3")},
        // d4: centre 20, fourth rank 1, unprotectable (c2 is stopped by c3)
        // -7; c2: second-rank wing 5, backward and alone -7. White 12. Black
        // c3: black's sixth rank 8, isolated -12, its file holds a white pawn.
        // 12 - (-4) = 16. Passer d4: 21, 30.
        {"unprotectable pawn", squares({"c2", "d4"}), sq("c3"), 16, 21, 30, squares({"c2", "d4", "c3"}),
         sq("d4"), 0},
        // Islands a, c, e, g: -15; wings a2 c2 g2: +15; edge a2: -15.
        {"four islands", squares({"a2", "c2", "e2", "g2"}), 0, -15, 4 * 17, 4 * 10,
         squares({"a2", "c2", "e2", "g2"}), squares({"a2", "c2", "e2", "g2"}), 0},
        // d4 centre 20 and fourth rank 1, attacked by c3 +1, c3 beside d3/d4
        // +5; c3 backward and alone -7: 20.
        {"c-pawn behind the centre", squares({"c3", "d4"}), 0, 20, 19 + 21, 20 + 30, sq("c3"),
         squares({"c3", "d4"}), 0},
        // c4 +10, fourth rank +1, isolated but passed.
        {"c4 pawn", sq("c4"), 0, 11, 21, 30, sq("c4"), sq("c4"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pawn_entry_t e = entry_of(c.white, c.black);
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.passer_score, c.passer_score);
        EXPECT_EQ(e.passer_advance, c.passer_advance);
        EXPECT_EQ(e.weak, c.weak);
        EXPECT_EQ(e.passed, c.passed);
        EXPECT_EQ(e.doubled, c.doubled);
    }
}

TEST(PawnStructure, OutpostsAndWeakStops) {
    // c2 stands behind d4 but c3 blocks it. Black's weak stop is c3 (in front
    // of the unsupported c2); white's reach misses b2 and d2.
    const pawn_entry_t e = entry_of(squares({"c2", "d4"}), sq("c3"));
    EXPECT_EQ(e.weak_stops[0], 0u);  // c3's stop square c2 is on rank 2
    EXPECT_EQ(e.weak_stops[1], sq("c3"));
    EXPECT_EQ(e.outposts[0], squares({"b3", "d3", "c5", "e5"}));
    EXPECT_EQ(e.outposts[1], squares({"b2", "d2"}));
    EXPECT_EQ(e.open_files, 0xF3);
    EXPECT_EQ(e.half_open_black, 0x08);
    EXPECT_EQ(e.half_open_white, 0);
}

TEST(PawnStructure, ConnectedPassersNeedANeighbouringPasser) {
    // a5 and b3 are neighbours (any rank); h6 stands alone.
    const pawn_entry_t e = entry_of(squares({"a5", "b3", "h6"}), 0);
    EXPECT_EQ(e.connected_passers, squares({"a5", "b3"}));
    const pawn_entry_t f = entry_of(0, squares({"d4", "e7", "g2"}));
    EXPECT_EQ(f.connected_passers, squares({"d4", "e7"}));
}

TEST(PawnStructure, MoreThanFifteenIsolatedPawnsStayInsideTheTable) {
    // Sixteen isolated white pawns on a, c, e, g (ranks 2-5) held back by black
    // pawns on the seventh. Their count reads the table's last entry, 0.
    // White: centre e4 e5 40, c4 10, a-file -60, wings a2 c2 g2 15,
    // islands -15, fourth rank 4, fifth rank 8: 2.
    // Black: a7 -15, wings 15, islands -15, four isolated -48: -63.
    uint64_t white = 0;
    for (const char* f : {"a", "c", "e", "g"})
        for (int r = 2; r <= 5; r++) white |= sq((std::string(f) + char('0' + r)).c_str());
    const pawn_entry_t e = entry_of(white, squares({"a7", "c7", "e7", "g7"}));
    EXPECT_EQ(e.score, 65);
}

uint64_t flip(uint64_t b) { return __builtin_bswap64(b); }
uint8_t no_flip(uint8_t b) { return b; }

TEST(PawnStructure, ColoursAreMirrorImages) {
    // Structures and their colour-swapped mirrors give negated numbers and
    // mirrored sets: the black half is the white half seen from the far side.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // The set arithmetic is defined for pawns on the back ranks too, which a
    // board set up square by square can hold.
    for (int i = 0; i < 600; i++) {
        const uint64_t area = i < 300 ? 0x00FFFFFFFFFFFF00ULL : ~0ULL;
        uint64_t w = next() & next() & area;
        uint64_t b = next() & next() & area & ~w;
        const pawn_entry_t e = entry_of(w, b);
        const pawn_entry_t m = entry_of(flip(b), flip(w));
        SCOPED_TRACE(i);
        EXPECT_EQ(e.score, -m.score);
        EXPECT_EQ(e.passer_score, -m.passer_score);
        EXPECT_EQ(e.passer_advance, -m.passer_advance);
        EXPECT_EQ(e.open_files, no_flip(m.open_files));
        EXPECT_EQ(e.half_open_white, m.half_open_black);
        EXPECT_EQ(e.doubled, flip(m.doubled));
        EXPECT_EQ(e.weak, flip(m.weak));
        EXPECT_EQ(e.passed, flip(m.passed));
        EXPECT_EQ(e.connected_passers, flip(m.connected_passers));
        EXPECT_EQ(e.outposts[0], flip(m.outposts[1]));
        EXPECT_EQ(e.weak_stops[0], flip(m.weak_stops[1]));
    }
}

void expect_same_entry(const pawn_entry_t& e, const pawn_entry_t& expected) {
    EXPECT_EQ(e.score, expected.score);
    EXPECT_EQ(e.passer_score, expected.passer_score);
    EXPECT_EQ(e.passer_advance, expected.passer_advance);
    EXPECT_EQ(e.open_files, expected.open_files);
    EXPECT_EQ(e.half_open_white, expected.half_open_white);
    EXPECT_EQ(e.half_open_black, expected.half_open_black);
    EXPECT_EQ(e.doubled, expected.doubled);
    EXPECT_EQ(e.weak, expected.weak);
    EXPECT_EQ(e.connected_passers, expected.connected_passers);
    EXPECT_EQ(e.passed, expected.passed);
    for (int c = 0; c < 2; c++) {
        EXPECT_EQ(e.outposts[c], expected.outposts[c]);
        EXPECT_EQ(e.weak_stops[c], expected.weak_stops[c]);
    }
}

TEST(PawnTable, ProbeAndFreeAcceptNoTable) {
    EXPECT_EQ(pawn_table_probe(nullptr, 1234), nullptr);
    pawn_table_free(nullptr);
    pawn_table_t* table = pawn_table_new(16);
    EXPECT_EQ(table->size, 16u);
    EXPECT_EQ(pawn_table_probe(table, 5), nullptr);
    table->entries[5].key = 5;
    EXPECT_EQ(pawn_table_probe(table, 5), &table->entries[5]);
    EXPECT_EQ(pawn_table_probe(table, 5 + 16), nullptr);  // same slot, other key
    pawn_table_free(table);
}

TEST(PawnTable, SameStructureHitsWithoutRecomputing) {
    game_t* game = new_game_from_fen("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
    pawn_entry_t* first = evaluate_pawn_structure(game);
    EXPECT_EQ(first->key, game->cur->pawn_key);
    first->score = 4321;  // a recomputation would overwrite this
    EXPECT_EQ(evaluate_pawn_structure(game), first);
    EXPECT_EQ(first->score, 4321);
    destroy_game(game);
}

TEST(PawnTable, CollidingStructureReplacesTheWholeSlot) {
    game_t* game = new_game_from_fen("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
    pawn_table_free(game->pawn_table);
    game->pawn_table = pawn_table_new(1);  // every key shares the one slot
    evaluate_pawn_structure(game);
    memset(&game->pawn_table->entries[0], 0xA5, sizeof(pawn_entry_t));

    board_t* board = game->cur;
    const uint64_t key = board->pawn_key;
    pawn_entry_t* e = evaluate_pawn_structure(game);
    EXPECT_EQ(e->key, key);
    expect_same_entry(*e, entry_of(board->by_kind[KIND_PAWN] & board->by_colour[0],
                                   board->by_kind[KIND_PAWN] & board->by_colour[1]));
    destroy_game(game);
}

// Along random games (captures, promotions, en passant) and back along the
// same path, every entry handed out belongs to the current pawns: its key is
// the board's pawn key, one key never stands for two structures, and every
// field equals a fresh computation. A small table makes slots change hands.
TEST(PawnTable, EntriesOfRandomGamesEqualAFreshComputation) {
    std::mt19937 rng(20240611);
    for (const uint64_t size : {PAWN_TABLE_ENTRIES, (uint64_t)8}) {
        SCOPED_TRACE(size);
        board_test::unique_game game = board_test::game_from(board_test::random_game_starts()[0]);
        pawn_table_free(game->pawn_table);
        game->pawn_table = pawn_table_new(size);
        for (const std::string& start : board_test::random_game_starts()) {
            for (int g = 0; g < 3 && !HasFailure(); g++) {
                board_test::set_position(game.get(), start);
                std::map<uint64_t, std::pair<uint64_t, uint64_t>> structures;
                auto check = [&](game_t* gm) {
                    const board_t* b = gm->cur;
                    const uint64_t white = b->by_kind[KIND_PAWN] & b->by_colour[0];
                    const uint64_t black = b->by_kind[KIND_PAWN] & b->by_colour[1];
                    const auto seen = structures.emplace(b->pawn_key, std::make_pair(white, black)).first;
                    ASSERT_EQ(seen->second, std::make_pair(white, black)) << board_test::fen_of(gm);
                    const pawn_entry_t* e = evaluate_pawn_structure(gm);
                    ASSERT_EQ(e->key, b->pawn_key);
                    SCOPED_TRACE(board_test::fen_of(gm));
                    expect_same_entry(*e, entry_of(white, black));
                };
                check(game.get());
                board_test::random_walk(game.get(), rng, 200, check);
                while (game->ply_count > 0 && !HasFailure()) {
                    unmake_move(game.get());
                    check(game.get());
                }
            }
        }
    }
}

}  // namespace
