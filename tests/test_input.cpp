// The shared line reader over a pipe: polling without blocking, lines cut
// at the newline or the buffer, end of input remembered, the blocking wait,
// and the queue of deferred lines.
#include <thread>

#include "search_test_util.h"

using namespace search_test;

TEST(Input, PollsWithoutBlockingAndReadsWholeLines) {
    input_pipe_t input;
    EXPECT_FALSE(input_waiting());
    EXPECT_FALSE(line_available());
    // Half a line is not a line yet once it has been buffered.
    input.write_text("go");
    char line[64];
    input.write_text(" depth 3\nisready\n");
    EXPECT_TRUE(input_waiting());
    ASSERT_EQ(read_input_line(line, sizeof line), 10);
    EXPECT_STREQ(line, "go depth 3");
    // The second line is already in the reader's buffer; the poll sees it.
    EXPECT_TRUE(input_waiting());
    ASSERT_EQ(read_input_line(line, sizeof line), 7);
    EXPECT_STREQ(line, "isready");
    EXPECT_FALSE(input_waiting());
}

TEST(Input, LongLinesComeInPieces) {
    input_pipe_t input;
    input.write_text("abcdefghij\n\n");
    char line[5];
    const char* pieces[] = {"abcd", "efgh", "ij", ""};
    for (const char* piece : pieces) {
        ASSERT_EQ(read_input_line(line, sizeof line), (int)strlen(piece));
        EXPECT_STREQ(line, piece);
    }
}

TEST(Input, EndOfInputIsRememberedAndCountsAsWaiting) {
    input_pipe_t input;
    input.write_text("quit");  // a last line without its newline
    input.close_writer();
    char line[64];
    EXPECT_TRUE(input_waiting());
    ASSERT_EQ(read_input_line(line, sizeof line), 4);
    EXPECT_STREQ(line, "quit");
    EXPECT_EQ(read_input_line(line, sizeof line), -1);
    EXPECT_TRUE(input_closed());
    EXPECT_TRUE(input_waiting());
    EXPECT_TRUE(line_available());
    EXPECT_EQ(read_input_line(line, sizeof line), -1);
}

TEST(Input, WaitBlocksUntilALineArrives) {
    input_pipe_t input;
    const uint64_t start = read_clock_us();
    std::thread writer([&] {
        usleep(100000);
        input.write_text("stop\n");
    });
    wait_for_input();
    const uint64_t waited = read_clock_us() - start;
    writer.join();
    EXPECT_GE(waited, 90000u);
    EXPECT_TRUE(input_waiting());
    // With a line already there the wait returns at once.
    wait_for_input();
}

TEST(Input, DeferredLinesComeBackInOrder) {
    input_pipe_t input;
    defer_line("e2e4");
    defer_line("undo");
    EXPECT_TRUE(line_available());
    EXPECT_FALSE(input_waiting());
    EXPECT_EQ(deferred_line_count(), 2u);
    char line[3];
    ASSERT_TRUE(take_deferred_line(line, sizeof line));
    EXPECT_STREQ(line, "e2");  // cut to the buffer
    char full[16];
    ASSERT_TRUE(take_deferred_line(full, sizeof full));
    EXPECT_STREQ(full, "undo");
    EXPECT_FALSE(take_deferred_line(full, sizeof full));
    EXPECT_FALSE(line_available());
}
