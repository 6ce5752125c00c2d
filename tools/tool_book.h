// The opening-book and PGN commands of vesk-tool. Both need the start-up
// tables built.
#pragma once

// vesk-tool book FILE FEN...: the Polyglot key of each position, then its
// entries in the book in file order. Returns 0, 1 on an unusable FEN or a
// book that cannot be opened, 2 on a usage error.
int tool_book(int argc, char** argv);

// vesk-tool pgn FILE: the names, plies and final position of the file's first
// game. Returns 0, 1 when the file cannot be opened, 2 on a usage error.
int tool_pgn(int argc, char** argv);
