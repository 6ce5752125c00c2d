/*
 * Builds, resizes and tears down the game record, which owns its stacks, hash table, evaluation
 * tables and name strings. create_game only gives zeroed memory; init_game must follow before the
 * record is used, and it can be run again on a live game because it releases what it replaces. The
 * FEN and file loaders chain these steps and hand ownership to the caller, who ends with
 * destroy_game.
 */
#include "search/lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "eval/pawns.h"
#include "eval/pst_cache.h"
#include "search/output.h"
#include "search/tt.h"

// calloc may return null for a zero count or size, which would end the program here, so callers
// must ask for at least one byte.
void* calloc_or_exit(size_t count, size_t size, const char* what) {
    void* p = calloc(count, size);
    if (!p) {
        fprintf(stderr, "vesk: out of memory allocating %s\n", what);
        exit(1);
    }
    return p;
}

// The zero fill matters: init_game frees the old pointers and tests tt_entries before setting
// them.
game_t* create_game() { return (game_t*)calloc_or_exit(1, sizeof(game_t), "the game record"); }

// Copies the top bit into every lower one, then halves and adds one: 100 becomes 127, then 63 + 1
// = 64. Shifting before adding keeps values with the top bit set from overflowing; zero gives 1.
static uint64_t floor_power_of_two(uint64_t v) {
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v |= v >> 32;
    return (v >> 1) + 1;
}

// A new table of tt_entries entries in place of the old one.
static void replace_tt(game_t* game) {
    tt_destroy(game->tt);
    game->tt = tt_create(game->tt_entries);
    game->tt_entries = game->tt->size;  // smaller when memory was short
}

// Everything stored in the old table is lost. The size is kept in tt_entries, so a later init_game
// builds a table of the same size.
void set_tt_size(game_t* game, uint64_t entries) {
    if (!game) return;
    game->tt_entries = floor_power_of_two(entries);
    replace_tt(game);
}

// Releases the evaluation tables and leaves the pointers empty.
static void free_eval_tables(game_t* game) {
    pawn_table_free(game->pawn_table);
    pst_cache_free(game->rook_tables);
    pst_cache_free(game->knight_tables);
    pst_cache_free(game->bishop_tables);
    pst_cache_free(game->king_tables);
    // Cleared so that a later init_game or destroy_game does not free the same tables twice.
    game->pawn_table = nullptr;
    game->rook_tables = nullptr;
    game->knight_tables = nullptr;
    game->bishop_tables = nullptr;
    game->king_tables = nullptr;
}

// Puts the record at the start position with fresh tables. Fields it does not set, such as the
// clocks and the time_check callback, keep their values.
void init_game(game_t* game) {
    if (!game->tt_entries) game->tt_entries = DEFAULT_HASH_ENTRIES;
    game->capacity = MAX_GAME_PLIES;
    free(game->ply_scores);
    free(game->halfmove_clock);
    free(game->move_stack);
    free(game->board_stack);
    game->ply_scores = (int16_t*)calloc_or_exit(game->capacity, sizeof(int16_t), "the game stacks");
    game->halfmove_clock = (uint16_t*)calloc_or_exit(game->capacity, sizeof(uint16_t), "the game stacks");
    game->move_stack = (move_t*)calloc_or_exit(game->capacity, sizeof(move_t), "the game stacks");
    game->board_stack = (board_t*)calloc_or_exit(game->capacity, sizeof(board_t), "the game stacks");
    // The old cur pointed into the freed stack, so it is reset before the board is written.
    game->cur = game->board_stack;

    replace_tt(game);
    free_eval_tables(game);
    game->pawn_table = pawn_table_new(PAWN_TABLE_ENTRIES);
    game->rook_tables = pst_cache_new(PST_CACHE_ENTRIES);
    game->knight_tables = pst_cache_new(PST_CACHE_ENTRIES);
    game->bishop_tables = pst_cache_new(PST_CACHE_ENTRIES);
    game->king_tables = pst_cache_new(PST_CACHE_ENTRIES);

    clear_board(game->cur);
    set_initial_position(game->cur);
    game->side = COLOUR_WHITE;

    memset(game->repetition_counts, 0, sizeof(game->repetition_counts));
    // Needs the key of the finished start position. The current board counts as one, which is why
    // alpha_beta looks for a count above 1.
    game->repetition_counts[game->cur->key & 0xFFFF] = 1;

    game->ponder_move = 0;
    game->ply_count = 0;
    game->analysing = 0;
    game->pondering = 0;
    free(game->white_name);
    free(game->black_name);
    game->white_name = nullptr;
    game->black_name = nullptr;

    game->log_fn = default_log_fn;
    game->info_fn = default_info_fn;
    game->post_fn = default_post_fn;
}

void destroy_game(game_t* game) {
    if (!game) return;
    free(game->white_name);
    free(game->black_name);
    free(game->move_stack);
    free(game->board_stack);
    free(game->ply_scores);
    free(game->halfmove_clock);
    tt_destroy(game->tt);
    free_eval_tables(game);
    free(game);
}

game_t* create_game_from_fen(const char* text) {
    game_t* game = create_game();
    // Must come first, since it allocates the stacks and lays down the default position that the
    // text replaces.
    init_game(game);
    setup_from_fen(game, text);
    return game;
}

game_t* load_game_from_file(const char* path, int n) {
    // No line comes before line 0.
    if (n < 0) return nullptr;
    FILE* file = fopen(path, "r");
    if (!file) return nullptr;
    char* line = (char*)calloc_or_exit(256, 1, "a line buffer");
    bool have_line = false;
    // Past the end of the file the last line read stays in the buffer.
    for (int i = 0; i <= n; i++) {
        if (!fgets(line, 256, file)) break;
        have_line = true;
    }
    fclose(file);
    game_t* game = have_line ? create_game_from_fen(line) : nullptr;
    free(line);
    return game;
}

unsigned long hash_entries_from_mb(unsigned long mib) {
    // Wraps in a 32-bit unsigned long: 4096 MiB gives 0 there.
    unsigned long bytes = mib << 20;
    // Above 10 MiB, 5 MiB is held back: 64 leaves 59, while exactly 10 is used whole. set_tt_size
    // later rounds the entry count down to a power of two.
    if (bytes > HASH_RESERVE_THRESHOLD) bytes -= HASH_RESERVE_BYTES;
    return bytes / (unsigned long)TT_ENTRY_BYTES;
}
