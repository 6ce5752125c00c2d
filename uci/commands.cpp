// The UCI command loop: handshake, options, new games and positions; "go" is
// in go.cpp.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "search/lifecycle.h"
#include "uci/uci.h"

namespace {

#if defined(__x86_64__)
constexpr const char* PROCESSOR_TEXT = "(x86_64)";
#else
constexpr const char* PROCESSOR_TEXT = "(i386)";
#endif
constexpr const char* VERSION_TEXT = "v444 VK";

// "uciok" must come last, since it tells the GUI that the option list is complete. Each option
// listed here needs its own branch in cmd_setoption.
void cmd_uci(uci_state_t*, const char*) {
    printf("id name Vesk %s %s\n", VERSION_TEXT, PROCESSOR_TEXT);
    puts("id author Halvost");
    // The advertised default is a separate constant from DEFAULT_HASH_ENTRIES, which
    // uci_init_state uses, so changing the default means changing both.
    printf("option name Hash type spin default %lu min %lu max %lu\n", UCI_DEFAULT_HASH_MB, UCI_MIN_HASH_MB,
           UCI_MAX_HASH_MB);
    puts("option name Ponder type check default true");
    puts("uciok");
}

// Answers only between searches; during a "go", handle_search_line in go.cpp replies instead.
void cmd_isready(uci_state_t*, const char*) { puts("readyok"); }

// The number at the start of text, held to the advertised range; false
// when the text holds no number.
bool read_hash_mb(const char* text, unsigned long* mb) {
    char* end = nullptr;
    const long long v = strtoll(text, &end, 10);
    // No digits were read, and *mb is left alone. Trailing text is accepted, so "64abc" reads as
    // 64. The bounds below are cast to signed so that a negative size becomes the minimum rather
    // than a huge unsigned number.
    if (end == text) return false;
    *mb = v < (long long)UCI_MIN_HASH_MB   ? UCI_MIN_HASH_MB
          : v > (long long)UCI_MAX_HASH_MB ? UCI_MAX_HASH_MB
                                           : (unsigned long)v;
    return true;
}

// "setoption name <id> [value <x>]"; names and values are not case sensitive.
void cmd_setoption(uci_state_t* state, const char* args) {
    const char* p = uci_skip_blanks(args);
    if (!uci_word_is(p, "name")) return;
    const char* id = uci_next_word(p);
    const char* id_end = id;
    const char* value = nullptr;
    // An option name may hold several words, so it runs up to the word "value": in "name Clear
    // Hash value 8" the name is "Clear Hash" and the value "8".
    for (const char* w = id; *w; w = uci_next_word(w)) {
        if (uci_word_is(w, "value")) {
            value = uci_next_word(w);
            break;
        }
        // Stops at the end of the word, so blanks before "value" do not count towards the name's
        // length.
        id_end = w + strcspn(w, " \t\r");
    }
    const size_t id_length = (size_t)(id_end - id);
    // The name is not terminated inside the line, so the lengths must match before the characters
    // are compared.
    auto id_is = [&](const char* name) { return strlen(name) == id_length && !strncasecmp(id, name, id_length); };
    if (!value) return;
    if (id_is("Hash")) {
        // The size is only stored here; uci_new_game applies it, so a game already set up keeps
        // its table.
        unsigned long mb = 0;
        // An unreadable size keeps the one set before.
        if (read_hash_mb(value, &mb)) state->hash_entries = hash_entries_from_mb(mb);
    } else if (id_is("Ponder")) {
        // Any word other than "true" or "false" leaves the setting as it was.
        if (uci_word_is(value, "true")) state->ponder_enabled = true;
        if (uci_word_is(value, "false")) state->ponder_enabled = false;
    }
}

void cmd_ucinewgame(uci_state_t* state, const char*) { uci_new_game(state); }

void cmd_position(uci_state_t* state, const char* args) { uci_position(state, args); }

void cmd_go(uci_state_t* state, const char* args) { uci_go(state, args); }

// Also serves as a marker: uci_is_command compares against this function to tell lines that do
// nothing from real commands.
void cmd_nothing(uci_state_t*, const char*) {}

void cmd_quit(uci_state_t*, const char*) { exit(0); }

struct uci_command_t {
    const char* word;
    void (*run)(uci_state_t* state, const char* args);
};

// Matched by the line's first word; lines of any other first word do nothing.
constexpr uci_command_t UCI_COMMANDS[] = {
    {"uci", cmd_uci},
    {"isready", cmd_isready},
    {"setoption", cmd_setoption},
    {"ucinewgame", cmd_ucinewgame},
    {"position", cmd_position},
    {"go", cmd_go},
    {"ponderhit", cmd_nothing},  // no search runs between commands
    {"stop", cmd_nothing},
    {"quit", cmd_quit},
};

// "uci" stands before "ucinewgame" in the table, so the match has to cover the whole first word
// and not just a prefix.
const uci_command_t* find_command(const char* line) {
    for (const auto& c : UCI_COMMANDS)
        if (line_matches(line, c.word, MATCH_FIRST_WORD)) return &c;
    return nullptr;
}

}  // namespace

// No game is created yet, so a "setoption" sent first can still choose the size of the first
// table. The game appears with the first "ucinewgame", "position" or "go".
void uci_init_state(uci_state_t* state) {
    state->game = nullptr;
    state->hash_entries = DEFAULT_HASH_ENTRIES;
    state->ponder_enabled = true;
}

void uci_new_game(uci_state_t* state) {
    // The old game goes before the new one is created, so two tables are not held at once.
    // Pointers to the old game are invalid afterwards, which is why callers read state->game
    // again.
    destroy_game(state->game);
    state->game = create_game();
    set_tt_size(state->game, state->hash_entries);
    init_game(state->game);
    state->game->play_on_drawn_root = 1;
}

// During a search, go.cpp defers the lines this accepts, and such a line also ends a ponder or
// infinite search.
bool uci_is_command(const char* line) {
    const uci_command_t* c = find_command(uci_skip_blanks(line));
    return c && c->run != cmd_nothing;
}

void uci_handle_line(uci_state_t* state, char* line) {
    const char* text = uci_command_text(line);
    const uci_command_t* c = find_command(text);
    // The command gets what follows its word: "go depth 8" passes "depth 8".
    if (c) c->run(state, uci_skip_blanks(text + strlen(c->word)));
}

void uci_position(uci_state_t* state, const char* args) {
    if (!state->game) uci_new_game(state);
    game_t* game = state->game;
    const char* p = uci_skip_blanks(args);
    const char* moves = nullptr;
    if (!strncmp(p, "startpos", 8)) {
        while (game->ply_count > 0) unmake_move(game);
        // The moves are taken back first, so ply_count is 0 here and entry 0 of the halfmove clock
        // belongs to the new position.
        clear_board(game->cur);
        set_initial_position(game->cur);
        game->side = COLOUR_WHITE;
        game->halfmove_clock[0] = 0;
        moves = strstr(p, "moves");
    } else if (!strncmp(p, "fen", 3) && (p[3] == '\0' || uci_is_blank(p[3]))) {
        // The parser receives the rest of the line, including any "moves" part, and so must stop
        // after the FEN fields.
        const fen_error_t err = setup_from_fen(game, uci_skip_blanks(p + 3));
        if (err != FEN_OK) {
            // Nothing sensible can follow on an unknown first board.
            printf("info string position refused: %s\n", fen_error_text(err));
            return;
        }
        moves = strstr(p + 3, "moves");
    } else {
        return;
    }
    const char* text = nullptr;
    // Skips "moves" and one blank: "moves e2e4" gives "e2e4". A bare "moves" has 5 characters, so
    // moves + 6 would point past its terminator and an empty text is used. Null means the word was
    // absent.
    if (moves) text = strlen(moves) >= 6 ? moves + 6 : "";
    uci_replay_moves(game, text);
}
