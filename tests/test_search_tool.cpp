// vesk-tool's search command and the search bench, run as programs: the
// bench's node total is the search's signature, the same in every run and
// every build (the sanitizer and 32-bit trees run this too).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Standard output of vesk-tool with these arguments, through a file.
std::string tool_output(const std::string& args) {
    char path[] = "/tmp/vesk-search-tool-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    close(fd);
    const std::string command = std::string("'") + VESK_TOOL_PATH + "' " + args + " >" + path + " 2>/dev/null";
    const int raw = system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path);
    return status == 0 ? text.str() : "exit status " + std::to_string(status);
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
