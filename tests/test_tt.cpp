/*
 * Checks the transposition table through its stores, probes and search starts, and by looking
 * straight at its slots. The low bits of a key choose an index, and the key may live in that slot
 * or the two after it, which is why slots exist past the nominal size. A generation stamp ties
 * each written slot to a search, with 0 kept for slots never written. Starting a search makes
 * older entries stale without removing them, and a probe that finds one makes it current again.
 * Tests that need a full or aged bucket write the slots directly and then let a single store
 * choose its victim.
 */
#include <gtest/gtest.h>

#include "search/tt.h"

namespace {

// Writes a slot directly, to build bucket states that a sequence of
// stores would take many steps to reach.
void put_slot(tt_t* table, uint64_t index, uint64_t key, int depth, uint8_t generation) {
    // The index is the slot itself, not the start of a bucket. Score, move and the table's store
    // counter are left as they were.
    tt_entry_t& e = table->entries[index];
    e.key = key;
    e.depth = (int16_t)depth;
    e.generation = generation;
    e.flags = TT_EXACT;
}

// Steps through real search starts, so a wrap on the way restamps the slots as usual. Asking for 0
// on a table that has left it would never end, because the counter skips that value.
void advance_to_generation(tt_t* table, uint8_t generation) {
    while (table->generation != generation) tt_new_search(table);
}

TEST(TranspositionTable, NewTableIsEmpty) {
    tt_t* table = tt_create(64);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size, 64u);
    EXPECT_EQ(table->stores, 0u);
    EXPECT_EQ(table->generation, 0);
    EXPECT_EQ(tt_count_empty(table), 64);
    EXPECT_EQ(tt_probe(table, 0x123456789ABCDEFULL), nullptr);
    tt_destroy(table);
}

TEST(TranspositionTable, StoreThenProbeGivesTheFields) {
    tt_t* table = tt_create(16);
    tt_new_search(table);
    const uint64_t key = 0xFEDCBA9876543215ULL;
    // Negative depth, a score near the mate limit and a move with a high bit set would show any
    // field that is too narrow or loses its sign.
    tt_store(table, key, -3, -99995, TT_LOWER, 0x4000000000123456ULL);
    tt_entry_t* e = tt_probe(table, key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key, key);
    EXPECT_EQ(e->depth, -3);
    EXPECT_EQ(e->score, -99995);
    EXPECT_EQ(e->flags, TT_LOWER);
    EXPECT_EQ(e->move, 0x4000000000123456ULL);
    EXPECT_EQ(e->generation, table->generation);
    // A key of another index, and a key sharing the index but not all 64 bits.
    EXPECT_EQ(tt_probe(table, key ^ 1), nullptr);
    EXPECT_EQ(tt_probe(table, key ^ (1ULL << 40)), nullptr);
    tt_destroy(table);
}

TEST(TranspositionTable, SizeOneUsesSlotsZeroToTwo) {
    // With one index every key falls into the same bucket, so three different keys must all fit
    // without pushing one another out.
    tt_t* table = tt_create(1);
    tt_new_search(table);
    const uint64_t keys[3] = {0x1111ULL, 0x2222000000000000ULL, 0x3333ULL << 20};
    for (uint64_t k : keys) tt_store(table, k, 1, 0, TT_EXACT, 0);
    for (uint64_t k : keys) {
        tt_entry_t* e = tt_probe(table, k);
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e, table->entries);
        EXPECT_LE(e, table->entries + 2);
    }
    EXPECT_EQ(tt_count_empty(table), 0);
    tt_destroy(table);
}

TEST(TranspositionTable, CountEmptyLeavesOutTheSlotsPastTheEnd) {
    tt_t* table = tt_create(4);
    tt_new_search(table);
    // Three keys of index 3 fill slots 3, 4 and 5; only slot 3 is counted.
    for (uint64_t k = 0; k < 3; k++) tt_store(table, 3 + (k << 8), 2, 0, TT_EXACT, 0);
    EXPECT_EQ(table->entries[4].generation, table->generation);
    EXPECT_EQ(table->entries[5].generation, table->generation);
    EXPECT_EQ(tt_count_empty(table), 3);
    tt_destroy(table);
}

TEST(TranspositionTable, SameKeyIsOverwrittenInPlaceWhateverTheDepth) {
    // The key is tried in each place of the bucket. The other slots are stale and would be fair
    // victims, so the store has to look for its own key in all three first; otherwise the key
    // could end up in the bucket twice.
    for (int slot = 0; slot < 3; slot++) {
        tt_t* table = tt_create(8);
        advance_to_generation(table, 5);
        const uint64_t key = 0x500 | 2;  // index 2: slots 2, 3, 4
        for (int i = 0; i < 3; i++) put_slot(table, 2 + i, i == slot ? key : 0x7700 + i, 30, 4);
        tt_store(table, key, 1, 42, TT_UPPER, 0);
        const tt_entry_t& e = table->entries[2 + slot];
        EXPECT_EQ(e.depth, 1) << "slot " << slot;
        EXPECT_EQ(e.score, 42) << "slot " << slot;
        EXPECT_EQ(e.generation, 5) << "slot " << slot;
        // The other two keep their old keys.
        for (int i = 0; i < 3; i++) {
            if (i != slot) {
                EXPECT_EQ(table->entries[2 + i].key, 0x7700u + i) << "slot " << slot;
            }
        }
        tt_destroy(table);
    }
}

TEST(TranspositionTable, ReplacementByDepthAndAge) {
    constexpr uint8_t NOW = 5;
    constexpr uint8_t OLD = 4;
    // The stamp of an unwritten slot.
    constexpr uint8_t NEVER = 0;
    // One row is one bucket state and the slot that must give way. Stale or empty slots go before
    // current ones whatever their depth; among current slots the shallowest goes, and on a tie the
    // earlier one. In the last row a depth of -1 read as unsigned 16 bits would be 65535 and
    // wrongly count as the deepest.
    struct {
        int depth[3];
        uint8_t generation[3];
        int target;
        const char* what;
    } cases[] = {
        {{3, 5, 7}, {NOW, NOW, NOW}, 0, "current: shallowest S0"},
        {{7, 3, 5}, {NOW, NOW, NOW}, 1, "current: shallowest S1"},
        {{7, 5, 3}, {NOW, NOW, NOW}, 2, "current: shallowest S2"},
        {{4, 4, 4}, {NOW, NOW, NOW}, 0, "equal depths: S0 goes, S2 stays"},
        {{9, 4, 4}, {NOW, NOW, NOW}, 1, "S1 and S2 equal: S1 goes, S2 stays"},
        {{9, 9, 12}, {NOW, OLD, NOW}, 1, "stale S1 before deeper current slots"},
        {{2, 0, 8}, {NOW, NEVER, NOW}, 1, "empty S1"},
        {{1, 1, 20}, {NOW, NOW, OLD}, 2, "stale S2 however deep"},
        {{1, 1, 0}, {NOW, NOW, NEVER}, 2, "empty S2"},
        {{1, 5, 6}, {OLD, NOW, NOW}, 0, "stale S0"},
        {{-1, 2, 3}, {NOW, NOW, NOW}, 0, "depths compare signed"},
    };
    for (const auto& c : cases) {
        tt_t* table = tt_create(8);
        advance_to_generation(table, NOW);
        for (int i = 0; i < 3; i++) {
            const bool never = c.generation[i] == NEVER;
            put_slot(table, 5 + i, never ? 0 : 0x9900 + i, c.depth[i], c.generation[i]);
        }
        // The low three bits are 5, so the bucket is slots 5 to 7, those filled above.
        const uint64_t key = 0xABC00 | 5;
        tt_store(table, key, 2, 7, TT_EXACT, 0);
        int found = -1;
        for (int i = 0; i < 3; i++)
            if (table->entries[5 + i].key == key) found = i;
        EXPECT_EQ(found, c.target) << c.what;
        tt_destroy(table);
    }
}

TEST(TranspositionTable, EntriesOfTheLastSearchAreFoundAndMadeCurrent) {
    tt_t* table = tt_create(32);
    tt_new_search(table);
    tt_store(table, 0xC0FFEE, 6, 120, TT_EXACT, 0x1234);
    const uint8_t before = table->generation;
    tt_new_search(table);
    tt_entry_t* slot = nullptr;
    // Searches the slots by hand, because a probe would already refresh the stamp that is checked
    // next. The index is 0xC0FFEE & 31 = 14.
    for (int i = 0; i < 3; i++) {
        if (table->entries[(0xC0FFEE & 31) + i].key == 0xC0FFEE) slot = &table->entries[(0xC0FFEE & 31) + i];
    }
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->generation, before);
    tt_entry_t* e = tt_probe(table, 0xC0FFEE);
    // The probe hands out the slot itself, not a copy.
    ASSERT_EQ(e, slot);
    EXPECT_EQ(e->generation, table->generation);
    EXPECT_EQ(e->depth, 6);
    EXPECT_EQ(e->score, 120);
    EXPECT_EQ(e->move, 0x1234u);
    tt_destroy(table);
}

TEST(TranspositionTable, StoresCountsEveryStoreSinceTheSearchStarted) {
    tt_t* table = tt_create(2);
    tt_new_search(table);
    // Ten stores of one key fill a single slot, yet each of them counts.
    for (int i = 0; i < 10; i++) tt_store(table, 0x77, i, 0, TT_EXACT, 0);
    EXPECT_EQ(table->stores, 10u);
    tt_new_search(table);
    EXPECT_EQ(table->stores, 0u);
    tt_store(table, 0x77, 1, 0, TT_EXACT, 0);
    EXPECT_EQ(table->stores, 1u);
    tt_destroy(table);
}

TEST(TranspositionTable, StoreBeforeAnySearchDoesNotLookEmpty) {
    tt_t* table = tt_create(8);
    // The table's generation is still 0 here, so stamping it unchanged would make the new entry
    // pass for an empty slot.
    tt_store(table, 0x42, 3, 0, TT_EXACT, 0);
    EXPECT_EQ(tt_count_empty(table), 7);
    ASSERT_NE(tt_probe(table, 0x42), nullptr);
    // The probe refreshes the stamp too, and must not put the 0 back.
    EXPECT_EQ(tt_count_empty(table), 7);
    tt_destroy(table);
}

TEST(TranspositionTable, GenerationSkipsZeroWhenItWraps) {
    tt_t* table = tt_create(4);
    advance_to_generation(table, 255);
    // Bucket 0 full of deep entries, of this search and of an older one;
    // slots 3 to 6 never written.
    put_slot(table, 0, 0xA0, 20, 255);
    put_slot(table, 1, 0xB0, 20, 255);
    put_slot(table, 2, 0xC0, 20, 17);

    // The 8-bit counter wraps here. It goes on at 2, and the stamps 255 and 17 both become 1, so
    // no old entry can be taken for a current one later.
    tt_new_search(table);
    EXPECT_EQ(table->generation, 2);
    for (int i = 0; i < 3; i++) EXPECT_EQ(table->entries[i].generation, 1) << "slot " << i;
    for (int i = 3; i < 7; i++) EXPECT_EQ(table->entries[i].generation, 0) << "slot " << i;
    // Slots 0 to 3 are counted, and only slot 3 is unwritten.
    EXPECT_EQ(tt_count_empty(table), 1);

    // All three are stale now, so even a shallow store replaces S2 rather
    // than treating them as current slots of equal depth (which gives S0).
    tt_store(table, 0xD0, 1, 0, TT_EXACT, 0);
    EXPECT_EQ(table->entries[2].key, 0xD0u);
    EXPECT_EQ(table->entries[2].generation, 2);
    EXPECT_EQ(table->entries[0].key, 0xA0u);

    // The older entries stay findable and a probe makes them current.
    tt_entry_t* e = tt_probe(table, 0xA0);
    ASSERT_EQ(e, &table->entries[0]);
    EXPECT_EQ(e->generation, 2);

    tt_new_search(table);
    EXPECT_EQ(table->generation, 3);
    tt_destroy(table);
}

TEST(TranspositionTable, ManyWrapsNeverStampZeroAndKeepUnwrittenSlotsEmpty) {
    tt_t* table = tt_create(16);
    // Enough searches to pass the top of the 8-bit counter twice.
    for (int search = 0; search < 600; search++) {
        tt_new_search(table);
        ASSERT_NE(table->generation, 0) << "search " << search;
        // Four keys take turns in three slots, so replacement goes on across the wraps.
        const uint64_t key = 0x1000 + ((uint64_t)(search % 4) << 8);  // all of index 0
        tt_store(table, key, 1, 0, TT_EXACT, 0);
        tt_entry_t* e = tt_probe(table, key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->generation, table->generation);
    }
    for (uint64_t i = 3; i < table->size + 3; i++) EXPECT_EQ(table->entries[i].generation, 0) << "slot " << i;
    for (int i = 0; i < 3; i++) {
        // A nonzero key marks a slot that was written.
        if (table->entries[i].key) {
            EXPECT_NE(table->entries[i].generation, 0) << "slot " << i;
        }
    }
    tt_destroy(table);
}

TEST(TranspositionTable, NoTableIsHarmless) {
    EXPECT_EQ(tt_probe(nullptr, 1), nullptr);
    tt_store(nullptr, 1, 1, 1, TT_EXACT, 1);
    tt_prefetch(nullptr, 1);
    tt_new_search(nullptr);
    tt_destroy(nullptr);
    EXPECT_EQ(tt_count_empty(nullptr), 0);
}

#ifndef VESK_SANITIZE
// The sanitizer's allocator aborts on such requests instead of failing them.
TEST(TranspositionTable, TooLargeARequestIsHalvedToWhatCanBeHad) {
    // An entry holds a 64-bit key and a 64-bit move, so the bytes for this many do not even fit in
    // 64 bits. A product that wrapped round must not pass for a successful allocation.
    const uint64_t requested = 1ULL << 62;
    tt_t* table = tt_create(requested);
    ASSERT_NE(table, nullptr);
    EXPECT_LT(table->size, requested);
    EXPECT_GE(table->size, 1u);
    // A power of two, as the index is taken by masking.
    EXPECT_EQ(table->size & (table->size - 1), 0u);
    const uint64_t key = 0x5A5A5A5A5A5A5A5AULL;
    tt_new_search(table);
    tt_store(table, key, 4, 10, TT_EXACT, 0);
    tt_entry_t* e = tt_probe(table, key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 10);
    tt_destroy(table);
}
#endif

}  // namespace
