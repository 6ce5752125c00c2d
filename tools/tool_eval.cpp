// Static evaluation from the shell: scores of FEN lines, and its speed.
#include "tools/tool_eval.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "eval/eval_common.h"
#include "eval/king.h"
#include "search/lifecycle.h"
#include "tools/tool_common.h"

namespace {

// The widest window: neither lazy exit can fire.
constexpr int WIDE_WINDOW = 100000;

// Makes the current position the root of a search, as the driver would.
int evaluate_as_root(game_t* game) {
    game->root_board = game->cur;
    game->root_side = game->side >> 7;
    game->root_ply = (int32_t)game->ply_count;
    return evaluate(game, game->side, -WIDE_WINDOW, WIDE_WINDOW);
}

char* strip_line_end(char* line) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    return line;
}

const char* const BENCH_FENS[] = {
    // Openings and middlegames.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2Q1RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/3P4/1P1BPN2/PBPN1PPP/2RQ1RK1 w - - 0 11",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3r1k1/pp3ppp/2p5/3q4/3P4/2Q5/PP3PPP/R3R1K1 b - - 0 18",
    // Endgames.
    "8/8/8/4k3/8/8/8/4K2R w K - 0 1",
    "8/8/8/8/8/2k5/8/KBN5 b - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/8/1k6/8/8/8/P7/K7 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 w - - 0 1",
    "8/8/4k3/8/2b5/8/3B1PP1/6K1 w - - 0 1",
    "8/1KP5/8/8/8/8/5q2/k7 b - - 0 1",
    "8/8/7k/1P6/8/8/6p1/K7 w - - 0 1",
    "1q6/5pk1/6p1/8/8/6P1/5PK1/3Q4 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/QQQ1K3 b - - 0 1",
    // Connected passers on the sixth: the king in their square, and far off.
    "6k1/8/5PP1/8/8/8/8/K7 w - - 0 1",
    "k7/8/5PP1/8/8/8/8/K7 w - - 0 1",
};
constexpr int BENCH_POSITIONS = (int)(sizeof(BENCH_FENS) / sizeof(BENCH_FENS[0]));
constexpr int BENCH_COLD_PASSES = 5000;
constexpr int BENCH_WARM_PASSES = 20000;

struct bench_board_t {
    board_t board;
    uint8_t side;
};

// Evaluates every position once; returns the sum of the scores.
long long evaluate_all(game_t* game, const bench_board_t* boards) {
    long long sum = 0;
    for (int i = 0; i < BENCH_POSITIONS; i++) {
        *game->cur = boards[i].board;
        game->side = boards[i].side;
        sum += evaluate_as_root(game);
    }
    return sum;
}

template <typename T>
void forget_slot(T* entries, uint64_t size, uint64_t key) {
    entries[key & (size - 1)].key = 0;
}

// Empties every cache slot that the positions' evaluations use.
void forget_all(game_t* game, const bench_board_t* boards) {
    for (int i = 0; i < BENCH_POSITIONS; i++) {
        const board_t* board = &boards[i].board;
        eval_counts_t counts;
        compute_eval_counts(board, &counts);
        forget_slot(game->pawn_table->entries, game->pawn_table->size, board->pawn_key);
        forget_slot(game->knight_tables->entries, game->knight_tables->size, board->pawn_key);
        forget_slot(game->rook_tables->entries, game->rook_tables->size, rook_table_key(board, counts.king_sq));
        forget_slot(game->bishop_tables->entries, game->bishop_tables->size, bishop_table_key(board));
        forget_slot(game->king_tables->entries, game->king_tables->size,
                    king_table_key(board, counts.phase_units));
    }
}

void report(const char* what, long long evaluations, double seconds) {
    printf("%-12s positions %d  evaluations %lld  time %.3f s  %.0f evals/s\n", what, BENCH_POSITIONS, evaluations,
           seconds, seconds > 0 ? (double)evaluations / seconds : 0.0);
}

}  // namespace

int tool_eval() {
    game_t* game = new_tool_game();
    char* line = nullptr;
    size_t capacity = 0;
    int status = 0;
    while (getline(&line, &capacity, stdin) != -1) {
        strip_line_end(line);
        fen_error_t err = check_fen(line);
        if (err == FEN_OK) err = setup_from_fen(game, line);
        if (err == FEN_OK) {
            printf("%d\n", evaluate_as_root(game));
        } else {
            printf("error: %s\n", fen_error_text(err));
            status = 1;
        }
    }
    free(line);
    destroy_game(game);
    return status;
}

int bench_eval(long long* checksum) {
    bench_board_t boards[BENCH_POSITIONS];
    game_t* game = new_tool_game();
    for (int i = 0; i < BENCH_POSITIONS; i++) {
        if (setup_from_fen(game, BENCH_FENS[i]) != FEN_OK) {
            fprintf(stderr, "error: bench position %d: %s\n", i, fen_error_text(check_fen(BENCH_FENS[i])));
            destroy_game(game);
            return 1;
        }
        boards[i].board = *game->cur;
        boards[i].side = game->side;
    }
    destroy_game(game);

    printf("evaluation speed\n");
    // Cold: before every pass the cache slots of the positions are emptied,
    // so each evaluation rebuilds its pawn entry and square tables; only the
    // evaluations are timed. Every pass, cold or warm, must give the sum of
    // the first.
    game = new_tool_game();
    const long long first = evaluate_all(game, boards);  // also touches the slots' memory once
    bool same = true;
    double cold_time = 0;
    for (int pass = 0; pass < BENCH_COLD_PASSES; pass++) {
        forget_all(game, boards);
        const double start = now_seconds();
        same = evaluate_all(game, boards) == first && same;
        cold_time += now_seconds() - start;
    }
    destroy_game(game);
    report("cold caches", (long long)BENCH_COLD_PASSES * BENCH_POSITIONS, cold_time);

    // Warm: one game, its caches filled by a first untimed pass.
    game = new_tool_game();
    same = evaluate_all(game, boards) == first && same;
    const double start = now_seconds();
    for (int pass = 0; pass < BENCH_WARM_PASSES; pass++) same = evaluate_all(game, boards) == first && same;
    const double warm_time = now_seconds() - start;
    destroy_game(game);
    report("warm caches", (long long)BENCH_WARM_PASSES * BENCH_POSITIONS, warm_time);
    if (!same) {
        fprintf(stderr, "error: the scores of the bench positions differ from pass to pass\n");
        return 1;
    }
    *checksum = first;
    return 0;
}
