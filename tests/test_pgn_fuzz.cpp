// Mutated PGN text: real games and hand-made ones, truncated, with bytes
// changed, lines joined or repeated, and huge runs of one character. Every
// load must end with a game whose board is sound and whose stacks held.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "book/pgn.h"
#include "tests/board_test_util.h"
#include "tests/test_book_util.h"

namespace {
using namespace board_test;
using namespace book_test;

constexpr int FUZZ_ROUNDS = 3000;
constexpr unsigned FUZZ_SEED = 0x5EED0961;
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The characters that steer the reader, and a few that mean nothing to it.
const char ALPHABET[] = "{}[]\"\n\r\t .0123456789-+#=!?*/OKQRBNPxabcdefgh\xff";

std::vector<std::string> seed_texts() {
    std::vector<std::string> texts;
    for (const char* name : {"xboard_match.pgn", "xboard_commented.pgn", "xboard_commented_clean.pgn"})
        texts.push_back(read_bytes(data_path(name)));
    texts.push_back(
        "[Event \"Castling\"]\n[White \"Alpha\"]\n[Black \"Beta\"]\n"
        "[FEN \"r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq -\"]\n\n"
        "1. O-O-O!? O-O+! 2. dxe5 Nxe5 3. exd5 {good} Bxd5\n4. Nxd5 { a note } Nxd5 1/2-1/2\n\n");
    texts.push_back(
        "[White \"Al\npha\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7\n"
        "6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5\n"
        "13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7\n"
        "19. exd6 Qf6 20. Nbd2 Nxd6 21. Nc4 Nxc4 22. Bxc4 Nb6 23. Ne5 Rae8 24. Bxf7+ Rxf7\n"
        "25. Nxf7 Rxe1+ 26. Qxe1 Kxf7 27. Qe3 Qg5 28. Qxg5 hxg5 29. b3 Ke6 30. a3 Kd6 *\n\n");
    return texts;
}

void mutate_text(std::string& text, std::mt19937& rng) {
    const int ops = 1 + (int)(rng() % 4);
    for (int op = 0; op < ops; op++) {
        const size_t n = text.size();
        const char ch = ALPHABET[rng() % (sizeof ALPHABET - 1)];
        switch (rng() % 8) {
            case 0: text.resize(rng() % (n + 1)); break;
            case 1:
                if (n) text[rng() % n] = ch;
                break;
            case 2: text.insert(text.begin() + (long)(rng() % (n + 1)), ch); break;
            case 3:
                if (n) text.erase(rng() % n, 1 + rng() % 8);
                break;
            case 4:
                // Lines joined into one.
                if (n) {
                    const size_t from = rng() % n, to = std::min(n, from + rng() % 4096);
                    for (size_t i = from; i < to; i++)
                        if (text[i] == '\n') text[i] = ' ';
                }
                break;
            case 5:
                // A line repeated.
                if (n) {
                    const size_t at = text.rfind('\n', rng() % n);
                    const size_t start = at == std::string::npos ? 0 : at + 1;
                    const size_t end = text.find('\n', start);
                    const std::string line = text.substr(start, end == std::string::npos ? end : end - start + 1);
                    text.insert(start, line);
                }
                break;
            case 6:
                // A huge run of one character, now and then.
                if (rng() % 8 == 0) text.insert(rng() % (n + 1), std::string(65000 + rng() % 80000, ch));
                break;
            case 7:
                if (n) text[rng() % n] = (char)rng();  // any byte, NUL included
                break;
        }
    }
}

TEST(PgnFuzz, MutatedTextsLoadToSoundGames) {
    ensure_tables();
    const std::vector<std::string> seeds = seed_texts();
    for (const std::string& s : seeds) ASSERT_FALSE(s.empty());
    // One record for every round: making thousands is slow under the sanitizers.
    unique_game game(new_game_from_fen(nullptr));
    std::mt19937 rng(FUZZ_SEED);
    uint64_t plies = 0;
    for (int round = 0; round < FUZZ_ROUNDS && !HasFailure(); round++) {
        std::string text = seeds[rng() % seeds.size()];
        mutate_text(text, rng);
        if (text.empty()) continue;  // the empty file has its own test
        setup_or_fail(game.get(), START);
        for (char** name : {&game->white_name, &game->black_name}) {
            free(*name);
            *name = nullptr;
        }
        FILE* file = fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(file, nullptr);
        read_pgn_game(game.get(), file);
        fclose(file);
        ASSERT_LT(game->ply_count, game->capacity) << "round " << round;
        EXPECT_EQ(game->cur, game->board_stack + game->ply_count) << "round " << round;
        EXPECT_EQ(compose_key(game->cur, game->side), game->cur->key) << "round " << round;
        for (const char* name : {game->white_name, game->black_name}) {
            if (name) {
                EXPECT_LT(strlen(name), (size_t)LINE_BUFFER_SIZE) << "round " << round;
            }
        }
        plies += game->ply_count;
    }
    // Most mutants still hold playable move text.
    EXPECT_GT(plies, (uint64_t)FUZZ_ROUNDS * 5);
}

}  // namespace
