// The evaluation commands of vesk-tool. Both need the start-up tables built.
#pragma once

// Reads FEN lines from standard input and prints the static score of each for
// the side to move, one line per input line; a line that is not a usable
// position prints "error: <reason>" instead. Returns 1 when any line was not
// usable, else 0.
int tool_eval();

// Evaluations per second over a fixed set of positions, with cold and with
// warm caches. *checksum gets the sum of the positions' scores; returns 1,
// with a message, when the positions cannot be set up or the two kinds of
// pass disagree, else 0.
int bench_eval(long long* checksum);
