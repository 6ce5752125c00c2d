// vesk-tool bench: its node totals and checksums are the engine's behaviour
// in numbers, so any change to move generation, evaluation or search moves
// one of them.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

// The stable lines of the bench, exactly as recorded. A change of behaviour
// that is meant updates its line here, in the same commit.
const char* const BENCH_SIGNATURES[] = {
    "perft nodes: 156007383",
    "eval checksum: 259",
#ifdef VESK_SANITIZE
    // The search bench at full depth takes minutes under the sanitizers.
    "search nodes: 397774",
#else
    "search nodes: 29818822",
#endif
};
#ifdef VESK_SANITIZE
const char* const BENCH_COMMAND = "bench 5";
#else
const char* const BENCH_COMMAND = "bench";
#endif

TEST(Bench, SignaturesAsRecorded) {
#ifndef NDEBUG
    GTEST_SKIP() << "with assertions the bench takes minutes; the optimised and sanitizer builds run it";
#endif
    int status = -1;
    const std::string out = run_tool(BENCH_COMMAND, &status);
    EXPECT_EQ(status, 0);
    std::set<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    for (const char* signature : BENCH_SIGNATURES)
        EXPECT_EQ(lines.count(signature), 1u) << "no line \"" << signature << "\" in:\n" << out;
}

}  // namespace
