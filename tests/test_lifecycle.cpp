// Game life cycle: create, size, initialise, destroy; FEN files; hash sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "eval/pawns.h"
#include "eval/pst_cache.h"
#include "search/lifecycle.h"
#include "search/tt.h"
#include "test_support.h"

namespace {

// Games are built up in stages and the tables they own are checked after each stage: a bare record
// from create_game, an optional set_tt_size, then init_game, and destroy_game at the end. A size
// set before init_game survives it, while the position and the evaluation tables start afresh. The
// file tests identify the line that was loaded by its single pawn, since their three FENs differ
// in nothing else.
TEST(Lifecycle, SetTtSizeFloorsToAPowerOfTwo) {
    const struct {
        // The highest set bit is what remains: 0x180000 has bits 20 and 19 set and drops to
        // 0x100000, and 1000 drops to 512. Zero has no bit to keep and gives one entry, so the
        // table is not empty.
        uint64_t asked, expected;
    } cases[] = {{0, 1}, {1, 1}, {1000, 512}, {0x100000, 0x100000}, {0x180000, 0x100000}};
    game_t* game = create_game();
    for (const auto& c : cases) {
        set_tt_size(game, c.asked);
        EXPECT_EQ(game->tt_entries, c.expected) << c.asked;
        ASSERT_NE(game->tt, nullptr);
        EXPECT_EQ(game->tt->size, c.expected);
    }
    destroy_game(game);
    set_tt_size(nullptr, 10);  // no game, nothing to do
}

TEST(Lifecycle, InitGameSizesTablesAndSetsTheInitialPosition) {
    ensure_tables();
    game_t* game = create_game();
    init_game(game);
    EXPECT_EQ(game->tt_entries, DEFAULT_HASH_ENTRIES);
    EXPECT_EQ(game->capacity, MAX_GAME_PLIES);
    ASSERT_NE(game->pawn_table, nullptr);
    EXPECT_EQ(game->pawn_table->size, PAWN_TABLE_ENTRIES);
    for (pst_cache_t* cache : {game->rook_tables, game->knight_tables, game->bishop_tables, game->king_tables}) {
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->size, PST_CACHE_ENTRIES);
    }
    EXPECT_NE(game->rook_tables, game->knight_tables);
    EXPECT_EQ(game->ply_count, 0u);
    EXPECT_EQ(game->side, COLOUR_WHITE);
    EXPECT_EQ(game->cur, game->board_stack);
    board_t initial;
    set_initial_position(&initial);
    EXPECT_EQ(memcmp(game->cur, &initial, sizeof(board_t)), 0);
    int total = 0;
    for (int16_t count : game->repetition_counts) total += count;
    // A sum of 1 together with a 1 in the slot of the key's low 16 bits shows the initial position
    // counted once.
    EXPECT_EQ(total, 1);
    EXPECT_EQ(game->repetition_counts[initial.key & 0xFFFF], 1);
    destroy_game(game);
}

TEST(Lifecycle, InitGameKeepsTheSizeSetBefore) {
    game_t* game = create_game();
    // 5000 is floored to 4096 here, and init_game must use that size in place of
    // DEFAULT_HASH_ENTRIES.
    set_tt_size(game, 5000);
    init_game(game);
    EXPECT_EQ(game->tt_entries, 4096u);
    EXPECT_EQ(game->tt->size, 4096u);
    destroy_game(game);
}

TEST(Lifecycle, ReinitialisingReplacesEveryTable) {
    // Under the sanitizer build a leaked or doubly released table fails this.
    game_t* game = create_game();
    set_tt_size(game, 64);
    init_game(game);
    // Key 3 is planted in three tables so that contents surviving the second init_game would show
    // up in the probes below.
    game->pawn_table->entries[3].key = 3;
    game->rook_tables->entries[3].key = 3;
    game->king_tables->entries[3].key = 3;
    init_game(game);
    EXPECT_EQ(pawn_table_probe(game->pawn_table, 3), nullptr);
    EXPECT_EQ(pst_cache_probe(game->rook_tables, 3), nullptr);
    EXPECT_EQ(pst_cache_probe(game->king_tables, 3), nullptr);
    set_tt_size(game, 128);
    // Of two sizes set in a row the later one holds, even when it is the smaller.
    set_tt_size(game, 32);
    init_game(game);
    EXPECT_EQ(game->tt_entries, 32u);
    destroy_game(game);
}

TEST(Lifecycle, ReleaseAcceptsNone) {
    destroy_game(nullptr);
    pst_cache_free(nullptr);
    score_cache_free(nullptr);
    pawn_table_free(nullptr);
    // A record never initialised owns nothing yet.
    game_t* bare = create_game();
    EXPECT_EQ(bare->pawn_table, nullptr);
    destroy_game(bare);
    game_t* sized = create_game();
    // This game has a transposition table but no pawn or square tables, so destroy_game must cope
    // with a half-built record.
    set_tt_size(sized, 16);
    destroy_game(sized);
}

TEST(Lifecycle, CreateFromFen) {
    ensure_tables();
    game_t* game = create_game_from_fen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_EQ(game->side, COLOUR_BLACK);
    // Square 12 is e2: rank index 1 times 8 plus file index 4.
    EXPECT_EQ(game->cur->by_kind[KIND_PAWN], 1ULL << 12);
    EXPECT_EQ(game->tt_entries, DEFAULT_HASH_ENTRIES);
    ASSERT_NE(game->pawn_table, nullptr);
    destroy_game(game);
}

TEST(Lifecycle, HashEntriesFromMegabytes) {
    const struct {
        // The expected counts fit 24 bytes an entry, rounded down, with 5 MiB held back from 11
        // MiB up. 10 MiB gives 10485760 / 24 = 436906, while 11 MiB leaves 6 MiB and so only
        // 262144 entries.
        unsigned long mib, entries;
    } cases[] = {
        {1, 43690}, {10, 436906}, {11, 262144}, {48, 1878698}, {64, 2577749}, {1024, 44520789},
    };
    for (const auto& c : cases) EXPECT_EQ(hash_entries_from_mb(c.mib), c.entries) << c.mib;
}

TEST(Lifecycle, HashEntriesWrapWithA32BitUnsignedLong) {
    // 4096 MiB is 2^32 bytes: 0 in 32 bits, no reserve taken.
    const unsigned long expected = sizeof(unsigned long) == 4 ? 0UL : 178738517UL;
    EXPECT_EQ(hash_entries_from_mb(4096), expected);
}

// A file in the test's temporary directory, removed at the end of the test.
struct temp_file_t {
    std::string path;
    explicit temp_file_t(const std::string& name, const std::string& text) {
        path = testing::TempDir() + name;
        FILE* f = fopen(path.c_str(), "w");
        fputs(text.c_str(), f);
        fclose(f);
    }
    ~temp_file_t() { remove(path.c_str()); }
};

// The pawns stand on a2, b2 and c2, squares 8, 9 and 10, so the pawn set alone tells which line
// was read.
const char* FEN_A = "4k3/8/8/8/8/8/P7/4K3 w - - 0 1";
const char* FEN_B = "4k3/8/8/8/8/8/1P6/4K3 w - - 0 1";
const char* FEN_C = "4k3/8/8/8/8/8/2P5/4K3 w - - 0 1";

uint64_t pawns_of_line(const char* path, int n) {
    game_t* game = load_game_from_file(path, n);
    // All bits set stands for no game; it cannot be mistaken for the one-pawn sets the tests
    // expect.
    if (!game) return ~0ULL;
    const uint64_t pawns = game->cur->by_kind[KIND_PAWN];
    destroy_game(game);
    return pawns;
}

TEST(Lifecycle, LoadGameFromFileReadsLineN) {
    ensure_tables();
    temp_file_t file("vesk_lines.fen", std::string(FEN_A) + "\n" + FEN_B + "\n" + FEN_C + "\n");
    const struct {
        int n;
        uint64_t pawns;
    } cases[] = {
        {0, 1ULL << 8},
        {1, 1ULL << 9},
        {2, 1ULL << 10},
        {7, 1ULL << 10},  // past the end: the last line read
    };
    for (const auto& c : cases) EXPECT_EQ(pawns_of_line(file.path.c_str(), c.n), c.pawns) << c.n;
}

TEST(Lifecycle, LongLineCountsAsSeveralLines) {
    // 255 characters fill the first read; the rest of the line is line 1.
    ensure_tables();
    temp_file_t file("vesk_long.fen", std::string(255, ' ') + FEN_B + "\n" + FEN_C + "\n");
    EXPECT_EQ(pawns_of_line(file.path.c_str(), 1), 1ULL << 9);
}

TEST(Lifecycle, LoadGameFromFileWithoutALine) {
    ensure_tables();
    temp_file_t empty("vesk_empty.fen", "");
    temp_file_t one("vesk_one.fen", std::string(FEN_A) + "\n");
    EXPECT_EQ(load_game_from_file("/nonexistent/vesk/none.fen", 0), nullptr);
    EXPECT_EQ(load_game_from_file(empty.path.c_str(), 0), nullptr);
    // The file does hold a valid line, so the null result comes from the negative index alone.
    EXPECT_EQ(load_game_from_file(one.path.c_str(), -1), nullptr);
}

}  // namespace
