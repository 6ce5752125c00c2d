// Move-ordering square tables taken from the root position's caches.
#include <gtest/gtest.h>

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/bishops_queens.h"
#include "eval/eval_common.h"
#include "test_support.h"

namespace {

int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

game_t* game_at(const char* fen) {
    EXPECT_EQ(check_fen(fen), FEN_OK) << fen;
    return new_game_from_fen(fen);
}

void expect_row(const game_t* game, int kind, const pst_entry_t& expected) {
    EXPECT_EQ(memcmp(game->ordering_tables[kind][0], expected.white, 64), 0) << "kind " << kind;
    EXPECT_EQ(memcmp(game->ordering_tables[kind][1], expected.black, 64), 0) << "kind " << kind;
}

void expect_zero_row(const game_t* game, int kind) {
    for (int c = 0; c < 2; c++)
        for (int s = 0; s < 64; s++) ASSERT_EQ(game->ordering_tables[kind][c][s], 0) << "kind " << kind;
}

// The tables each term builds for the game's current board.
struct root_tables_t {
    pst_entry_t rook, knight, bishop;
};

root_tables_t built_for(game_t* game, const int32_t king_sq[2]) {
    root_tables_t t;
    const pawn_entry_t* entry = evaluate_pawn_structure(game);
    build_rook_tables(&t.rook, game->cur, entry, king_sq);
    build_knight_tables(&t.knight, game->cur, entry);
    build_bishop_tables(&t.bishop, game->cur, entry);
    return t;
}

TEST(OrderingTables, StartPositionCopiesTheEvaluationTables) {
    game_t* game = game_at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    memset(game->ordering_tables, 77, sizeof(game->ordering_tables));
    prepare_ordering_tables(game);
    const int32_t kings[2] = {sq("e1"), sq("e8")};
    const root_tables_t t = built_for(game, kings);
    expect_row(game, KIND_ROOK, t.rook);
    expect_row(game, KIND_KNIGHT, t.knight);
    expect_row(game, KIND_BISHOP, t.bishop);
    EXPECT_EQ(game->ordering_tables[KIND_ROOK][0][sq("a2")], -5);
    EXPECT_EQ(game->ordering_tables[KIND_KNIGHT][0][sq("b1")], -9);
    for (int kind : {KIND_PAWN, KIND_QUEEN, KIND_KING, 6}) expect_zero_row(game, kind);
    destroy_game(game);
}

TEST(OrderingTables, MissingKindLeavesItsRowZero) {
    // No rook, and a fresh game: nothing shares the rook key. The rows filled
    // by an earlier call do not survive either.
    game_t* game = game_at("4k3/pp2b3/2n5/8/8/2N5/PP2B3/4K3 w - - 0 1");
    memset(game->ordering_tables, 77, sizeof(game->ordering_tables));
    prepare_ordering_tables(game);
    expect_zero_row(game, KIND_ROOK);
    for (int kind : {KIND_PAWN, KIND_QUEEN, KIND_KING, 6}) expect_zero_row(game, kind);
    const int32_t kings[2] = {sq("e1"), sq("e8")};
    const root_tables_t t = built_for(game, kings);
    expect_row(game, KIND_KNIGHT, t.knight);
    expect_row(game, KIND_BISHOP, t.bishop);
    destroy_game(game);
}

TEST(OrderingTables, OneColoursBishopsGiveBothTables) {
    game_t* game = game_at("4k3/pp6/8/8/8/8/PP2B3/4K3 w - - 0 1");
    prepare_ordering_tables(game);
    const int32_t kings[2] = {sq("e1"), sq("e8")};
    const root_tables_t t = built_for(game, kings);
    expect_row(game, KIND_BISHOP, t.bishop);
    expect_zero_row(game, KIND_KNIGHT);
    destroy_game(game);
}

TEST(OrderingTables, CachedPairOfAnAbsentKindIsCopied) {
    // The rook's pair is cached at the first root; after Qxd4 no rook is left,
    // but the pawn key and the king ranks are unchanged, so the pair is found.
    game_t* game = game_at("3k4/8/8/3q4/3R4/8/8/3K4 b - - 0 1");
    prepare_ordering_tables(game);
    int8_t rook_rows[2][64];
    memcpy(rook_rows, game->ordering_tables[KIND_ROOK], sizeof(rook_rows));
    EXPECT_EQ(rook_rows[0][sq("d4")], 25);

    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    const int i = find_move_by_squares(&list, sq("d5"), sq("d4"));
    ASSERT_GE(i, 0);
    ASSERT_NE(make_move(game, list.moves[i]), MOVE_REFUSED);
    ASSERT_EQ(game->cur->by_kind[KIND_ROOK], 0u);

    prepare_ordering_tables(game);
    EXPECT_EQ(memcmp(game->ordering_tables[KIND_ROOK], rook_rows, sizeof(rook_rows)), 0);
    destroy_game(game);
}

TEST(OrderingTables, MissingKingStandsOnItsHomeSquare) {
    // A board without a white king: the rook key and tables take e1.
    game_t* game = new_game_from_fen(nullptr);
    clear_board(game->cur);
    put_piece(game->cur, sq("a1"), PIECE_ROOK);
    put_piece(game->cur, sq("a7"), PIECE_PAWN | COLOUR_BLACK);
    put_piece(game->cur, sq("g8"), PIECE_KING | COLOUR_BLACK);
    prepare_ordering_tables(game);
    const int32_t kings[2] = {sq("e1"), sq("g8")};
    const root_tables_t t = built_for(game, kings);
    expect_row(game, KIND_ROOK, t.rook);
    destroy_game(game);
}

}  // namespace
