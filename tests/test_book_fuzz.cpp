// Mutated book files: truncated, bytes flipped, entries out of order or out
// of line. Probing must only ever hand out whole entries of the file with
// the probed key, and every walk must end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "tests/board_test_util.h"
#include "tests/test_book_util.h"

namespace {
using namespace board_test;
using namespace book_test;

// Builds one sorted book, damages a fresh copy of it in each round and probes the copy through an
// in-memory stream. Before probing, the whole 16-byte entries of the damaged bytes are collected
// in a set, against which everything returned is checked. The probes of a round share one book, so
// state left by one walk carries over into the next.
constexpr int FUZZ_ROUNDS = 3000;
constexpr unsigned FUZZ_SEED = 0x5EED0B00;

// Mixes 24 random entries with k + 1 entries for the key at index k. Four keys give 1 + 2 + 3 + 4
// = 10 more, so 34 entries or 544 bytes.
std::string base_book(std::mt19937& rng, const std::vector<uint64_t>& keys) {
    std::vector<book_entry_t> entries;
    for (int i = 0; i < 24; i++)
        entries.push_back({((uint64_t)rng() << 32) | rng(), (uint16_t)rng(), (uint16_t)rng(), (uint32_t)rng()});
    for (size_t k = 0; k < keys.size(); k++)
        for (size_t j = 0; j <= k; j++) entries.push_back({keys[k], (uint16_t)(100 * k + j), 1, 0});
    // A stable sort keeps the entries of one key in the order they were added.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const book_entry_t& a, const book_entry_t& b) { return a.key < b.key; });
    return book_bytes(entries);
}

void mutate_book(std::string& bytes, std::mt19937& rng, uint64_t key) {
    const int ops = 1 + (int)(rng() % 3);
    // Truncation can leave nothing, and the remainders by n below would then divide by zero, so
    // emptiness is tested before every step.
    for (int op = 0; op < ops && !bytes.empty(); op++) {
        const size_t n = bytes.size();
        const size_t entries = n / 16;
        switch (rng() % 7) {
            case 0: bytes.resize(rng() % (n + 1)); break;
            case 1: bytes[rng() % n] ^= (char)(1 << (rng() % 8)); break;
            case 2: bytes[rng() % n] = (char)rng(); break;
            case 3:
                if (entries >= 2) {
                    const size_t a = rng() % entries, b = rng() % entries;
                    for (int i = 0; i < 16; i++) std::swap(bytes[16 * a + i], bytes[16 * b + i]);
                }
                break;
            case 4:
                if (entries >= 1) {
                    const size_t a = rng() % entries;
                    // Inserts the copy at a multiple of 16, which keeps the entries aligned but
                    // usually breaks their order.
                    bytes.insert(16 * (rng() % entries), bytes.substr(16 * a, 16));
                }
                break;
            // Between 1 and 15 bytes are never a whole entry, so everything behind them moves out
            // of line.
            case 5: bytes.insert(rng() % (n + 1), std::string(1 + rng() % 15, (char)rng())); break;
            case 6:
                // Another entry of a probed position, anywhere.
                if (entries >= 1) bytes.replace(16 * (rng() % entries), 8, entry_bytes({key, 0, 0, 0}).substr(0, 8));
                break;
        }
    }
}

TEST(BookFuzz, MutatedBooksHandOutOnlyWholeEntriesOfTheProbedPosition) {
    ensure_tables();
    std::vector<unique_game> games;
    for (const char* moves : {"", "e2e4", "e2e4 d7d5", "d2d4", "g1f3 g8f6"}) {
        games.push_back(game_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
        play(games.back().get(), moves);
    }
    std::vector<uint64_t> keys;
    for (const unique_game& g : games) keys.push_back(polyglot_key(g->cur, g->side));
    keys.pop_back();  // the last position is in no book

    std::mt19937 rng(FUZZ_SEED);
    const std::string base = base_book(rng, keys);
    int probes_with_entries = 0;
    // Ends after the first failing round, which keeps the report short.
    for (int round = 0; round < FUZZ_ROUNDS && !HasFailure(); round++) {
        std::string bytes = base;
        mutate_book(bytes, rng, keys[rng() % keys.size()]);
        if (bytes.empty()) continue;  // the empty book has its own test
        std::set<std::string> records;
        for (size_t at = 0; at + 16 <= bytes.size(); at += 16) records.insert(bytes.substr(at, 16));

        // The stream reads the string's own memory, so bytes must stay unchanged until fclose.
        FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
        ASSERT_NE(file, nullptr);
        // The book is a local variable around a borrowed stream, so the stream is closed directly
        // and book_close is not used.
        book_t book = {file, 0, 0};
        for (int probe = 0; probe < 6; probe++) {
            const game_t* g = games[rng() % games.size()].get();
            const uint64_t key = polyglot_key(g->cur, g->side);
            size_t returned = 0;
            while (book_entry_t* e = book_probe(&book, g->cur, g->side)) {
                EXPECT_EQ(e->key, key) << "round " << round;
                EXPECT_TRUE(records.count(entry_bytes(*e))) << "round " << round << ": not an entry of the file";
                book_entry_free(e);
                returned++;
                // A walk can return each whole entry at most once.
                ASSERT_LE(returned, bytes.size() / 16) << "round " << round << ": walk never ends";
            }
            // At most 3000 * 6 = 18000 probes can count here. Without the final threshold, a
            // search that finds nothing would pass every check above.
            if (returned) probes_with_entries++;
        }
        fclose(file);
    }
    // The mutations leave most books readable: the loop did probe real entries.
    EXPECT_GT(probes_with_entries, FUZZ_ROUNDS);
}

}  // namespace
