// The UCI front end of vesk-uci: the command loop, "go" with the input it
// answers during a search, and the replay of "position" move lists.
#pragma once

#include <cstdint>

#include "search/game.h"

constexpr unsigned long UCI_DEFAULT_HASH_MB = 48;
constexpr unsigned long UCI_MIN_HASH_MB = 1;
constexpr unsigned long UCI_MAX_HASH_MB = 1024;
constexpr int32_t DEFAULT_FIXED_MOVE_MS = 5000;

// What the command loop keeps from one command to the next.
struct uci_state_t {
    game_t* game;                // none until "ucinewgame", "position" or "go"
    unsigned long hash_entries;  // table size of the next game record
    bool ponder_enabled;         // the "Ponder" option
};

// The limits one "go" line asks for.
struct go_limits_t {
    int depth;  // plies
    int32_t movetime;
    bool movetime_given;
    bool clock;        // "wtime" or "btime": the clock budget
    bool depth_given;  // "depth" or "mate"
    bool infinite;
    bool ponder;
};

// Words of a line (uci/words.cpp).
bool uci_is_blank(char ch);
const char* uci_skip_blanks(const char* p);
// The start of the word after the one at p.
const char* uci_next_word(const char* p);
// The word at p is word, in any case.
bool uci_word_is(const char* p, const char* word);
// Cuts the blanks off the line's end; returns where its first word begins.
const char* uci_command_text(char* line);

void uci_init_state(uci_state_t* state);
// Runs one command line (newline already cut). "quit" ends the process.
void uci_handle_line(uci_state_t* state, char* line);
// Whether the line's first word is a command that does something, so that a
// search must keep it for later rather than drop it.
bool uci_is_command(const char* line);
// The game record of a new game (start position), sized by the state.
void uci_new_game(uci_state_t* state);

// "position" with its words after the command word.
void uci_position(uci_state_t* state, const char* args);
// Takes the game back to its first board, plays the coordinate moves of text
// (none: no moves) as long as they are legal, and writes "uci_next.epd".
void uci_replay_moves(game_t* game, const char* text);

// Reads a "go" line's words (after "go"): the clocks, increments and moves to
// go into the game, the rest into the limits.
go_limits_t parse_go(game_t* game, const char* args);
// Installs the time mode of the limits.
void apply_time_mode(game_t* game, const go_limits_t* limits);
// "go": searches, answering input meanwhile, and prints exactly one "bestmove".
void uci_go(uci_state_t* state, const char* args);
// The in-search line handler installed as game_t.input_poll during a "go".
bool uci_input_poll(game_t* game);
