/*
 * Holds the counters and stop flags shared by the searches; a reset leaves search_cancelled
 * standing.
 */
#include "search/search_state.h"

uint8_t search_aborted = 0;
uint8_t search_cancelled = 0;
uint64_t positions_evaluated = 0;
uint64_t nodes_visited = 0;
uint64_t tt_hits = 0;
uint64_t branches_pruned = 0;
uint64_t next_poll_at = 0;

void reset_search_counters() {
    search_aborted = 0;
    positions_evaluated = 0;
    nodes_visited = 0;
    tt_hits = 0;
    branches_pruned = 0;
    // Zero makes the next poll_search_checks call poll at once.
    next_poll_at = 0;
}

void request_search_cancel() {
    search_cancelled = 1;
    search_aborted = 1;
}
