// The board record's primitives and keys, making and taking back moves:
// castling, en passant, promotions, clocks, the in-check flag, repetition
// counts, the stack limit, and random games checked ply by ply.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "board/attacks.h"
#include "board/tables.h"
#include "board_test_util.h"

namespace {
using namespace board_test;

// Moves are made and taken back on games set up from FEN, and the incrementally updated board is
// compared with values worked out independently: keys from compose_key, material from
// recount_material, checks from square_attacked. The fixture readies the shared tables before each
// test, because keys and piece values are read from them. Early tests pin the primitives and
// single move types with hand-computed results. The random games then apply the same checks ply by
// ply and unwind to the start, and the last test damages a board to show that board_is_consistent
// notices.
class MakeMove : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
};

uint64_t piece_key(int code, int square) {
    // Bit 7 of a piece code is the colour and the low six bits select the kind. XOR with this key
    // puts the piece into a board key, and a second XOR takes it out again.
    return zobrist_keys[zobrist_slot(code >> 7, piece_kind_index[code & 0x3F], square)];
}

// ---- Board record primitives and keys ----------------------------------------

TEST_F(MakeMove, InitialPosition) {
    board_t b;
    // The record is filled with junk first, so a field that set_initial_position forgot to write
    // would not pass as zero.
    memset(&b, 0xA5, sizeof b);
    set_initial_position(&b);
    EXPECT_EQ(b.by_colour[0], 0xFFFFULL);
    EXPECT_EQ(b.by_colour[1], 0xFFFF000000000000ULL);
    EXPECT_EQ(b.unmoved, 0xFFFF00000000FFFFULL);
    // Eight pawns, two knights, two bishops, two rooks and a queen: 800 + 650 + 650 + 1100 + 975 =
    // 4175. The king counts 0.
    EXPECT_EQ(b.material[0], 4175);
    EXPECT_EQ(b.material[1], 4175);
    // Zero means no en passant square; it is a1, which can never be one.
    EXPECT_EQ(b.ep_square, 0);
    EXPECT_EQ(b.in_check, 0);
    EXPECT_EQ(b.castled[0] | b.castled[1], 0);
    EXPECT_EQ(b.by_kind[KIND_PAWN], 0x00FF00000000FF00ULL);
    EXPECT_EQ(b.by_kind[KIND_KING], squares("e1 e8"));
    EXPECT_EQ(b.by_kind[KIND_QUEEN], squares("d1 d8"));
    EXPECT_EQ(b.key, compose_key(&b, COLOUR_WHITE));
    // Pieces as well as pawns enter the pawn key at set-up, so the two keys start out equal and
    // drift apart once pieces move.
    EXPECT_EQ(b.pawn_key, b.key);
}

TEST_F(MakeMove, PutPieceAndRecountMaterial) {
    board_t b;
    clear_board(&b);
    recount_material(&b);
    EXPECT_EQ(b.material[0], 0);
    EXPECT_EQ(b.material[1], 0);
    const struct {
        const char* square;
        int code;
        // The amount this piece should add to its own side, so both kings are listed with 0.
        int material;
    } placed[] = {{"e1", PIECE_KING, 0},   {"e8", PIECE_KING | COLOUR_BLACK, 0}, {"d4", PIECE_QUEEN, 975},
                  {"a7", PIECE_PAWN | COLOUR_BLACK, 100}, {"c3", PIECE_KNIGHT, 325}, {"h8", PIECE_ROOK | COLOUR_BLACK, 550},
                  {"f1", PIECE_BISHOP, 325}};
    int16_t material[2] = {0, 0};
    for (const auto& p : placed) {
        const board_t before = b;
        put_piece(&b, sq(p.square), (uint8_t)p.code);
        const int c = p.code >> 7;
        material[c] = (int16_t)(material[c] + p.material);
        EXPECT_EQ(b.material[c] - before.material[c], p.material) << p.square;
        EXPECT_EQ(b.key ^ before.key, piece_key(p.code, sq(p.square)));
        // put_piece changes both keys by the same amount, for a king or queen as much as for a
        // pawn.
        EXPECT_EQ(b.pawn_key ^ before.pawn_key, b.key ^ before.key);
        EXPECT_EQ(piece_on(&b, sq(p.square)), p.code);
        // put_piece does not mark the piece as unmoved; that set is filled elsewhere.
        EXPECT_EQ(b.unmoved, 0u);
    }
    const board_t accumulated = b;
    // Wrong totals are planted so that recount_material must overwrite them rather than add to
    // them.
    b.material[0] = b.material[1] = 12345;
    recount_material(&b);
    EXPECT_EQ(b.material[0], accumulated.material[0]);
    EXPECT_EQ(b.material[1], accumulated.material[1]);
    EXPECT_EQ(b.material[0], material[0]);
    EXPECT_EQ(b.material[1], material[1]);
}

TEST_F(MakeMove, ZobristTable) {
    // Slots 772 to 775 combine the keys of two squares in a 64-square block. 192 is 3 x 64, so 192
    // and 195 are a1 and d1, and 199 and 197 are h1 and f1: the squares a castling rook leaves and
    // reaches. The next two do the same for a8, d8 and h8, f8.
    EXPECT_EQ(zobrist_keys[772], zobrist_keys[192] ^ zobrist_keys[195]);
    EXPECT_EQ(zobrist_keys[773], zobrist_keys[199] ^ zobrist_keys[197]);
    EXPECT_EQ(zobrist_keys[774], zobrist_keys[632] ^ zobrist_keys[635]);
    EXPECT_EQ(zobrist_keys[775], zobrist_keys[639] ^ zobrist_keys[637]);
    EXPECT_EQ(zobrist_keys[768], 0u);
    EXPECT_EQ(zobrist_keys[770], 0u);
    EXPECT_EQ(zobrist_keys[771], 0u);
    EXPECT_NE(zobrist_keys[ZOBRIST_SIDE], 0u);
    std::set<uint64_t> seen;
    for (int i = 0; i < 768; i++) {
        EXPECT_NE(zobrist_keys[i], 0u) << i;
        seen.insert(zobrist_keys[i]);
    }
    for (int s = 0; s < 64; s++) {
        // Rank indexes 2 and 5 are the third and sixth ranks, the ones a double step passes over.
        const bool ep_rank = (s >> 3) == 2 || (s >> 3) == 5;
        if (ep_rank) {
            EXPECT_NE(zobrist_keys[ZOBRIST_EP + s], 0u) << s;
            seen.insert(zobrist_keys[ZOBRIST_EP + s]);
        } else {
            // A zero key makes XOR harmless for a square that cannot be an en passant square,
            // including 0, which means none.
            EXPECT_EQ(zobrist_keys[ZOBRIST_EP + s], 0u) << s;
        }
    }
    seen.insert(zobrist_keys[ZOBRIST_SIDE]);
    // The set drops duplicates, so a total of 785 proves the piece-square, en passant and side
    // keys are all different.
    EXPECT_EQ(seen.size(), 768u + 16u + 1u);
}

// ---- Making moves ------------------------------------------------------------

TEST_F(MakeMove, Castling) {
    const struct {
        const char* fen;
        const char* move;
        const char* rook_from;
        const char* rook_to;
        // Squares whose unmoved bit must be gone afterwards, and then those that must keep it. The
        // king's and rook's destinations are listed too, because a castled piece no longer counts
        // as unmoved there.
        const char* cleared;
        const char* kept;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "h1", "f1", "e1 f1 g1 h1", "a1 a8 e8 h8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "a1", "d1", "a1 c1 d1 e1", "h1 a8 e8 h8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "h8", "f8", "e8 f8 g8 h8", "a1 e1 h1 a8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "a8", "d8", "a8 c8 d8 e8", "a1 e1 h1 h8"},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        const int mover = game->side;
        const int ci = mover >> 7;
        const move_t m = find_move(game.get(), c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(make_move(game.get(), m), 0) << c.move;
        const board_t* b = game->cur;
        // The move text is two squares in a row, so skipping two characters of \"e1g1\" leaves g1.
        const int king_to = sq(c.move + 2);
        EXPECT_EQ(piece_on(b, king_to), PIECE_KING | mover) << c.move;
        EXPECT_EQ(piece_on(b, sq(c.rook_to)), PIECE_ROOK | mover) << c.move;
        EXPECT_EQ(piece_on(b, sq(c.rook_from)), 0) << c.move;
        EXPECT_EQ(piece_on(b, sq(c.move)), 0) << c.move;
        EXPECT_EQ(b->unmoved & squares(c.cleared), 0u) << c.move;
        // Comparing with the full mask requires each kept square to be set; a test for nonzero
        // would pass with one left.
        EXPECT_EQ(b->unmoved & squares(c.kept), squares(c.kept)) << c.move;
        EXPECT_EQ(b->castled[ci], 1) << c.move;
        EXPECT_EQ(b->castled[ci ^ 1], 0) << c.move;
        EXPECT_EQ(b->key, compose_key(b, game->side)) << c.move;
        EXPECT_EQ(game->side, mover ^ COLOUR_BLACK);
        // Two rooks at 550 each; castling changes no material.
        EXPECT_EQ(b->material[0], 1100);
        EXPECT_EQ(b->material[1], 1100);
    }
}

TEST_F(MakeMove, EnPassantCapture) {
    unique_game game = game_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    ASSERT_EQ(game->cur->ep_square, sq("d6"));
    const uint64_t old_key = game->cur->key;
    const move_t m = find_move(game.get(), "e5d6");
    ASSERT_NE(m, 0u);
    EXPECT_EQ(make_move(game.get(), m), 0);
    const board_t* b = game->cur;
    // The captured pawn stood on d5, beside the capturer, and not on the to-square d6.
    EXPECT_EQ(piece_on(b, sq("d5")), 0);
    EXPECT_EQ(piece_on(b, sq("e5")), 0);
    EXPECT_EQ(piece_on(b, sq("d6")), PIECE_PAWN);
    EXPECT_EQ(move_captured(game->move_stack[0]), PIECE_PAWN | COLOUR_BLACK);
    // The generated move carries no captured piece. make_move adds it to the copy on the move
    // stack, so the two agree once those bits are masked off.
    EXPECT_EQ(game->move_stack[0] & ~MOVE_CAPTURED_MASK, m);
    EXPECT_EQ(b->ep_square, 0);
    EXPECT_EQ(b->material[1], 0);
    EXPECT_EQ(b->key, compose_key(b, game->side));
    // The key is also built by hand: the en passant square goes out, the side flips, both pawns
    // leave d5 and e5, and one arrives on d6.
    EXPECT_EQ(b->key, old_key ^ zobrist_keys[ZOBRIST_EP + sq("d6")] ^ zobrist_keys[ZOBRIST_SIDE] ^
                          piece_key(PIECE_PAWN | COLOUR_BLACK, sq("d5")) ^ piece_key(PIECE_PAWN, sq("e5")) ^
                          piece_key(PIECE_PAWN, sq("d6")));
}

TEST_F(MakeMove, DoubleStepSetsEnPassantOnlyBesideAnEnemyPawn) {
    const struct {
        const char* fen;
        const char* move;
        // The square expected after the move, or \"-\" when no enemy pawn stands beside the
        // arrival square. Recording it regardless would give otherwise equal positions different
        // keys, and repetitions would be missed.
        const char* ep;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "-"},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2e4", "e3"},
        {"4k3/3p4/8/2P5/8/8/8/4K3 b - -", "d7d5", "d6"},
        {"4k3/3p4/8/8/8/8/8/4K3 b - -", "d7d5", "-"},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        play(game.get(), c.move);
        const board_t* b = game->cur;
        // The std::string on one side makes this a comparison of text rather than of pointers.
        EXPECT_EQ(b->ep_square ? square_names[b->ep_square] : "-", std::string(c.ep)) << c.fen;
        EXPECT_EQ(b->key, compose_key(b, game->side)) << c.fen;
    }
}

TEST_F(MakeMove, CapturePromotionMaterial) {
    const struct {
        const char* move;
        int piece;
    } cases[] = {{"b7a8q", PIECE_QUEEN}, {"b7a8r", PIECE_ROOK}, {"b7a8b", PIECE_BISHOP}, {"b7a8n", PIECE_KNIGHT}};
    for (const auto& c : cases) {
        unique_game game = game_from("r3k3/1P6/8/8/8/8/8/4K3 w - -");
        // Taken by value, so it still describes the position before the move once the game has
        // moved on.
        const board_t before = *game->cur;
        play(game.get(), c.move);
        const board_t* b = game->cur;
        const int value = piece_value[piece_value_index[c.piece]];
        EXPECT_EQ(b->material[1], before.material[1] - 550) << c.move;
        // White gains the new piece and loses the pawn: for a queen, 100 + 975 - 100 = 975. The
        // rook taken shows up only in black's total.
        EXPECT_EQ(b->material[0], before.material[0] + value - 100) << c.move;
        EXPECT_EQ(piece_on(b, sq("a8")), c.piece) << c.move;
        EXPECT_EQ(piece_on(b, sq("b7")), 0) << c.move;
        EXPECT_EQ(b->by_kind[KIND_PAWN], 0u) << c.move;
        EXPECT_EQ(b->by_kind[KIND_ROOK] & b->by_colour[1], 0u) << c.move;
        EXPECT_EQ(move_captured(game->move_stack[0]), PIECE_ROOK | COLOUR_BLACK) << c.move;
        EXPECT_EQ(b->key, compose_key(b, game->side)) << c.move;
        // The pawn leaves the pawn structure; the promoted piece never enters it.
        EXPECT_EQ(b->pawn_key, before.pawn_key ^ piece_key(PIECE_PAWN, sq("b7"))) << c.move;
    }
}

TEST_F(MakeMove, HalfmoveClock) {
    unique_game game = game_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(game->halfmove_clock[0], 0);
    const struct {
        const char* move;
        // The clock expected after the move. It rises through three knight moves, e7e5 resets it
        // as a pawn move, and c3e4 resets it as a capture by a piece.
        int clock;
    } steps[] = {{"g1f3", 1}, {"g8f6", 2}, {"b1c3", 3}, {"e7e5", 0}, {"f3g1", 1}, {"f6e4", 2}, {"c3e4", 0}, {"d7d6", 0}};
    for (const auto& s : steps) {
        play(game.get(), s.move);
        // The clock has one entry per ply, indexed by ply_count, so earlier values remain there
        // for moves taken back.
        EXPECT_EQ(game->halfmove_clock[game->ply_count], s.clock) << s.move;
    }
}

TEST_F(MakeMove, InCheckFlag) {
    const struct {
        const char* fen;
        const char* move;
        // Many checking moves are paired with a near twin that gives no check. From g7 to g8 with
        // the king on h6 a knight checks and a queen does not, so the promoted piece must be used
        // and not the pawn.
        int check;
    } cases[] = {
        {"4k3/8/8/8/4N3/8/8/4K3 w - -", "e4d6", 1},
        {"4k3/8/8/8/4N3/8/8/4K3 w - -", "e4c5", 0},
        {"8/6P1/7k/8/8/8/8/4K3 w - -", "g7g8n", 1},
        {"8/6P1/7k/8/8/8/8/4K3 w - -", "g7g8q", 0},
        {"3k4/6P1/8/8/8/8/8/4K3 w - -", "g7g8q", 1},
        // A knight promotion checking from a square off every line of the king.
        {"6r1/5P2/7k/8/8/8/8/4K3 w - -", "f7g8n", 1},
        {"6r1/5P2/7k/8/8/8/8/4K3 w - -", "f7g8q", 0},
        {"4k3/8/8/8/8/8/1p1K4/8 b - -", "b2b1n", 1},
        {"4k3/8/8/8/8/8/1p1K4/8 b - -", "b2b1q", 0},
        // Discovered by a rook behind the from-square, and by a bishop.
        {"4k3/8/8/8/4B3/8/8/4R1K1 w - -", "e4f3", 1},
        {"4k3/8/8/8/4B3/8/8/4R1K1 w - -", "e1d1", 0},
        {"7k/8/8/8/8/2P5/1B6/K7 w - -", "c3c4", 1},
        // En passant uncovering a diagonal through the square of the pawn taken,
        // neither from- nor to-square on a line with the king.
        {"6k1/8/8/3pP3/8/1B6/8/4K3 w - d6", "e5d6", 1},
        {"6k1/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0},
        // En passant opening a rank.
        {"8/8/8/R2pP2k/8/8/8/4K3 w - d6", "e5d6", 1},
        // The rook of a castle checks.
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", 1},
        {"3k4/8/8/8/8/8/8/R3K3 w Q -", "e1c1", 1},
        {"6k1/8/8/8/8/8/8/R3K3 w Q -", "e1c1", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", 0},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        const move_t m = find_move(game.get(), c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        // The result of make_move is the same flag that it stores in the new board.
        EXPECT_EQ(make_move(game.get(), m), c.check) << c.fen << " " << c.move;
        const board_t* b = game->cur;
        EXPECT_EQ(b->in_check, c.check) << c.fen << " " << c.move;
        // The side has already flipped, so this is the king of the player who must now answer the
        // move.
        const int king = highest_square(b->by_colour[game->side >> 7] & b->by_kind[KIND_KING]);
        // A full attack test from the king's square confirms the flag independently of how
        // make_move found it.
        EXPECT_EQ(square_attacked(b, king, game->side ^ COLOUR_BLACK), c.check) << c.fen << " " << c.move;
    }
}

TEST_F(MakeMove, PawnKeyKeepsTheSetUpPieces) {
    unique_game game = game_from("4k3/8/8/8/8/8/p7/R3K3 w - -");
    // These are the squares where the pieces were set up. The rook ends on b2 and the black king
    // on d7, yet neither move touches the pawn key.
    const uint64_t pieces = piece_key(PIECE_ROOK, sq("a1")) ^ piece_key(PIECE_KING, sq("e1")) ^
                            piece_key(PIECE_KING | COLOUR_BLACK, sq("e8"));
    EXPECT_EQ(game->cur->pawn_key, pieces ^ piece_key(PIECE_PAWN | COLOUR_BLACK, sq("a2")));
    // The rook takes the pawn on a2, which removes the last pawn's key; the two moves after it
    // must leave the pawn key alone.
    play(game.get(), "a1a2 e8d7 a2b2");
    // No pawn left, and still not 0: the pieces as they were placed.
    EXPECT_EQ(game->cur->pawn_key, pieces);
    EXPECT_NE(game->cur->pawn_key, 0u);
}

TEST_F(MakeMove, RepetitionCounts) {
    unique_game game = game_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // Counts are indexed by the low 16 bits of the position key.
    const int start = (int)(game->cur->key & 0xFFFF);
    EXPECT_EQ(game->repetition_counts[start], 1);
    play(game.get(), "g1f3");
    const int after_nf3 = (int)(game->cur->key & 0xFFFF);
    // Four knight moves bring the start position back with the same side to move, so its count
    // becomes 2.
    play(game.get(), "g8f6 f3g1 f6g8");
    EXPECT_EQ(game->repetition_counts[start], 2);
    EXPECT_EQ(game->repetition_counts[after_nf3], 1);
    play(game.get(), "g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(game->repetition_counts[start], 3);
    EXPECT_EQ(game->repetition_counts[after_nf3], 2);
    // Four moves back leads from ply 8 to ply 4. The start position counted at ply 8 and the
    // knight position at ply 5 are left behind, and each loses one.
    for (int i = 0; i < 4; i++) unmake_move(game.get());
    EXPECT_EQ(game->repetition_counts[start], 2);
    EXPECT_EQ(game->repetition_counts[after_nf3], 1);
}

TEST_F(MakeMove, UnmakeRestoresEverything) {
    unique_game game = game_from("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    play(game.get(), "a2a4");  // gives black b4xa3
    std::vector<int16_t> counts(game->repetition_counts, game->repetition_counts + 65536);
    const board_t before = *game->cur;
    // The address is kept as well as the contents, since unmake_move must step back to the same
    // slot of the board stack.
    board_t* const cur = game->cur;
    const uint64_t ply = game->ply_count;
    const int side = game->side;
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    for (int i = 0; i < list.count; i++) {
        make_move(game.get(), list.moves[i]);
        unmake_move(game.get());
        ASSERT_EQ(game->cur, cur);
        ASSERT_EQ(memcmp(game->cur, &before, sizeof before), 0) << coord(list.moves[i]);
        ASSERT_EQ(game->ply_count, ply);
        ASSERT_EQ(game->side, side);
        // All 65536 counts are compared, so a decrement in the wrong slot would be caught too.
        ASSERT_TRUE(std::equal(counts.begin(), counts.end(), game->repetition_counts)) << coord(list.moves[i]);
    }
    // At the first board there is nothing to take back.
    unmake_move(game.get());
    ASSERT_EQ(game->ply_count, 0u);
    const board_t first = *game->cur;
    // The second unmake_move must not lower the first position's count either, so the counts are
    // saved again before it.
    counts.assign(game->repetition_counts, game->repetition_counts + 65536);
    unmake_move(game.get());
    EXPECT_EQ(game->ply_count, 0u);
    EXPECT_EQ(game->cur, game->board_stack);
    EXPECT_EQ(game->side, COLOUR_WHITE);
    EXPECT_EQ(memcmp(game->cur, &first, sizeof first), 0);
    EXPECT_TRUE(std::equal(counts.begin(), counts.end(), game->repetition_counts));
}

// Knights out and back until the stacks are full: the move that would not
// fit is refused and nothing changes; the clocks and counts have not wrapped.
TEST_F(MakeMove, FullStacksRefuseTheMove) {
    unique_game game = game_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const board_t first = *game->cur;
    const int start = (int)(first.key & 0xFFFF);
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    move_t words[4];
    for (int i = 0; i < 4; i++) {
        // Each move is looked up in the position where it is due and then made, which also plays
        // the first round. The position repeats every four plies, so the words can be reused
        // without searching again.
        words[i] = find_move(game.get(), cycle[i]);
        ASSERT_NE(words[i], 0u);
        make_move(game.get(), words[i]);
    }
    // The first board takes slot 0, so the last usable ply is capacity - 1 and the loop stops
    // there.
    while (game->ply_count + 1 < game->capacity) {
        ASSERT_TRUE(game_has_room(game.get()));
        ASSERT_NE(make_move(game.get(), words[game->ply_count % 4]), MOVE_REFUSED) << game->ply_count;
    }
    ASSERT_EQ(game->ply_count, MAX_GAME_PLIES - 1);
    EXPECT_FALSE(game_has_room(game.get()));
    EXPECT_EQ(game->halfmove_clock[game->ply_count], MAX_GAME_PLIES - 1);
    // The start position occurs at plies 0, 4, 8 and so on. With eight boards that would be plies
    // 0 and 4, or 8 / 4 = 2 times.
    EXPECT_EQ(game->repetition_counts[start], (int)(MAX_GAME_PLIES / 4));

    const board_t last = *game->cur;
    board_t* const cur = game->cur;
    const int side = game->side;
    const move_t last_move = game->move_stack[game->ply_count - 1];
    std::vector<int16_t> counts(game->repetition_counts, game->repetition_counts + 65536);
    EXPECT_EQ(make_move(game.get(), words[game->ply_count % 4]), MOVE_REFUSED);
    EXPECT_EQ(game->ply_count, MAX_GAME_PLIES - 1);
    EXPECT_EQ(game->cur, cur);
    EXPECT_EQ(game->side, side);
    EXPECT_EQ(memcmp(game->cur, &last, sizeof last), 0);
    // The refused move must not have overwritten the last entry of the move stack.
    EXPECT_EQ(game->move_stack[game->ply_count - 1], last_move);
    EXPECT_TRUE(std::equal(counts.begin(), counts.end(), game->repetition_counts));

    while (game->ply_count) unmake_move(game.get());
    EXPECT_EQ(memcmp(game->cur, &first, sizeof first), 0);
    // Unwinding takes back one count per ply, which leaves just the set-up itself.
    EXPECT_EQ(game->repetition_counts[start], 1);
    EXPECT_EQ(game->side, COLOUR_WHITE);
}

// ---- Random games, checked at every ply ---------------------------------------

void expect_consistent_board(const game_t* game, const board_t* first, uint64_t pawn_key_base) {
    // A failed ASSERT returns from this helper alone, so the caller has to look for the failure
    // itself.
    const board_t* b = game->cur;
    const uint64_t occ = b->by_colour[0] | b->by_colour[1];
    ASSERT_EQ(b->by_colour[0] & b->by_colour[1], 0u);
    uint64_t kinds = 0;
    for (int k = 0; k < 6; k++) {
        // A square already seen under an earlier kind would be in two kinds at once.
        ASSERT_EQ(kinds & b->by_kind[k], 0u);
        kinds |= b->by_kind[k];
    }
    ASSERT_EQ(kinds, occ);
    ASSERT_EQ(b->key, compose_key(b, game->side));
    uint64_t pawns = 0;
    for (uint64_t p = b->by_kind[KIND_PAWN]; p; p &= p - 1) {
        const int s = lowest_square(p);
        pawns ^= piece_key(piece_on(b, s), s);
    }
    // The base covers the pieces as set up, so what varies is the pawns now on the board. A
    // promoted piece belongs to neither part.
    ASSERT_EQ(b->pawn_key, pawns ^ pawn_key_base);
    // The recount runs on a copy, leaving the board under test as make_move left it.
    board_t recount = *b;
    recount_material(&recount);
    ASSERT_EQ(b->material[0], recount.material[0]);
    ASSERT_EQ(b->material[1], recount.material[1]);
    const int king = highest_square(b->by_colour[game->side >> 7] & b->by_kind[KIND_KING]);
    ASSERT_EQ((int)b->in_check, square_attacked(b, king, game->side ^ COLOUR_BLACK));
    if (b->ep_square) {
        // White to move captures onto the sixth rank, index 5; black to move captures onto the
        // third, index 2.
        ASSERT_EQ(b->ep_square >> 3, game->side ? 2 : 5);
    }
    // Whatever is still unmoved stands where it was set up.
    ASSERT_EQ(b->unmoved & ~occ, 0u);
    for (uint64_t u = b->unmoved; u; u &= u - 1)
        ASSERT_EQ(piece_on(b, lowest_square(u)), piece_on(first, lowest_square(u)));
}

TEST_F(MakeMove, RandomGamesKeepEveryFieldRightAndUnwindExactly) {
    // The fixed seed gives the generator the same sequence in each run, so a failure can be
    // repeated.
    std::mt19937 rng(424242);
    unique_game game = game_from(random_game_starts()[0]);
    int plies_checked = 0;
    for (const std::string& start : random_game_starts()) {
        for (int g = 0; g < 4; g++) {
            set_position(game.get(), start);
            const board_t first = *game->cur;
            uint64_t base = 0;
            for (int s = 0; s < 64; s++) {
                const int code = piece_on(&first, s);
                // Kings and pieces enter the base on their set-up squares; pawns are left out
                // because the check adds them from the current board.
                if (code && !(code & PIECE_PAWN)) base ^= piece_key(code, s);
            }
            const std::vector<int16_t> first_counts(game->repetition_counts, game->repetition_counts + 65536);
            std::vector<board_t> boards{first};
            // A separate tally by the same 16-bit index. Two positions that share an index share a
            // count here as well, so such a collision does not fail the test.
            std::map<int, int> counts{{(int)(first.key & 0xFFFF), 1}};
            bool castled[2] = {false, false};
            random_walk(game.get(), rng, 160, [&](game_t* gm) {
                // This pointer is good until the push_back at the end of the callback, which may
                // move the vector's storage.
                const board_t* prev = &boards.back();
                const move_t m = gm->move_stack[gm->ply_count - 1];
                // The callback runs after the move, when side already names the opponent, so the
                // colour is flipped back.
                const int mover = (gm->side ^ COLOUR_BLACK) >> 7;
                ASSERT_EQ(gm->cur, gm->board_stack + gm->ply_count);
                // The captured piece is looked up on the previous board at the capture square,
                // which for en passant is not the to-square.
                ASSERT_EQ(move_captured(m), move_is_capture(m) ? piece_on(prev, move_capture_square(m)) : 0);
                const bool irreversible = move_is_capture(m) || (move_piece(m) & PIECE_PAWN);
                ASSERT_EQ(gm->halfmove_clock[gm->ply_count],
                          irreversible ? 0 : gm->halfmove_clock[gm->ply_count - 1] + 1);
                // Once set, the flag stays for the rest of the walk, as the board's own castled
                // flag must.
                if (move_castle_mask(m)) castled[mover] = true;
                ASSERT_EQ(gm->cur->castled[0] != 0, castled[0]);
                ASSERT_EQ(gm->cur->castled[1] != 0, castled[1]);
                expect_consistent_board(gm, &first, base);
                ASSERT_TRUE(board_is_consistent(gm)) << fen_of(gm);
                const int index = (int)(gm->cur->key & 0xFFFF);
                ASSERT_EQ(gm->repetition_counts[index], ++counts[index]);
                // Entry 0 is the first board, so entry n is the board after ply n, which the
                // unwinding below relies on.
                boards.push_back(*gm->cur);
                plies_checked++;
            });
            // A failed ASSERT in the callback leaves only the callback, so the test has to stop
            // here itself.
            if (HasFatalFailure()) return;
            while (game->ply_count) {
                ASSERT_EQ(memcmp(game->cur, &boards[game->ply_count], sizeof(board_t)), 0) << game->ply_count;
                unmake_move(game.get());
            }
            ASSERT_EQ(memcmp(game->cur, &first, sizeof first), 0) << start;
            ASSERT_EQ(game->cur, game->board_stack);
            ASSERT_TRUE(std::equal(first_counts.begin(), first_counts.end(), game->repetition_counts)) << start;
        }
    }
    // Walks that ended after a few moves would pass while checking very little, so a minimum
    // number of plies is required.
    EXPECT_GT(plies_checked, 4000);
}

// Every kind of damage to a made board is seen, and in the debug build the
// next make_move stops on damage that the move carries over.
TEST_F(MakeMove, ConsistencyCheckSeesDamagedBoards) {
    const struct {
        const char* what;
        void (*damage)(board_t* b);
        bool carried;  // false: make_move computes the field afresh
    } cases[] = {
        {"key", [](board_t* b) { b->key ^= 1; }, true},
        {"pawn key", [](board_t* b) { b->pawn_key ^= zobrist_keys[zobrist_slot(0, KIND_PAWN, A2)]; }, true},
        {"material", [](board_t* b) { b->material[1] -= 100; }, true},
        {"colour sets overlap", [](board_t* b) { b->by_colour[1] |= b->by_colour[0] & b->by_kind[KIND_ROOK]; }, true},
        {"square in two kinds", [](board_t* b) { b->by_kind[KIND_BISHOP] |= b->by_kind[KIND_KNIGHT]; }, true},
        {"kind without colour", [](board_t* b) { b->by_kind[KIND_PAWN] |= square_bit(E4); }, true},
        {"en passant on the wrong rank", [](board_t* b) { b->ep_square = E3; }, true},
        {"in-check flag", [](board_t* b) { b->in_check ^= 1; }, false},
    };
    // After 1. e4 d5 2. exd5 Qxd5 3. Nc3: black to move.
    unique_game game = game_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    play(game.get(), "e2e4 d7d5 e4d5 d8d5 b1c3");
    ASSERT_TRUE(board_is_consistent(game.get()));
    const board_t good = *game->cur;
    // The move is found while the board is still good, so the damage cannot affect the search for
    // it.
    const move_t queen_move = find_move(game.get(), "d5a5");
    ASSERT_NE(queen_move, 0u);
    for (const auto& c : cases) {
        c.damage(game->cur);
        // The check must notice the in-check flag as well, even though that damage would not
        // outlast a move.
        EXPECT_FALSE(board_is_consistent(game.get())) << c.what;
#ifndef NDEBUG
        if (c.carried) {
            // The death test makes the move in a child process, so this process keeps its game.
            // The text is matched against the failed assertion's message, which is why the case is
            // left out when NDEBUG turns assertions off.
            EXPECT_DEATH(make_move(game.get(), queen_move), "board_is_consistent") << c.what;
        }
#endif
        *game->cur = good;
    }
    // The undamaged board passes again, so the failures above came from the damage and not from
    // the position.
    EXPECT_TRUE(board_is_consistent(game.get()));
}

}  // namespace
