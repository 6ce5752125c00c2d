// vesk-tool's search command and the search bench, run as programs: the
// bench's node total is the search's signature, the same in every run and
// every build (the debug tree, which skips the whole bench, runs this too).
#include <string>

#include "test_support.h"

namespace {

// Standard output of vesk-tool with these arguments, or its exit status.
std::string tool_output(const std::string& args) {
    int status = -1;
    const std::string out = run_tool(args, &status);
    return status == 0 ? out : "exit status " + std::to_string(status);
}

std::string last_line(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

TEST(SearchBench, SignatureAtDepthFive) {
    EXPECT_EQ(last_line(tool_output("bench search 5")), "search nodes: 397774");
}

TEST(SearchTool, InfoLinesThenTheMove) {
    const std::string out = tool_output("search 3 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    EXPECT_EQ(out.rfind("info depth 1 score cp ", 0), 0u) << out;
    EXPECT_NE(out.find("\ninfo depth 2 score cp 99999 nodes 29 time "), std::string::npos) << out;
    EXPECT_NE(out.find("\ninfo pv d1d8 \n"), std::string::npos) << out;
    EXPECT_EQ(last_line(out), "bestmove d1d8");
    // Mated already: no move, and no line of thinking either.
    EXPECT_EQ(tool_output("search 3 k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"), "bestmove 0000\n");
    EXPECT_EQ(tool_output("search 3 not a position"), "exit status 1");
}
