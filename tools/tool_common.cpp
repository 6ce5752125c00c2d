/*
 * Times commands and builds their games; each game returned belongs to the caller, who ends it
 * with destroy_game.
 */
#include "tools/tool_common.h"

#include <chrono>
#include <cstdio>

#include "board/fen.h"
#include "search/lifecycle.h"

// The clock's zero point is arbitrary, so only the difference of two readings means anything.
double now_seconds() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_start).count();
}

game_t* new_tool_game() {
    game_t* game = create_game();
    set_tt_size(game, 1);
    init_game(game);
    return game;
}

game_t* game_from_fen_or_report(const char* fen) {
    game_t* game = new_tool_game();
    const fen_error_t err = setup_from_fen(game, fen);
    if (err != FEN_OK) {
        fprintf(stderr, "error: %s\n", fen_error_text(err));
        // The half-set game is freed here, so a null result leaves the caller nothing to destroy.
        destroy_game(game);
        return nullptr;
    }
    return game;
}
