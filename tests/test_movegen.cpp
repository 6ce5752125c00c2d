// Move generation: the order of the generated moves, the narrower
// generators, move lookup, and the check evasions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "board/attacks.h"
#include "board/tables.h"
#include "board_test_util.h"

namespace {
using namespace board_test;

class Movegen : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
};

std::vector<std::string> generated(const char* fen) {
    unique_game game = game_from(fen);
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    return texts(list);
}

// Every move of the side, check or not.
move_list_t all_moves(const board_t* b, int side) {
    move_list_t list;
    list.count = 0;
    generate_moves_masked(&list, b, ~0ULL, ~0ULL, side, PROMO_ALL);
    return list;
}

TEST_F(Movegen, GenerationOrder) {
    const struct {
        const char* fen;
        const char* moves;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "g1h3 g1f3 b1c3 b1a3 h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3 h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4"},
        // Rooks highest first, then the king's steps, then both castles.
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -",
         "h1h8 h1h7 h1h6 h1h5 h1h4 h1h3 h1h2 h1g1 h1f1 a1a8 a1a7 a1a6 a1a5 a1a4 a1a3 a1a2 a1d1 a1c1 a1b1 "
         "e1f2 e1e2 e1d2 e1f1 e1d1 e1g1 e1c1"},
        // Rooks, queens, bishops, knights, pawns, king.
        {"7k/8/8/8/8/8/1P6/RQBNK3 w - -",
         "a1a8 a1a7 a1a6 a1a5 a1a4 a1a3 a1a2 b1h7 b1g6 b1f5 b1e4 b1d3 b1c2 b1a2 c1h6 c1g5 c1f4 c1e3 c1d2 "
         "d1e3 d1c3 d1f2 b2b3 b2b4 e1f2 e1e2 e1d2 e1f1"},
        // Push-promotions, highest first, queen to knight.
        {"8/1P4P1/8/k7/8/8/8/4K3 w - -",
         "g7g8q g7g8r g7g8b g7g8n b7b8q b7b8r b7b8b b7b8n e1f2 e1e2 e1d2 e1f1 e1d1"},
        // Then captures toward the a-file, then toward the h-file.
        {"r1n1b3/1P1P4/8/7k/8/8/8/4K3 w - -",
         "d7d8q d7d8r d7d8b d7d8n b7b8q b7b8r b7b8b b7b8n d7c8q d7c8r d7c8b d7c8n b7a8q b7a8r b7a8b b7a8n "
         "d7e8q d7e8r d7e8b d7e8n b7c8q b7c8r b7c8b b7c8n e1f2 e1e2 e1d2 e1f1 e1d1"},
        // En passant last among the pawn moves, the h-file side first.
        {"4k3/8/8/4PpP1/8/8/8/4K3 w - f6", "g5g6 e5e6 g5f6 e5f6 e1f2 e1e2 e1d2 e1f1 e1d1"},
        {"4k3/8/8/8/2pPp3/8/8/4K3 b - d3", "e4e3 c4c3 e4d3 c4d3 e8f8 e8d8 e8f7 e8e7 e8d7"},
        // Non-captures and captures interleave by square within a piece.
        {"4k3/8/8/8/3p4/8/8/3RK3 w - -", "d1d4 d1d3 d1d2 d1c1 d1b1 d1a1 e1f2 e1e2 e1d2 e1f1"},
    };
    for (const auto& c : cases) EXPECT_EQ(generated(c.fen), split_words(c.moves)) << c.fen;
}

TEST_F(Movegen, BlackMovesMirrorWhiteMoves) {
    // Generated for black, the mirrored positions give the mirrored moves.
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r1n1b3/1P1P4/8/7k/8/8/8/4K3 w - -",
        "4k3/8/8/4PpP1/8/8/8/4K3 w - f6",
    };
    auto mirrored_text = [](std::string t) {
        t[1] = (char)('1' + '8' - t[1]);
        t[3] = (char)('1' + '8' - t[3]);
        return t;
    };
    for (const char* fen : fens) {
        std::vector<std::string> white = generated(fen), black;
        for (const std::string& t : generated(mirror_fen(fen).c_str())) black.push_back(mirrored_text(t));
        std::sort(white.begin(), white.end());
        std::sort(black.begin(), black.end());
        EXPECT_EQ(white, black) << fen;
    }
}

TEST_F(Movegen, MoveWordFields) {
    unique_game game = game_from("r3k2r/8/8/4PpP1/8/8/P7/R3K2R w KQkq f6");
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    for (int i = 0; i < list.count; i++) {
        const move_t m = list.moves[i];
        EXPECT_EQ(move_captured(m), 0);
        EXPECT_EQ(m >> 63, 0u);
        EXPECT_EQ(move_piece(m) & COLOUR_BLACK, 0);
        EXPECT_EQ(move_is_capture(m), piece_on(game->cur, move_capture_square(m)) != 0) << coord(m);
    }
    auto word = [&](const char* text) { return find_move(game.get(), text); };
    EXPECT_EQ(move_capture_square(word("g5f6")), sq("f5"));
    EXPECT_EQ(move_capture_square(word("e5f6")), sq("f5"));
    EXPECT_TRUE(move_is_capture(word("g5f6")));
    EXPECT_EQ(word("e1g1"), make_move_word(PIECE_KING, sq("e1"), sq("g1"), sq("g1"), 0, CASTLE_KING_SIDE, 0, false));
    EXPECT_EQ(word("e1c1"), make_move_word(PIECE_KING, sq("e1"), sq("c1"), sq("c1"), 0, CASTLE_QUEEN_SIDE, 0, false));
    EXPECT_EQ(word("h1h8"), make_move_word(PIECE_ROOK, sq("h1"), sq("h8"), sq("h8"), 0, 0, 0, true));
    EXPECT_EQ(word("a2a3"), make_move_word(PIECE_PAWN, sq("a2"), sq("a3"), sq("a3"), 0, 0, 0, false));
}

TEST_F(Movegen, DoublePushEnPassantSquare) {
    const struct {
        const char* fen;
        const char* move;
        const char* ep;
    } cases[] = {
        {"4k3/8/8/8/1p6/8/P7/4K3 w - -", "a2a4", "a3"},
        {"4k3/8/8/8/8/8/P7/4K3 w - -", "a2a4", "-"},
        {"4k3/8/8/8/8/7p/P7/4K3 w - -", "a2a4", "-"},  // h3 is not beside a4
        {"4k3/8/8/p7/8/8/7P/4K3 w - -", "h2h4", "-"},  // nor a5 beside h4
        {"4k3/8/8/8/6p1/8/7P/4K3 w - -", "h2h4", "h3"},
        {"4k3/8/8/8/3n4/8/4P3/4K3 w - -", "e2e4", "-"},  // a knight beside is no pawn
        {"4k3/8/8/8/3P4/8/4P3/4K3 w - -", "e2e4", "-"},  // nor an own pawn
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - -", "d7d5", "d6"},
        {"4k3/3p4/8/2p5/8/8/8/4K3 b - -", "d7d5", "-"},
        {"4k3/p7/8/8/7P/8/8/4K3 b - -", "a7a5", "-"},  // nor h4 beside a5
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        const move_t m = find_move(game.get(), c.move);
        ASSERT_NE(m, 0u) << c.fen;
        const int ep = move_new_ep_square(m);
        EXPECT_EQ(ep ? square_names[ep] : "-", std::string(c.ep)) << c.fen;
    }
    unique_game start = game_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const move_list_t list = all_moves(start->cur, COLOUR_WHITE);
    ASSERT_EQ(list.count, 20);
    for (int i = 0; i < list.count; i++) EXPECT_EQ(move_new_ep_square(list.moves[i]), 0) << coord(list.moves[i]);
}

// Only the pawns directly beside the pawn that double-stepped take it, never
// one across the board's edge, even with the square set on the board.
TEST_F(Movegen, EnPassantStaysOnItsSideOfTheBoard) {
    const struct {
        const char* placement;
        const char* ep;
        int side;
        const char* captures;
    } cases[] = {
        {"4k3/8/P7/6Pp/8/8/8/4K3", "h6", COLOUR_WHITE, "g5h6"},
        {"4k3/8/P7/7p/8/8/8/4K3", "h6", COLOUR_WHITE, ""},
        {"4k3/8/8/p6P/8/8/8/4K3", "a6", COLOUR_WHITE, ""},
        {"4k3/8/8/8/Pp6/7p/8/4K3", "a3", COLOUR_BLACK, "b4a3"},
        {"4k3/8/8/8/P7/7p/8/4K3", "a3", COLOUR_BLACK, ""},
        {"4k3/8/8/p7/7P/8/8/4K3", "h3", COLOUR_BLACK, ""},
    };
    for (const auto& c : cases) {
        board_t b = board_from_placement(c.placement);
        b.ep_square = (int8_t)sq(c.ep);
        const move_list_t list = all_moves(&b, c.side);
        std::vector<std::string> ep_captures;
        for (int i = 0; i < list.count; i++)
            if (move_capture_square(list.moves[i]) != move_to(list.moves[i])) ep_captures.push_back(coord(list.moves[i]));
        EXPECT_EQ(ep_captures, split_words(c.captures)) << c.placement << " ep " << c.ep;
    }
}

TEST_F(Movegen, Castling) {
    const struct {
        const char* fen;
        bool king_side, queen_side;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"4k3/8/8/8/8/8/8/R3K2R w K -", true, false},
        {"4k3/8/8/8/8/8/8/R3K2R w Q -", false, true},
        {"4k3/8/8/8/8/8/8/R3K2R w - -", false, false},
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ -", false, true},
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ -", false, true},
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", true, false},
        {"4k3/8/8/8/8/8/8/R1N1K2R w KQ -", true, false},
        {"4k3/8/8/8/8/8/8/R2bK2R w KQ -", true, false},
        // Attacks on the king's square or the square it crosses count; on
        // the square it lands on, or on b1, they do not.
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", false, true},
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", true, false},
        {"4k3/8/8/8/1b6/8/8/R3K2R w KQ -", false, false},
        {"4k1r1/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"4k3/8/8/8/8/8/6p1/R3K2R w KQ -", false, true},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq -", true, true},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq -", false, true},
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq -", true, false},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        // The full generator, so that a king in check still shows its castles.
        const move_list_t list = all_moves(game->cur, game->side);
        const int home = game->side ? sq("e8") : sq("e1");
        bool king_side = false, queen_side = false;
        for (int i = 0; i < list.count; i++) {
            const move_t m = list.moves[i];
            if (!move_castle_mask(m)) continue;
            EXPECT_EQ(move_from(m), home);
            if (move_to(m) == home + 2) {
                EXPECT_EQ(move_castle_mask(m), CASTLE_KING_SIDE);
                king_side = true;
            } else {
                EXPECT_EQ(move_to(m), home - 2);
                EXPECT_EQ(move_castle_mask(m), CASTLE_QUEEN_SIDE);
                queen_side = true;
            }
        }
        EXPECT_EQ(king_side, c.king_side) << c.fen;
        EXPECT_EQ(queen_side, c.queen_side) << c.fen;
    }
}

// The king must stand on its home square and the rook in its corner, whatever
// the unmoved set says.
TEST_F(Movegen, CastlingNeedsKingAndRookAtHome) {
    const char* placements[] = {"4k3/8/8/8/8/7R/8/R3K3", "4k3/8/8/8/8/8/4K3/R6R", "4k3/8/8/8/8/8/8/R2K3R"};
    for (const char* placement : placements) {
        board_t b = board_from_placement(placement);
        b.unmoved = castle_masks[0] | castle_masks[2] | squares("e2 a2 h2 h3 d1");
        const move_list_t list = all_moves(&b, COLOUR_WHITE);
        for (int i = 0; i < list.count; i++) {
            const move_t m = list.moves[i];
            EXPECT_FALSE(move_castle_mask(m) && move_to(m) == sq("g1")) << placement << " " << coord(m);
            EXPECT_FALSE(move_castle_mask(m) && move_to(m) == sq("g2")) << placement << " " << coord(m);
            if (move_castle_mask(m)) {
                EXPECT_EQ(coord(m), "e1c1") << placement;
            }
        }
    }
}

TEST_F(Movegen, NoPromotionSetMeansNoMoveOntoTheLastRank) {
    const board_t b = board_from_placement("1n6/P7/8/8/8/8/8/8");
    move_list_t list;
    list.count = 0;
    generate_moves_masked(&list, &b, ~0ULL, ~0ULL, COLOUR_WHITE, 0);
    EXPECT_EQ(list.count, 0);
    generate_moves_masked(&list, &b, ~0ULL, ~0ULL, COLOUR_WHITE, PROMO_QUEEN);
    EXPECT_EQ(texts(list), split_words("a7a8q a7b8q"));
}

TEST_F(Movegen, KingAvoidsOnlyPawnAttacks) {
    EXPECT_EQ(generated("4kr2/8/3p4/8/4K3/8/8/8 w - -"), split_words("e4f5 e4d5 e4f4 e4d4 e4f3 e4e3 e4d3"));
    EXPECT_EQ(generated("8/8/8/3k4/8/3P4/8/4K3 b - -"), split_words("d5e6 d5d6 d5c6 d5e5 d5c5 d5d4"));
}

TEST_F(Movegen, GenerateMovesMaskedAppends) {
    unique_game game = game_from("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    move_list_t list;
    list.count = 0;
    generate_moves_masked(&list, game->cur, squares("a1"), squares("a5 b1"), COLOUR_WHITE, PROMO_ALL);
    // Castling needs the rook in the from-mask too.
    generate_moves_masked(&list, game->cur, squares("e1"), squares("g1"), COLOUR_WHITE, PROMO_ALL);
    generate_moves_masked(&list, game->cur, squares("e1 h1"), squares("g1"), COLOUR_WHITE, PROMO_ALL);
    EXPECT_EQ(texts(list), split_words("a1a5 a1b1 h1g1 e1g1"));
    // No own piece in the from-mask: nothing.
    generate_moves_masked(&list, game->cur, squares("e8"), ~0ULL, COLOUR_WHITE, PROMO_ALL);
    EXPECT_EQ(list.count, 4);
}

TEST_F(Movegen, GenerateCaptures) {
    const struct {
        const char* fen;
        const char* moves;
    } cases[] = {
        {"1n6/P1P5/8/8/7k/8/8/4K3 w - -", "c7b8q a7b8q c7c8q a7a8q"},
        // En passant is no capture here, its square being empty.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", ""},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - -", "b2a1q b2b1q"},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        move_list_t list;
        generate_captures(&list, game->cur, game->side);
        EXPECT_EQ(texts(list), split_words(c.moves)) << c.fen;
    }
}

TEST_F(Movegen, GenerateQuietChecks) {
    const struct {
        const char* fen;
        const char* moves;
    } cases[] = {
        {"4k3/8/3P4/8/8/8/8/4K3 w - -", "d6d7"},
        {"4k3/8/8/8/4N3/8/8/R3K3 w Q -", "a1a8 e4f6 e4d6"},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        move_list_t list;
        generate_quiet_checks(&list, game->cur, game->side);
        std::vector<std::string> got = texts(list), want = split_words(c.moves);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.fen;
    }
}

TEST_F(Movegen, FindMoveBySquares) {
    unique_game game = game_from("8/4P3/8/8/8/k7/8/4K3 w - -");
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    const int i = find_move_by_squares(&list, sq("e7"), sq("e8"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(move_promotion(list.moves[i]), PIECE_QUEEN);
    EXPECT_EQ(find_move_by_squares(&list, sq("e1"), sq("e3")), -1);
    EXPECT_EQ(find_move_by_squares(nullptr, sq("e7"), sq("e8")), -1);
    // The first of two equal pairs.
    move_list_t two;
    two.count = 2;
    two.moves[0] = make_move_word(PIECE_PAWN, sq("e7"), sq("e8"), sq("e8"), PIECE_ROOK, 0, 0, false);
    two.moves[1] = make_move_word(PIECE_PAWN, sq("e7"), sq("e8"), sq("e8"), PIECE_QUEEN, 0, 0, false);
    EXPECT_EQ(find_move_by_squares(&two, sq("e7"), sq("e8")), 0);
}

TEST_F(Movegen, MoveIsPseudoLegal) {
    unique_game game = game_from("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq -");
    const board_t* b = game->cur;
    const move_t castle = find_move(game.get(), "e1g1");
    ASSERT_NE(castle, 0u);
    EXPECT_EQ(move_is_pseudo_legal(castle, b), 0);
    EXPECT_EQ(move_is_pseudo_legal(find_move(game.get(), "b7b8q"), b), 1);
    EXPECT_EQ(move_is_pseudo_legal(find_move(game.get(), "b7b8r"), b), 0);
    EXPECT_EQ(move_is_pseudo_legal(find_move(game.get(), "b7a8q"), b), 1);
    const move_t capture = find_move(game.get(), "a1a8");
    EXPECT_EQ(move_is_pseudo_legal(capture, b), 1);
    EXPECT_EQ(move_is_pseudo_legal(capture | ((move_t)(PIECE_ROOK | COLOUR_BLACK) << MOVE_CAPTURED_SHIFT), b), 0);
    EXPECT_EQ(move_is_pseudo_legal(capture & ~MOVE_CAPTURE, b), 0);
    // Black's moves are tested with black's pieces.
    EXPECT_EQ(move_is_pseudo_legal(make_move_word(PIECE_ROOK | COLOUR_BLACK, sq("h8"), sq("h1"), sq("h1"), 0, 0, 0, true), b), 1);
    EXPECT_EQ(move_is_pseudo_legal(make_move_word(PIECE_ROOK, sq("h8"), sq("h1"), sq("h1"), 0, 0, 0, true), b), 0);
    EXPECT_EQ(move_is_pseudo_legal(make_move_word(PIECE_ROOK, sq("h1"), sq("h8"), sq("h8"), 0, 0, 0, false), b), 0);
}

// A list filtered from the full generator's, keeping its order.
template <typename Keep>
std::vector<move_t> filtered(const move_list_t& list, Keep keep) {
    std::vector<move_t> out;
    for (int i = 0; i < list.count; i++)
        if (keep(list.moves[i])) out.push_back(list.moves[i]);
    return out;
}

std::vector<move_t> as_vector(const move_list_t& list) { return {list.moves, list.moves + list.count}; }

std::vector<move_t> legal_of(game_t* game, const std::vector<move_t>& moves) {
    std::vector<move_t> out;
    for (const move_t m : moves) {
        if (make_move(game, m) == MOVE_REFUSED) continue;
        if (!mover_in_check(game)) out.push_back(m);
        unmake_move(game);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// On the positions of random games, each narrower generator against the full
// list, move_is_pseudo_legal against membership in it, and the evasions
// against the legal moves of the full list.
TEST_F(Movegen, GeneratorsAgreeOnRandomPositions) {
    const std::vector<std::string> fens = random_positions(11, 3, 100);
    unique_game game = game_from(fens[0]);
    int in_check_seen = 0;
    std::vector<move_t> previous;
    for (const std::string& fen : fens) {
        set_position(game.get(), fen);
        const board_t* b = game->cur;
        const int side = game->side;
        const uint64_t occ = b->by_colour[0] | b->by_colour[1];
        const uint64_t enemy = b->by_colour[(side >> 7) ^ 1];
        const move_list_t full = all_moves(b, side);
        move_list_t moves, captures, quiet, checks;
        generate_moves(&moves, b, side);
        generate_captures(&captures, b, side);
        generate_quiet_moves(&quiet, b, side);
        generate_quiet_checks(&checks, b, side);
        const int own_king = highest_square(b->by_colour[side >> 7] & b->by_kind[KIND_KING]);
        ASSERT_EQ((int)b->in_check, square_attacked(b, own_king, side ^ COLOUR_BLACK)) << fen;
        if (b->in_check) {
            in_check_seen++;
            for (const move_list_t* l : {&captures, &quiet, &checks}) ASSERT_EQ(as_vector(*l), as_vector(moves)) << fen;
            for (int i = 0; i < moves.count; i++) ASSERT_EQ(move_castle_mask(moves.moves[i]), 0) << fen;
            std::vector<move_t> sorted = as_vector(moves);
            std::sort(sorted.begin(), sorted.end());
            ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << fen;
            ASSERT_EQ(legal_of(game.get(), as_vector(moves)), legal_of(game.get(), as_vector(full))) << fen;
        } else {
            ASSERT_EQ(as_vector(moves), as_vector(full)) << fen;
            ASSERT_EQ(as_vector(quiet),
                      filtered(full, [&](move_t m) { return !((occ >> move_to(m)) & 1) && !move_promotion(m); }))
                << fen;
            std::vector<move_t> want = filtered(full, [&](move_t m) {
                const int promo = move_promotion(m) & 0x3F;
                return ((enemy >> move_to(m)) & 1) && (promo == 0 || promo == PIECE_QUEEN);
            });
            for (const move_t m : filtered(full, [&](move_t m) {
                     return !move_is_capture(m) && (move_promotion(m) & 0x3F) == PIECE_QUEEN;
                 }))
                want.push_back(m);
            ASSERT_EQ(as_vector(captures), want) << fen;
            // Direct checks by the moved piece, the board as it was before the move.
            const int king = highest_square(enemy & b->by_kind[KIND_KING]);
            std::vector<move_t> direct = filtered(full, [&](move_t m) {
                const int piece = move_piece(m);
                if (((occ >> move_to(m)) & 1) || move_promotion(m) || move_castle_mask(m) || (piece & PIECE_KING))
                    return false;
                return ((ref_piece_attacks(b, move_to(m), piece) >> king) & 1) != 0;
            });
            std::vector<move_t> got = as_vector(checks);
            std::sort(direct.begin(), direct.end());
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, direct) << fen;
            for (const move_t m : got) {
                ASSERT_EQ(make_move(game.get(), m), 1) << fen << " " << coord(m);
                unmake_move(game.get());
            }
        }
        // Pseudo-legality of this position's moves and of the last position's.
        for (int i = 0; i < full.count; i++) {
            const move_t m = full.moves[i];
            const int promo = move_promotion(m) & 0x3F;
            const int expected = !move_castle_mask(m) && (promo == 0 || promo == PIECE_QUEEN);
            ASSERT_EQ(move_is_pseudo_legal(m, b), expected) << fen << " " << coord(m);
            if (move_is_capture(m)) {
                ASSERT_EQ(move_is_pseudo_legal(m | ((move_t)PIECE_PAWN << MOVE_CAPTURED_SHIFT), b), 0);
            }
        }
        for (const move_t m : previous) {
            const move_list_t mine = all_moves(b, move_piece(m) & COLOUR_BLACK);
            const int promo = move_promotion(m) & 0x3F;
            const bool listed = std::find(mine.moves, mine.moves + mine.count, m) != mine.moves + mine.count;
            const int expected = listed && !move_castle_mask(m) && (promo == 0 || promo == PIECE_QUEEN);
            ASSERT_EQ(move_is_pseudo_legal(m, b), expected) << fen << " " << coord(m);
        }
        previous = as_vector(full);
    }
    EXPECT_GT(in_check_seen, 50);
}

// ---- Check evasions ----------------------------------------------------------

TEST_F(Movegen, EvasionOrder) {
    const struct {
        const char* fen;
        const char* moves;
    } cases[] = {
        // f1 lies behind the king on the checking line and is not seen as attacked.
        {"4k3/8/8/8/8/8/3PP3/r3K1NR w K -", "e1f2 e1f1"},
        // King step, then interpositions, queen before knight; e1-e2 is not produced.
        {"4k3/8/8/8/4r3/8/3P1P2/R2QK1NR w KQ -", "e1f1 d1e2 g1e2"},
        // The capture of the checker first, and not again among the steps.
        {"4k3/8/8/8/8/8/3p4/4K3 w - -", "e1d2 e1f2 e1e2 e1f1 e1d1"},
        // Double check: king steps to unattacked squares only.
        {"4k3/4r3/8/8/1b6/8/8/4K3 w - -", "e1f2 e1f1 e1d1"},
        // After d7-d5 with check: every move onto d6, then the capture, then the steps.
        {"8/5N2/R7/3pP3/4K3/8/8/7k w - d6", "a6d6 f7d6 e5d6 e4d5 e4f5 e4f4 e4d4 e4f3 e4e3 e4d3"},
        {"8/8/8/4k3/2pPp3/8/8/7K b - d3", "e4d3 c4d3 e5d4 e5f6 e5e6 e5d6 e5f5 e5d5 e5f4"},
        // A knight check: capture or step aside, nothing to put between.
        {"4k3/8/8/8/8/3n4/8/R3K2R w KQ -", "e1e2 e1d2 e1f1 e1d1"},
        // Castling rights do not give a castle out of check.
        {"r3k2r/8/8/1B6/8/8/8/4K3 b kq -", "e8f8 e8d8 e8f7 e8e7"},
    };
    for (const auto& c : cases) {
        unique_game game = game_from(c.fen);
        ASSERT_EQ(game->cur->in_check, 1) << c.fen;
        move_list_t list;
        generate_moves(&list, game->cur, game->side);
        EXPECT_EQ(texts(list), split_words(c.moves)) << c.fen;
        move_list_t direct;
        direct.count = 0;
        generate_evasions(&direct, game->cur, game->side);
        EXPECT_EQ(as_vector(direct), as_vector(list)) << c.fen;
    }
}

// A check along a line through the en-passant square: the capture there both
// answers the check by en passant and interposes, and must be listed once.
TEST_F(Movegen, EvasionsNeverRepeatAMove) {
    unique_game game = game_from("1b5k/8/8/2Pp4/5Kp1/8/8/8 w - d6");
    ASSERT_EQ(game->cur->in_check, 1);
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    std::vector<move_t> moves = as_vector(list);
    std::sort(moves.begin(), moves.end());
    EXPECT_TRUE(std::adjacent_find(moves.begin(), moves.end()) == moves.end()) << testing::PrintToString(texts(list));
    EXPECT_EQ(perft(game.get(), 1), 5u);
}

// The largest lists that positions with sixteen units a side give stay
// inside the list.
TEST_F(Movegen, LongestListsFit) {
    const std::string most = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -";
    for (const std::string& text : {most, mirror_fen(most)}) {
        const char* fen = text.c_str();
        ASSERT_EQ(check_fen(fen), FEN_OK) << fen;
        unique_game game = game_from(fen);
        // On the heap, so that a write past the list is seen.
        auto list = std::make_unique<move_list_t>();
        generate_moves(list.get(), game->cur, game->side);
        EXPECT_EQ(list->count, MAX_MOVES) << fen;
        EXPECT_LE(list->count, MOVE_LIST_CAPACITY);
        EXPECT_EQ((int)legal_moves(game.get()).size(), MAX_MOVES);
    }
}

}  // namespace
