/*
 * Checks the text layer between the engine and its user: formatted printing with a length limit,
 * cutting a line at its newline, matching a line against a command word, and the replaceable
 * output functions. Printing is observed by capturing standard output, while the string helpers
 * run through tables of inputs and results. The channel functions are global pointers shared by
 * the whole process, so their test sets them to known values first and clears them at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/game.h"
#include "search/output.h"

namespace {

// The return value counts the characters written, newline included, which is 14 here.
TEST(OutPrintf, FormatsToStandardOutput) {
    testing::internal::CaptureStdout();
    const int n = out_printf("move %s%s %d\n", "e2", "e4", -17);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "move e2e4 -17\n");
    EXPECT_EQ(n, (int)printed.size());
}

TEST(OutPrintf, CutsLongTextAt65534Characters) {
    // A text that is not one repeated letter, so the cut position shows.
    std::string text(70000, ' ');
    for (size_t i = 0; i < text.size(); i++) text[i] = (char)('a' + i % 26);

    testing::internal::CaptureStdout();
    // The result is the length after the cut, 65534, and not the 70000 that snprintf would report
    // for the full text.
    const int n = out_printf("%s", text.c_str());
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(printed.size(), 65534u);
    EXPECT_EQ(printed, text.substr(0, 65534));
    EXPECT_EQ(n, 65534);
}

// Together with the test above this fixes the limit exactly: 65534 characters pass whole, and
// anything beyond them is dropped. A repeated letter is enough here, since no cut has to be
// located.
TEST(OutPrintf, TextOfExactlyTheLimitIsWhole) {
    const std::string text(65534, 'z');
    testing::internal::CaptureStdout();
    out_printf("%s", text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), text);
}

// A carriage return before the newline stays in the line. The first-word match below therefore has
// to accept "go\r" as "go", while an exact match refuses "new\r".
TEST(StripNewline, CutsAtTheFirstNewlineOnly) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"usermove e2e4\n", "usermove e2e4"},
        {"no newline", "no newline"},
        {"first\nsecond\n", "first"},
        {"\n", ""},
        {"", ""},
        {"trailing blank \r\n", "trailing blank \r"},
    };
    for (const auto& c : cases) {
        // The line is cut in place, so the literal is copied to writable memory first. An input
        // must fit in 64 bytes with its NUL.
        char line[64];
        strcpy(line, c.in);
        EXPECT_EQ(strip_newline(line), line);
        // PrintToString shows the newline as an escape, which keeps a failure message on one line.
        EXPECT_STREQ(line, c.out) << "input: " << testing::PrintToString(std::string(c.in));
    }
}

// The kinds differ in what may surround the word. MATCH_FIRST_WORD wants it at the start and
// followed by the end of the line or white space: "go\tdepth 3" matches, "gogo" does not. The word
// may itself contain blanks, as "ponder on" does. MATCH_SUBSTRING would find "st" inside
// "stalemate" in the result line, which the first-word kind refuses.
TEST(LineMatches, EachKindOfTest) {
    struct {
        const char* line;
        const char* word;
        match_kind_t kind;
        bool matches;
    } cases[] = {
        {"new", "new", MATCH_EXACT, true},
        {"new ", "new", MATCH_EXACT, false},
        {"new\r", "new", MATCH_EXACT, false},
        {"renew", "new", MATCH_EXACT, false},
        {"ne", "new", MATCH_EXACT, false},
        {"", "new", MATCH_EXACT, false},

        {"protover 2", "protover", MATCH_SUBSTRING, true},
        {"xx force yy", "force", MATCH_SUBSTRING, true},
        {"nopost", "post", MATCH_SUBSTRING, true},
        {"pos", "post", MATCH_SUBSTRING, false},
        {"", "go", MATCH_SUBSTRING, false},

        {"memory 64", "memory", MATCH_AT_START, true},
        {"memory", "memory", MATCH_AT_START, true},
        {" memory 64", "memory", MATCH_AT_START, false},
        {"xmemory memory", "memory", MATCH_AT_START, false},
        {"memor", "memory", MATCH_AT_START, false},
        {"setoption name Hash value 32", "setoption name Hash", MATCH_AT_START, true},
        {"setoption name Ponder value true", "setoption name Hash", MATCH_AT_START, false},

        {"?", "?", MATCH_FIRST_CHAR, true},
        {"?x", "?", MATCH_FIRST_CHAR, true},
        {"x?", "?", MATCH_FIRST_CHAR, false},
        {"", "?", MATCH_FIRST_CHAR, false},
        {".", ".", MATCH_FIRST_CHAR, true},

        // By the first word: what the front ends use.
        {"go", "go", MATCH_FIRST_WORD, true},
        {"go wtime 1000", "go", MATCH_FIRST_WORD, true},
        {"go\r", "go", MATCH_FIRST_WORD, true},
        {"go\tdepth 3", "go", MATCH_FIRST_WORD, true},
        {"name Gogobello 3", "go", MATCH_FIRST_WORD, false},
        {"gogo", "go", MATCH_FIRST_WORD, false},
        {" go", "go", MATCH_FIRST_WORD, false},
        {"result 1/2-1/2 {Draw by stalemate}", "st", MATCH_FIRST_WORD, false},
        {"ponder on", "ponder on", MATCH_FIRST_WORD, true},
        {"ponder onward", "ponder on", MATCH_FIRST_WORD, false},
        {"setoption name Hash value 32", "setoption name Hash", MATCH_FIRST_WORD, true},
        {"setoption name HashSize value 32", "setoption name Hash", MATCH_FIRST_WORD, false},
        {"", "go", MATCH_FIRST_WORD, false},
        {"anything", "", MATCH_FIRST_WORD, false},

        // An empty word would shadow every later word of a table.
        {"anything", "", MATCH_SUBSTRING, false},
        {"anything", "", MATCH_AT_START, false},
        {"", "", MATCH_EXACT, false},
        {"", "", MATCH_FIRST_CHAR, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_matches(c.line, c.word, c.kind), c.matches)
            << "line '" << c.line << "', word '" << c.word << "', kind " << (int)c.kind;
    }
}

TEST(LineMatches, FirstMatchingWordOfATableDecides) {
    // As in the xboard table: "nopost" comes before "post" and wins on "nopost".
    struct {
        const char* word;
        match_kind_t kind;
    } table[] = {{"go", MATCH_SUBSTRING}, {"nopost", MATCH_SUBSTRING}, {"post", MATCH_SUBSTRING}};
    // Returns the index of the first row that matches, or -1. "nopost" also contains "post", so
    // with those two rows swapped it would be taken for the other command.
    auto first_match = [&](const char* line) {
        for (int i = 0; i < 3; i++)
            if (line_matches(line, table[i].word, table[i].kind)) return i;
        return -1;
    };
    EXPECT_EQ(first_match("nopost"), 1);
    EXPECT_EQ(first_match("post"), 2);
    EXPECT_EQ(first_match("go"), 0);
    EXPECT_EQ(first_match("undo"), -1);
}

TEST(OutputChannels, InitSetsPlainLogAndClearsInfoButKeepsPost) {
    // Each channel starts in the state that would expose a missing step: info is set and must be
    // cleared, log is null and must be filled, and post is set and must survive.
    set_default_post_fn(out_printf);
    set_default_info_fn(out_printf);
    set_default_log_fn(nullptr);
    init_output_channels();
    EXPECT_NE(default_log_fn, nullptr);
    EXPECT_EQ(default_info_fn, nullptr);
    EXPECT_EQ(default_post_fn, out_printf);

    testing::internal::CaptureStdout();
    default_log_fn("%d draws\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 draws\n");

    // The pointers outlive the test, so log and post are put back to null. Info is already null
    // after the initialisation.
    set_default_log_fn(nullptr);
    set_default_post_fn(nullptr);
    EXPECT_EQ(default_log_fn, nullptr);
    EXPECT_EQ(default_post_fn, nullptr);
}

TEST(OutputChannels, OutputBufferIsAllocatedOnce) {
    alloc_output_buffer();
    char* first = out_buf;
    ASSERT_NE(first, nullptr);
    // A second call must keep the existing buffer, so a pointer taken from out_buf earlier stays
    // valid.
    alloc_output_buffer();
    EXPECT_EQ(out_buf, first);
}

}  // namespace
