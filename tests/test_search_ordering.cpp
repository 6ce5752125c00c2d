// Keys of the interior search's move ordering: the priority of the hash
// move, mate killer, recaptures of a promotion, promotions, captures by
// exchange, killers, counter and follow-up moves, threats, older killers,
// castling and advance, each on its square-table base.
#include <cstring>

#include "search/ordering.h"
#include "search_test_util.h"

using namespace search_test;
using board_test::find_move;

namespace {

// A game whose ordering memory is quiet: no killers, history at 100 (as at
// the start of a search), no ordering-table differences.
unique_game ordering_game(const char* fen) {
    unique_game game = search_game(fen);
    memset(game->ordering_tables, 0, sizeof game->ordering_tables);
    for (auto& row : game->history_table)
        for (auto& h : row) h = 100;
    return game;
}

int key_of(game_t* game, const char* move, int p = 5, move_t hash = 0, move_t pm = 0, move_t pp = 0) {
    const move_t m = find_move(game, move);
    EXPECT_NE(m, 0u) << move;
    const order_context_t ctx = {game->cur, p, hash, pm, pp};
    return move_order_key(game, &ctx, m);
}

}  // namespace

TEST(MoveOrderKey, PlainMovesByAdvanceAndSquareTables) {
    unique_game white = ordering_game(nullptr);
    // 8 - 2 on the knight table, (16 x 0 + 2) / 4 for the advance.
    EXPECT_EQ(key_of(white.get(), "b1c3"), 6);
    unique_game black = ordering_game("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(key_of(black.get(), "b8c6"), 6);
    // e2e4: pawn table 20 - 0, advance (16 x 1 + 3) / 4 = 4.
    EXPECT_EQ(key_of(white.get(), "e2e4"), 24);
}

TEST(MoveOrderKey, HistoryPenaltyBelowSeventyFive) {
    unique_game game = ordering_game(nullptr);
    const move_t m = find_move(game.get(), "b1c3");
    for (int h : {74, 75, 0}) {
        *history_entry(game.get(), m) = h;
        const int penalty = h <= 74 ? 4 * h - 400 : 0;
        EXPECT_EQ(key_of(game.get(), "b1c3"), 6 + penalty) << h;
    }
}

TEST(MoveOrderKey, CapturesAndPromotions) {
    struct case_t {
        const char* name;
        const char* fen;
        const char* move;
        move_t pm;
        int key;
    };
    const move_t black_promotes_b1 =
        make_move_word(PIECE_PAWN | COLOUR_BLACK, B2, B1, B1, PIECE_QUEEN | COLOUR_BLACK, 0, 0, false);
    const case_t cases[] = {
        // Exchange value 0 still gets the capture bonus, as much as a killer.
        {"even exchange", "3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", 0, 1100},
        // A losing capture gets none and sorts among the quiet moves.
        {"losing capture", "r3k2r/3p4/8/8/8/8/3Q4/R3K2R w KQkq - 0 1", "d2d7", 0, -875},
        // Promotion: pawn table b8 - b7 = -5, queen 975, bonus 1150.
        {"promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 0, 2120},
        // Onto the square the opponent just promoted on, more than any capture.
        {"recapture of a promotion", "4k3/8/8/8/8/8/8/Rq2K3 w - - 0 1", "a1b1", black_promotes_b1, 2100},
        {"the same capture otherwise", "4k3/8/8/8/8/8/8/Rq2K3 w - - 0 1", "a1b1", 0, 975 + 1100},
    };
    for (const auto& c : cases) {
        unique_game game = ordering_game(c.fen);
        EXPECT_EQ(key_of(game.get(), c.move, 5, 0, c.pm), c.key) << c.name;
    }
}

TEST(MoveOrderKey, PriorityOfTheQuietRules) {
    unique_game game = ordering_game("r3k2r/3p4/8/8/8/8/3Q4/R3K2R w KQkq - 0 1");
    const int p = 5;
    const move_t quiet = find_move(game.get(), "a1b1");  // rook table 0, no advance: key 0
    const move_t pm = make_move_word(PIECE_ROOK | COLOUR_BLACK, H8, H7, H7, 0, 0, 0, false);
    ASSERT_EQ(key_of(game.get(), "a1b1", p), 0);
    EXPECT_EQ(key_of(game.get(), "e1g1", p), 500);  // castling

    // The hash move comes before the mate killer on the same move.
    game->mate_killer[p] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p, quiet), 100000);
    EXPECT_EQ(key_of(game.get(), "a1b1", p), 99900);
    game->mate_killer[p] = 0;

    // Killers come before the counter move.
    game->counter_move_table[counter_index(pm, 0)] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p, 0, pm), 1000);
    game->killer2[p] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p, 0, pm), 1090);
    game->killer1[p] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p, 0, pm), 1100);
    game->killer1[p] = game->killer2[p] = 0;
    game->counter_move_table[counter_index(pm, 0)] = 0;

    // The follow-up move of the own move two plies back.
    game->followup_move_table[counter_index(pm, 0)] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p, 0, 0, pm), 1080);
    game->followup_move_table[counter_index(pm, 0)] = 0;

    // The null move's threat adds 200 on top of an older killer.
    game->threat_move[p] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p), 200);
    game->killer2[p - 2] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p), 200 + 1070);
    game->killer1[p - 2] = quiet;
    EXPECT_EQ(key_of(game.get(), "a1b1", p), 200 + 1080);
    // Not from two plies back at ply 2 or below.
    EXPECT_EQ(key_of(game.get(), "a1b1", 2), 0);
}

TEST(MoveOrderKey, FirstMoveIsTheEarliestOfTheHighestKeys) {
    unique_game game = ordering_game("3rk3/8/8/8/8/8/8/3RK3 w - - 0 1");
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    // The rook's quiet moves key 0 plus advance 0; as killer 1100, tying
    // with the even capture on d8. Whichever was generated first leads.
    const move_t killer = find_move(game.get(), "d1d2");
    game->killer1[5] = killer;
    int at_capture = -1, at_killer = -1;
    for (int i = 0; i < list.count; i++) {
        if (coord(list.moves[i]) == "d1d8") at_capture = i;
        if (list.moves[i] == killer) at_killer = i;
    }
    int keys[MOVE_LIST_CAPACITY];
    const order_context_t ctx = {game->cur, 5, 0, 0, 0};
    const int first = key_moves(game.get(), &ctx, &list, keys);
    EXPECT_EQ(keys[at_capture], 1100);
    EXPECT_EQ(keys[at_killer], 1100);
    ASSERT_GE(at_capture, 0);
    EXPECT_EQ(first, at_capture < at_killer ? at_capture : at_killer);
}
