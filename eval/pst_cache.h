// Caches of per-pawn-structure square tables, and a small score cache.
#pragma once

#include <cstddef>
#include <cstdint>

// One table pair: a value per square for a white and for a black piece.
struct pst_entry_t {
    uint64_t key;  // 0 in a slot never written
    int8_t white[64];
    int8_t black[64];
};

struct pst_cache_t {
    uint64_t size;  // a power of two
    pst_entry_t* entries;
};

struct score_entry_t {
    uint64_t key;
    int32_t value;
};

struct score_cache_t {
    score_entry_t* entries;
    uint64_t size;  // a power of two
};

pst_cache_t* pst_cache_new(uint64_t entries);
void pst_cache_free(pst_cache_t* cache);
pst_entry_t* pst_cache_probe(pst_cache_t* cache, uint64_t key);
// Copies the whole entry, its own key included, into the slot of key.
void pst_cache_store(pst_cache_t* cache, uint64_t key, const pst_entry_t* entry);

inline void pst_cache_prefetch(const pst_cache_t* cache, uint64_t key) {
    __builtin_prefetch(&cache->entries[key & (cache->size - 1)]);
}

score_cache_t* score_cache_new(uint64_t entries);
void score_cache_free(score_cache_t* cache);
score_entry_t* score_cache_probe(score_cache_t* cache, uint64_t key);
void score_cache_store(score_cache_t* cache, uint64_t key, int32_t value);

// Adds to an 8-bit table entry, saturating at the ends of its range so that
// stacked bonuses cannot wrap into penalties.
inline int8_t saturate_add(int8_t value, int delta) {
    int v = value + delta;
    if (v > 127) v = 127;
    if (v < -128) v = -128;
    return (int8_t)v;
}
