#include "search/tt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Slots past the last index, so the last buckets need no wrap-around.
constexpr uint64_t TT_EXTRA_SLOTS = 3;

// Zero-filled slots for n indices, or none when they cannot be had. The
// count is checked against size_t first: on 32-bit builds a large n would
// otherwise wrap to a small allocation.
static tt_entry_t* alloc_slots(uint64_t n) {
    if (n > (SIZE_MAX / sizeof(tt_entry_t)) - TT_EXTRA_SLOTS) return nullptr;
    return (tt_entry_t*)calloc((size_t)(n + TT_EXTRA_SLOTS), sizeof(tt_entry_t));
}

tt_t* tt_create(uint64_t n) {
    tt_t* table = (tt_t*)calloc(1, sizeof(tt_t));
    if (!table) {
        fputs("vesk: cannot allocate the transposition table\n", stderr);
        exit(EXIT_FAILURE);
    }
    if (n == 0) n = 1;
    // A smaller table still plays; halve until the memory is there.
    uint64_t size = n;
    tt_entry_t* entries = alloc_slots(size);
    while (!entries && size > 1) {
        size >>= 1;
        entries = alloc_slots(size);
    }
    if (!entries) {
        fputs("vesk: cannot allocate the transposition table\n", stderr);
        exit(EXIT_FAILURE);
    }
    if (size != n) {
        fprintf(stderr, "vesk: transposition table reduced from %llu to %llu entries\n",
                (unsigned long long)n, (unsigned long long)size);
    }
    table->entries = entries;
    table->size = size;
    table->stores = 0;
    table->generation = 0;
    return table;
}

void tt_destroy(tt_t* table) {
    if (!table) return;
    free(table->entries);
    free(table);
}

void tt_new_search(tt_t* table) {
    if (!table) return;
    if (table->generation == UINT8_MAX) {
        // Stamp 0 means never written, so the 8-bit stamp cannot wrap to it.
        // Every written slot becomes 1, older than the new search's 2.
        const uint64_t slots = table->size + TT_EXTRA_SLOTS;
        for (uint64_t i = 0; i < slots; i++) {
            if (table->entries[i].generation != 0) table->entries[i].generation = 1;
        }
        table->generation = 2;
    } else {
        table->generation++;
    }
    table->stores = 0;
}

// The stamp for a slot written or found now. Before the first search the
// table's generation is still 0, which would make a written slot look empty.
static inline uint8_t current_stamp(const tt_t* table) {
    return table->generation ? table->generation : 1;
}

tt_entry_t* tt_probe(tt_t* table, uint64_t key) {
    if (!table) return nullptr;
    tt_entry_t* bucket = table->entries + (key & (table->size - 1));
    for (int i = 0; i < 3; i++) {
        if (bucket[i].key == key) {
            bucket[i].generation = current_stamp(table);
            return &bucket[i];
        }
    }
    return nullptr;
}

static inline bool slot_replaceable(const tt_entry_t* slot, uint8_t generation) {
    // Empty (0) or written in an earlier search.
    return slot->generation == 0 || slot->generation < generation;
}

void tt_store(tt_t* table, uint64_t key, int depth, int score, int flags, move_t move) {
    if (!table) return;
    tt_entry_t* s = table->entries + (key & (table->size - 1));
    tt_entry_t* target;
    if (s[0].key == key) {
        target = &s[0];
    } else if (s[1].key == key) {
        target = &s[1];
    } else if (s[2].key == key) {
        target = &s[2];
    } else {
        const uint8_t gen = table->generation;
        tt_entry_t* candidate =
            (s[0].depth > s[1].depth || slot_replaceable(&s[1], gen)) ? &s[1] : &s[0];
        target = (s[2].depth < candidate->depth || slot_replaceable(&s[2], gen)) ? &s[2] : candidate;
    }
    target->key = key;
    target->move = move;
    target->score = (int32_t)score;
    target->depth = (int16_t)depth;
    target->flags = (uint8_t)flags;
    target->generation = current_stamp(table);
    table->stores++;
}

void tt_prefetch(const tt_t* table, uint64_t key) {
    if (!table) return;
    __builtin_prefetch(table->entries + (key & (table->size - 1)));
}

int tt_count_empty(const tt_t* table) {
    if (!table || table->size == 0) return 0;
    uint64_t empty = 0;
    for (uint64_t i = 0; i < table->size; i++) {
        if (table->entries[i].generation == 0) empty++;
    }
    return empty > INT32_MAX ? INT32_MAX : (int)empty;
}
