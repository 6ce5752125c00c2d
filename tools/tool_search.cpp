/*
 * Runs fixed-depth searches from the shell, either on positions the user supplies or on a built-in
 * set that ends in one node total. On both paths search_game builds a game, the random generator
 * is seeded, think runs to the given depth, and the game is destroyed before the next position
 * starts. The user path sends the search's info lines and the move found to out_printf. The bench
 * path leaves the search silent and reads nodes_visited straight after think to build its table.
 */
#include "tools/tool_search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/notation.h"
#include "search/lifecycle.h"
#include "search/output.h"
#include "search/random.h"
#include "search/search_state.h"
#include "search/think.h"
#include "search/timecontrol.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Seeding again before each search restarts the random sequence, so draws made for one position
// cannot shift those of the next.
constexpr uint32_t BENCH_SEED = 4357;

// A fresh game on the position with no time limit and no output channel;
// none (after a message) when the FEN is refused.
game_t* search_game(const char* fen) {
    // The caller owns the returned game and must pass it to destroy_game; a refused one is
    // destroyed here, so null leaves nothing to release.
    game_t* game = create_game();
    init_game(game);
    const fen_error_t err = setup_from_fen(game, fen);
    if (err != FEN_OK) {
        fprintf(stderr, "error: %s\n", fen_error_text(err));
        destroy_game(game);
        return nullptr;
    }
    // With no output channels the bench searches print nothing into the table; search_one sets
    // info_fn again afterwards. Without a time check, depth is what limits the search.
    game->log_fn = game->info_fn = game->post_fn = nullptr;
    clear_time_check(game);
    return game;
}

int search_one(const char* fen, int depth) {
    game_t* game = search_game(strcmp(fen, "startpos") ? fen : START_FEN);
    if (!game) return 1;
    game->info_fn = out_printf;
    seed_random(BENCH_SEED);
    // "0000" is the UCI null move, and it stays in place unless think reports THINK_MOVED.
    char text[MOVE_TEXT_SIZE + 1] = "0000";
    // think plays its choice on the game, so the move is the newest stack entry: with ply_count at
    // 1 it is entry 0.
    if (think(game, depth) == THINK_MOVED) format_move_coord(game->move_stack[game->ply_count - 1], text);
    out_printf("bestmove %s\n", text);
    destroy_game(game);
    return 0;
}

struct bench_search_position_t {
    const char* name;
    const char* fen;
};

// The signature is the sum over these rows, so adding, dropping or editing one moves it. Names
// longer than 15 characters would break the columns.
const bench_search_position_t BENCH_POSITIONS[] = {
    {"start", START_FEN},
    {"open-e4e5", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"},
    {"sicilian", "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5"},
    {"queens-gambit", "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"},
    {"kings-indian", "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6"},
    {"french", "rnbqkbnr/ppp2ppp/4p3/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"middle-1", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"middle-2", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"},
    {"middle-3", "2rq1rk1/pp1bppbp/3p1np1/n7/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12"},
    {"middle-4", "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPPQ2PP/2KR3R w - - 0 12"},
    {"middle-5", "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPB2PP1/RNBQR1K1 w - - 0 13"},
    {"middle-6", "3r1rk1/p1q2ppp/1pn1pn2/2b5/2P5/P1N1PN2/1BQ2PPP/3RKB1R w K - 0 14"},
    {"isolated", "r1bq1rk1/pp3ppp/2n1pn2/2bp4/2P5/2N1PN2/PP2BPPP/R1BQ1RK1 w - - 0 8"},
    {"tactic-fork", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"},
    {"tactic-pin", "r2qkb1r/ppp2ppp/2n1bn2/3pp3/4P3/2NP1N2/PPP1BPPP/R1BQK2R w KQkq - 0 6"},
    {"tactic-sac", "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 1 7"},
    {"mate-in-2", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10"},
    {"back-rank", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"},
    {"promotion-race", "8/5k2/8/8/8/8/p4K1P/8 w - - 0 1"},
    {"promotion", "8/1P6/8/8/8/8/5k1p/7K w - - 0 1"},
    {"rook-ending", "8/8/4k3/8/2p5/8/1PK2R2/6r1 w - - 0 1"},
    {"lucena", "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1"},
    {"pawn-ending", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"},
    {"minor-ending", "8/5pk1/6p1/3B4/8/4N1P1/5PK1/2b5 w - - 0 1"},
    {"queen-ending", "8/6k1/5pp1/8/4Q3/6P1/5qPK/8 w - - 0 1"},
    {"endgame-1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"endgame-2", "5k2/3r1p2/2p2Pp1/1p2P1P1/1P6/2R5/5K2/8 w - - 0 40"},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"check-evasion", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
};

}  // namespace

int tool_search(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: vesk-tool search DEPTH FEN...\n");
        return 2;
    }
    char* end = nullptr;
    const long depth = strtol(argv[2], &end, 10);
    // The whole argument must be a number: "8x" leaves end on the x and is refused, and an empty
    // one reads as 0 and fails the lower bound. The range is tested on the long, before the cast
    // to int.
    if (!end || *end || depth < 1 || depth > MAX_SEARCH_DEPTH) {
        fprintf(stderr, "error: depth must be a number from 1 to %d\n", MAX_SEARCH_DEPTH);
        return 2;
    }
    if (argc > 3) {
        std::string fen;
        for (int i = 3; i < argc; i++) {
            if (i > 3) fen += ' ';
            fen += argv[i];
        }
        return search_one(fen.c_str(), (int)depth);
    }
    int status = 0;
    char line[512];
    while (fgets(line, sizeof line, stdin)) {
        strip_newline(line);
        if (!line[0]) continue;
        // OR keeps a failure once it has happened while the remaining lines are still searched.
        status |= search_one(line, (int)depth);
    }
    return status;
}

int bench_search(int depth) {
    if (depth <= 0) depth = BENCH_SEARCH_DEPTH;
    printf("search speed, depth %d\n", depth);
    uint64_t total = 0;
    uint64_t total_us = 0;
    for (const auto& p : BENCH_POSITIONS) {
        game_t* game = search_game(p.fen);
        // A refused position ends the run before the total is printed, so a partial sum never
        // appears as the signature.
        if (!game) return 1;
        seed_random(BENCH_SEED);
        // The clock starts after set-up and seeding, so the speed covers think alone.
        const uint64_t start = read_clock_us();
        think(game, depth);
        const uint64_t us = read_clock_us() - start;
        printf("  %-15s %12llu nodes  %9.0f nodes/s\n", p.name, (unsigned long long)nodes_visited,
               us ? (double)nodes_visited * 1e6 / (double)us : 0.0);
        total += nodes_visited;
        total_us += us;
        destroy_game(game);
    }
    // The overall speed is total nodes over total time, not the mean of the rows: a million nodes
    // in 1 s and another million in 3 s give 500000 nodes/s.
    printf("  %-15s %12llu nodes  %9.0f nodes/s  %.3f s\n", "total", (unsigned long long)total,
           total_us ? (double)total * 1e6 / (double)total_us : 0.0, (double)total_us / 1e6);
    printf("search nodes: %llu\n", (unsigned long long)total);
    return 0;
}
