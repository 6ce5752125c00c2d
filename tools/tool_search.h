// The search commands of vesk-tool. Both need the start-up tables built.
#pragma once

// vesk-tool search DEPTH FEN...: searches the position (the words joined;
// 'startpos' for the initial position; with no FEN, each FEN line of
// standard input) to DEPTH plies with no time limit, printing the UCI info
// lines and then "bestmove <move>" ("bestmove 0000" when there is none).
int tool_search(int argc, char** argv);

// Fixed-depth searches over the bench positions, each in a fresh game with
// the random generator seeded alike; per position nodes and nodes/s, then
// the total node count ("search nodes: N"), the search's signature. Depth 0
// takes the default. Returns 1 when a position was refused.
int bench_search(int depth);

constexpr int BENCH_SEARCH_DEPTH = 11;
