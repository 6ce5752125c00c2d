/*
 * Keeps square-table pairs and single scores in direct-mapped arrays, one slot per value of the
 * key's low bits. The mask size - 1 works only for a power of two, and a store replaces the slot's
 * former entry unconditionally. Probes return a pointer into the array, or null on a mismatch or a
 * null cache, so a caller must be ready to recompute.
 */
#include "eval/pst_cache.h"

#include <cstdlib>
#include <cstring>

#include "search/lifecycle.h"

pst_cache_t* pst_cache_new(uint64_t entries) {
    pst_cache_t* cache = (pst_cache_t*)calloc_or_exit(1, sizeof(pst_cache_t), "a square-table cache");
    cache->entries = (pst_entry_t*)calloc_or_exit((size_t)entries, sizeof(pst_entry_t), "a square-table cache");
    cache->size = entries;
    return cache;
}

void pst_cache_free(pst_cache_t* cache) {
    if (!cache) return;
    free(cache->entries);
    free(cache);
}

pst_entry_t* pst_cache_probe(pst_cache_t* cache, uint64_t key) {
    if (!cache) return nullptr;
    pst_entry_t* slot = &cache->entries[key & (cache->size - 1)];
    return slot->key == key ? slot : nullptr;
}

// The slot comes from the key argument but the stored key from the entry, so the caller must set
// entry->key to the same value beforehand.
void pst_cache_store(pst_cache_t* cache, uint64_t key, const pst_entry_t* entry) {
    if (!cache || !entry) return;
    memcpy(&cache->entries[key & (cache->size - 1)], entry, sizeof(pst_entry_t));
}

score_cache_t* score_cache_new(uint64_t entries) {
    score_cache_t* cache = (score_cache_t*)calloc_or_exit(1, sizeof(score_cache_t), "a score cache");
    cache->entries = (score_entry_t*)calloc_or_exit((size_t)entries, sizeof(score_entry_t), "a score cache");
    cache->size = entries;
    return cache;
}

void score_cache_free(score_cache_t* cache) {
    if (!cache) return;
    free(cache->entries);
    free(cache);
}

score_entry_t* score_cache_probe(score_cache_t* cache, uint64_t key) {
    if (!cache) return nullptr;
    score_entry_t* slot = &cache->entries[key & (cache->size - 1)];
    return slot->key == key ? slot : nullptr;
}

void score_cache_store(score_cache_t* cache, uint64_t key, int32_t value) {
    if (!cache) return;
    score_entry_t* slot = &cache->entries[key & (cache->size - 1)];
    slot->key = key;
    slot->value = value;
}
