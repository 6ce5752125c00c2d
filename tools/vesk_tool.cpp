// Developer tool: reaches the engine core from the shell.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/tables.h"
#include "search/lifecycle.h"
#include "tools/tool_book.h"
#include "tools/tool_common.h"
#include "tools/tool_eval.h"
#include "tools/tool_search.h"

namespace {
const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Returns the exit status for a malformed command line, 2, so callers can return it directly; a
// refused position gives 1 instead.
int usage() {
    fprintf(stderr,
            "usage: vesk-tool perft DEPTH FEN...   (FEN may be 'startpos')\n"
            "       vesk-tool eval      (FEN lines on standard input)\n"
            "       vesk-tool search DEPTH FEN...   (no FEN: FEN lines on standard input)\n"
            "       vesk-tool bench [SEARCH-DEPTH]\n"
            "       vesk-tool bench search [DEPTH]   (the search bench alone)\n"
            "       vesk-tool book FILE FEN...\n"
            "       vesk-tool pgn FILE\n");
    return 2;
}

int tool_perft(int argc, char** argv) {
    if (argc < 4) return usage();
    char* end = nullptr;
    const long depth = strtol(argv[2], &end, 10);
    // end must reach the terminator, so "6x" is refused, and the bounds are checked before depth
    // is narrowed to int.
    if (!end || *end || depth < 1 || depth > 20) {
        fprintf(stderr, "error: depth must be a number from 1 to 20\n");
        return 2;
    }
    std::string fen;
    for (int i = 3; i < argc; i++) {
        if (i > 3) fen += ' ';
        fen += argv[i];
    }
    // Compared after the words are joined, so "startpos" followed by anything else goes to the FEN
    // parser unchanged.
    if (fen == "startpos") fen = START_FEN;
    game_t* game = game_from_fen_or_report(fen.c_str());
    if (!game) return 1;

    using lines_t = std::vector<std::pair<std::string, uint64_t>>;
    // The move text comes first in the pair, so the sort below puts the rows in alphabetical order
    // of moves, whatever order the generator produced.
    lines_t lines;
    const double start = now_seconds();
    // The callback captures nothing and reaches the list through the context pointer. It runs once
    // for each root move with the leaf count below it: from the initial position at depth 2 that
    // is 20 rows of 20, and a total of 400.
    const uint64_t total = perft_divide(
        game, (int)depth,
        [](void* context, move_t move, uint64_t nodes) {
            char text[16];
            // The text buffer ends with the callback, so the row keeps its own std::string copy.
            static_cast<lines_t*>(context)->emplace_back(format_move_coord(move, text), nodes);
        },
        &lines);
    // Taken before sorting and printing, which therefore do not count as search time.
    const double elapsed = now_seconds() - start;
    std::sort(lines.begin(), lines.end());
    for (const auto& [text, n] : lines) printf("%s: %llu\n", text.c_str(), (unsigned long long)n);
    printf("\nNodes searched: %llu\n", (unsigned long long)total);
    // Timing goes to standard error, so standard output is the same on each run and can be
    // compared with a stored result.
    fprintf(stderr, "time %.3f s, %.0f nodes/s\n", elapsed, elapsed > 0 ? (double)total / elapsed : 0.0);
    destroy_game(game);
    return 0;
}

struct bench_position_t {
    const char* name;
    const char* fen;
    int depth;
};

// Perft speed on fixed positions; *nodes gets the total leaf count.
int bench_perft(uint64_t* nodes) {
    // Two of these FENs stop after the en passant field, so the set-up has to accept a position
    // without move counters. Changing a FEN or a depth moves the node total that bench prints.
    static const bench_position_t positions[] = {
        {"start", START_FEN, 6},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4},
        {"endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6},
        {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5},
        {"tricky", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4},
        {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4},
    };
    printf("perft speed\n");
    uint64_t total = 0;
    double total_time = 0;
    for (const auto& p : positions) {
        game_t* game = game_from_fen_or_report(p.fen);
        // Leaves before *nodes is written, so the caller must not use the count after a nonzero
        // return.
        if (!game) return 1;
        const double start = now_seconds();
        const uint64_t n = perft(game, p.depth);
        const double t = now_seconds() - start;
        // Leaves per second in millions: 3000000 leaves in 0.5 s print as 6.0. A time of zero
        // prints 0.0 instead of dividing.
        printf("  %-11s depth %d  %12llu nodes  %7.3f s  %6.1f Mnodes/s\n", p.name, p.depth,
               (unsigned long long)n, t, t > 0 ? n / t / 1e6 : 0.0);
        total += n;
        total_time += t;
        destroy_game(game);
    }
    printf("  %-11s          %12llu nodes  %7.3f s  %6.1f Mnodes/s\n", "total", (unsigned long long)total,
           total_time, total_time > 0 ? total / total_time / 1e6 : 0.0);
    *nodes = total;
    return 0;
}

// Speeds first, then the lines that are the same on every run and on both
// architectures: node totals and checksums, which any change of behaviour moves.
int bench(int search_depth) {
    uint64_t perft_nodes = 0;
    long long eval_checksum = 0;
    // The first failure ends the bench, and evaluation is not timed when perft could not set up a
    // position. Both results are held back until here so that their lines follow the speed tables.
    if (bench_perft(&perft_nodes) || bench_eval(&eval_checksum)) return 1;
    printf("perft nodes: %llu\n", (unsigned long long)perft_nodes);
    printf("eval checksum: %lld\n", eval_checksum);
    // Its own signature line, "search nodes: N", comes last.
    return bench_search(search_depth);
}
}  // namespace

int main(int argc, char** argv) {
    // The tables are built before any command is chosen, because the commands set up and search
    // positions with them.
    init_square_tables();
    init_attack_tables();
    // Must come before the comparisons, which read argv[1].
    if (argc < 2) return usage();
    if (!strcmp(argv[1], "perft")) return tool_perft(argc, argv);
    if (!strcmp(argv[1], "eval")) return tool_eval();
    if (!strcmp(argv[1], "search")) return tool_search(argc, argv);
    if (!strcmp(argv[1], "book")) return tool_book(argc, argv);
    if (!strcmp(argv[1], "pgn")) return tool_pgn(argc, argv);
    // Has to be tested before plain "bench": otherwise "bench search 8" would read "search" as
    // depth 0 and run the whole bench at the default depth.
    if (!strcmp(argv[1], "bench") && argc > 2 && !strcmp(argv[2], "search"))
        return bench_search(argc > 3 ? atoi(argv[3]) : 0);
    // atoi gives 0 for text without a number, which bench_search turns into its default depth.
    if (!strcmp(argv[1], "bench")) return bench(argc > 2 ? atoi(argv[2]) : 0);
    return usage();
}
