// Helpers for the search tests: channels captured into strings, standard
// input replaced by a pipe, and games ready for a search.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "board_test_util.h"
#include "search/input.h"
#include "search/random.h"
#include "search/search_state.h"
#include "search/think.h"
#include "search/timecontrol.h"

namespace search_test {

using board_test::coord;
using board_test::unique_game;

// Text printed on each channel since the last reset.
inline std::string log_text, info_text, post_text;

inline std::string format_args(const char* format, va_list args) {
    char buffer[4096];
    vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}
inline int capture_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    log_text += format_args(format, args);
    va_end(args);
    return 0;
}
inline int capture_info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    info_text += format_args(format, args);
    va_end(args);
    return 0;
}
inline int capture_post(const char* format, ...) {
    va_list args;
    va_start(args, format);
    post_text += format_args(format, args);
    va_end(args);
    return 0;
}

inline void capture_channels(game_t* game) {
    log_text.clear();
    info_text.clear();
    post_text.clear();
    game->log_fn = capture_log;
    game->info_fn = capture_info;
    game->post_fn = capture_post;
}

// A game on the FEN with no channel and no time limit, the random generator
// seeded as the bench seeds it.
inline unique_game search_game(const char* fen) {
    unique_game game(new_game_from_fen(fen));
    game->log_fn = game->info_fn = game->post_fn = nullptr;
    game->time_check = nullptr;
    seed_random(4357);
    return game;
}

// The move think made, in coordinate text ("" when it made none).
inline std::string think_move(game_t* game, int depth) {
    const uint64_t before = game->ply_count;
    const int r = think(game, depth);
    if (r != THINK_MOVED || game->ply_count != before + 1) return "";
    return coord(game->move_stack[game->ply_count - 1]);
}

// Standard input replaced by a pipe for the life of the object; the real
// descriptor comes back at the end.
struct input_pipe_t {
    int fds[2] = {-1, -1};
    input_pipe_t() {
        if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
        set_input_fd(fds[0]);
    }
    ~input_pipe_t() {
        close_writer();
        close(fds[0]);
        set_input_fd(STDIN_FILENO);
    }
    void write_text(const std::string& text) {
        if (write(fds[1], text.data(), text.size()) != (ssize_t)text.size()) ADD_FAILURE() << "write";
    }
    void close_writer() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
};

// Depths that keep the tests quick; the sanitizer build searches shallower.
#ifdef VESK_SANITIZE
constexpr int SHALLOWER = 2;
#else
constexpr int SHALLOWER = 0;
#endif

}  // namespace search_test
