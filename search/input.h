// Standard input for both front ends and every in-search callback: one
// line reader over the descriptor (no stdio buffering in between, so the
// zero-timeout poll sees every line not yet read), the process-wide "input
// closed" state, a blocking wait, and the queue of deferred lines.
//
// Protocol for the front ends:
// - Read every line with read_input_line (never fgets on stdin). At end of
//   input it returns -1 and input_closed() stays true from then on; a search
//   polled after that stops at once (input_waiting() is true), and the
//   front end's loop ends the program when it next reads.
// - A line that arrives while think runs (game_t.thinking set) and must run
//   after the search (a move, "undo", "new", "setboard", "exit", "force",
//   "position" ...) is queued with defer_line, and the callback returns true
//   (or calls request_search_cancel, search/search_state.h). The main loops
//   and the analysis callback take queued lines (take_deferred_line) before
//   reading standard input, so lines run in the order they arrived.
// - line_available() is what a loop top or a stop test asks: a queued line
//   or one waiting on standard input.
#pragma once

#include <cstddef>

// True when the input descriptor can be read without blocking (a line, or
// end of input), or a whole line is already buffered, or input is closed.
// Never blocks.
bool input_waiting();

// Reads one line into buffer (size bytes, size >= 2), without its newline.
// A line longer than size - 1 characters comes in pieces. Returns the
// length, or -1 at end of input (after any unterminated last line).
int read_input_line(char* buffer, int size);

// True once a read has met end of input (or a read error).
bool input_closed();

// Blocks until input_waiting() would be true. Returns at once when a line is
// queued, buffered or input is closed.
void wait_for_input();

// The queue of deferred lines (first in, first out).
void defer_line(const char* line);
// Moves the oldest queued line into buffer (cut to size - 1 characters);
// false when the queue is empty.
bool take_deferred_line(char* buffer, int size);
size_t deferred_line_count();

// A queued line, or input waiting on the descriptor.
bool line_available();

// For tests: read from another descriptor (a pipe), forgetting the buffer,
// the closed state and the queue. The default descriptor is standard input.
void set_input_fd(int fd);
