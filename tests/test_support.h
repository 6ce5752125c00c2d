// Shared set-up for tests: the start-up tables, and games from FEN text.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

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

// Runs a shell command and returns its standard output; status gets its exit
// status (-1 when it did not exit normally).
inline std::string run_command(const std::string& command, int* status) {
    *status = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// Runs vesk-tool with the arguments and returns its standard output; status
// gets its exit status. A run past the time limit is stopped and fails.
inline std::string run_tool(const std::string& args, int* status, int limit_seconds = 300) {
    return run_command("timeout " + std::to_string(limit_seconds) + " '" + VESK_TOOL_PATH + "' " + args + " 2>/dev/null",
                       status);
}
