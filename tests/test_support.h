// Shared set-up for tests: the start-up tables, and games from FEN text.
#pragma once

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/tables.h"
#include "search/game.h"
#include "search/lifecycle.h"

// Builds the start-up tables the first time it is called in the process.
inline void ensure_tables() {
    static bool built = false;
    if (built) return;
    init_square_tables();
    init_attack_tables();
    built = true;
}

// Transposition-table size of test games: small, so that making many games stays cheap.
constexpr uint64_t TEST_TT_ENTRIES = 1024;

// Sets the game to the FEN; a refused FEN fails the test.
inline void setup_or_fail(game_t* game, const char* fen) {
    const fen_error_t err = setup_from_fen(game, fen);
    if (err != FEN_OK) ADD_FAILURE() << "refused FEN \"" << fen << "\": " << fen_error_text(err);
}

// A game set up from the FEN text (the initial position when the text is
// none); release it with destroy_game. A refused FEN fails the test, so no
// test runs on the initial position by mistake.
inline game_t* new_game_from_fen(const char* fen) {
    ensure_tables();
    game_t* game = create_game();
    set_tt_size(game, TEST_TT_ENTRIES);
    init_game(game);
    if (fen) setup_or_fail(game, fen);
    return game;
}

// The same, with the position also the root of a search, as the evaluation
// expects.
inline game_t* new_root_game_from_fen(const char* fen) {
    game_t* game = new_game_from_fen(fen);
    game->root_board = game->cur;
    game->root_side = game->side >> 7;
    game->root_ply = (int32_t)game->ply_count;
    return game;
}
