// The thinking lines on the three channels, character for character; only
// the clock's figures are left open.
#include <cstring>

#include "search/thinking_output.h"
#include "search/tt.h"
#include "search_test_util.h"

using namespace search_test;

namespace {

// Matches text against a pattern in which "{t}" stands for a whole number
// (a time), "{f}" for a decimal number after its padding (seconds, a
// ratio) and "{g}" for a printf %g figure; everything else must be equal.
::testing::AssertionResult text_matches(const std::string& text, const std::string& pattern) {
    // Text and pattern are walked side by side: t is the place in the text, i the place in the
    // pattern. Both must end together for a match.
    size_t t = 0;
    // Takes the longest run of characters from the set, starting at t, and tells whether there was
    // at least one. When there is none, t stays where it was, so another set can be tried at the
    // same place.
    auto span = [&](const char* set) {
        const size_t start = t;
        while (t < text.size() && strchr(set, text[t])) t++;
        return t > start;
    };
    bool ok = true;
    for (size_t i = 0; ok && i < pattern.size(); i++) {
        if (pattern.compare(i, 3, "{t}") == 0) {
            ok = span("0123456789");
            // Together with the loop's own i++ this steps over the three characters of the
            // placeholder.
            i += 2;
        } else if (pattern.compare(i, 3, "{f}") == 0) {
            // Padding and sign may be missing, so these two results are dropped. Digits, a point
            // and more digits are required: "   0.01" passes, "3" and ".5" do not.
            span(" ");
            span("+-");
            ok = span("0123456789") && t < text.size() && text[t++] == '.' && span("0123456789");
            i += 2;
        } else if (pattern.compare(i, 3, "{g}") == 0) {
            // A plain or exponent figure such as 1.5e+06, or else the letters of "inf" and "nan",
            // which %g prints when a rate has no finite value.
            ok = span("+-0123456789.e") || span("infa");
            i += 2;
        } else {
            ok = t < text.size() && text[t++] == pattern[i];
        }
    }
    // The pattern is used up here, so text left over is a mismatch as well.
    if (ok && t == text.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "text:\n" << text << "\npattern:\n" << pattern;
}

}  // namespace

TEST(ThinkingOutput, MateInOneOnAllThreeChannels) {
    unique_game game = search_game("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    capture_channels(game.get());
    // Set again before each search here, since the variable is shared by the whole program and not
    // part of the game.
    pv_print_budget = PV_PRINT_BUDGET;
    ASSERT_EQ(think(game.get(), 2), THINK_MOVED);
    // The closing figures follow from the counts: 2 of 29 nodes is 6.90%, and 29 nodes over 27
    // evaluations gives the ratio 1.07.
    EXPECT_TRUE(text_matches(log_text,
                             "[ 1]   +7.23 {f}        0   (EBR = {f})     0 / 0 f3     \n"
                             "[ 2] +999.99 {f}       29   (EBR = {f})     1 / 0 Rd8    \n"
                             "Mate in 1 (1 ply)\n"
                             " --> Rd8 999.99\n"
                             "     Rd8 \n"
                             "29 nodes visited (2 [6.90%] in transposition table), {g} nodes/s\n"
                             "20 branches pruned\n"
                             "27 positions evaluated (average branching ratio 1.07)\n"));
    // The score of this line differs from the log's row for the same depth (847 against +7.23), so
    // neither can be derived from the other.
    std::string info = "info depth 1 score cp 847 nodes 0 time {t} hashfull 0\n";
    // All twenty legal moves, in the order they are searched. They stand between the lines of
    // depth 1 and depth 2, and the mating move in second place does not cut the list short.
    for (const char* m : {"f2f3", "d1d8", "d1e1", "g2g3", "g1h1", "g1f1", "d1d3", "d1d4", "g2g4", "f2f4",
                          "h2h3", "d1a1", "d1f1", "d1d2", "d1c1", "d1d6", "d1d5", "h2h4", "d1d7", "d1b1"})
        info += std::string("info currmove ") + m + "\n";
    info += "info depth 2 score cp 99999 nodes 29 time {t} hashfull 22\ninfo pv d1d8 \n";
    EXPECT_TRUE(text_matches(info_text, info));
    EXPECT_TRUE(text_matches(post_text, "2 99999 {t} 29 Rd8 \n"));
}

TEST(ThinkingOutput, RootMoveLinesFromTheThirdDepthOn) {
    unique_game game = search_game("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
    capture_channels(game.get());
    // Without an info function the search must still serve the other two channels.
    game->info_fn = nullptr;
    pv_print_budget = PV_PRINT_BUDGET;
    ASSERT_EQ(think(game.get(), 4), THINK_MOVED);
    // The first move falls below the window (---), a later one rises above
    // it (!!!) and takes the lead.
    EXPECT_TRUE(text_matches(
        log_text,
        "[ 1]   +0.53 {f}        0   (EBR = {f})     0 / 0 Rxf4   \n"
        "[ 2]   +0.77 {f}      229   (EBR = {f})     2 / 2 Rc4    Rh7    Rxf4   Kg3    \n"
        "[ 3]   +0.77 {f}      476   (EBR = {f})     2 / 1 Rc4    Rh7    Rxf4   \n"
        "< 4>   --- {f}     1124   +0.77 ->  -0.07   5 / 1 Rc4    Rh7    Rxf4   Kg3    Rf8    Kxg2   \n"
        "< 4>   !!! {f}     1784   -0.07 ->  +0.71   5 / 1 Rxf4   Kg3    Rf7    c6     Rg7    Kf4    \n"
        "[ 4]   +0.71 {f}     2045   (EBR = {f})     6 / 0 Rxf4   Kg3    Rf7    c6     Rg7    Kf4    \n"
        " --> Rxf4 0.71\n"
        "     Rxf4 Kg3 Rf7 c6 Rg7 Kf4 \n"
        "2045 nodes visited (254 [12.42%] in transposition table), {g} nodes/s\n"
        "289 branches pruned\n"
        "1413 positions evaluated (average branching ratio 1.45)\n"));
    // Only finished iterations from depth 2 on are posted. The two window lines, at 1124 and 1784
    // nodes, stay in the log.
    EXPECT_TRUE(text_matches(post_text,
                             "2 77 {t} 229 Rc4 Rh7 Rxf4 Kg3 \n"
                             "3 77 {t} 476 Rc4 Rh7 Rxf4 \n"
                             "4 71 {t} 2045 Rxf4 Kg3 Rf7 c6 Rg7 Kf4 \n"));
}

TEST(ThinkingOutput, CountsPastTwoToTheThirtySecond) {
    unique_game game = search_game(nullptr);
    capture_channels(game.get());
    // Being static, the state starts zeroed, so the fields not set below hold zero.
    static root_state_t st;
    st.best = 0;
    st.keys[0] = 12;
    st.moves.count = 0;
    st.start_us = read_clock_us();
    st.last_lead_tt_hit = false;
    // Above 4294967295: a count cut to 32 bits would print as 705032704.
    nodes_visited = 5000000000ull;
    game->pv_len[0] = 0;  // an empty root line still ends its lines
    print_first_info_line(game.get(), &st);
    print_iteration_lines(game.get(), &st, 7, 1.0);
    EXPECT_TRUE(text_matches(info_text,
                             "info depth 1 score cp 12 nodes 5000000000 time {t} hashfull 0\n"
                             "info depth 7 score cp 12 nodes 5000000000 time {t} hashfull 0\n"
                             "info pv \n"));
    EXPECT_TRUE(text_matches(post_text, "7 12 {t} 5000000000 \n"));
    // The node count is global and would carry over into later tests. A failed EXPECT does not
    // leave the test, so this line is reached either way.
    nodes_visited = 0;
}
