// Polyglot keys, book entries on disk, probing and walking a book, the
// real book of Debian's gnuchess-book package, and the tool's book command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "tests/board_test_util.h"
#include "tests/test_book_util.h"

namespace {
using namespace board_test;
using namespace book_test;

// Checks the opening-book code from the bottom up: position keys first, then single entries in a
// file, then searching a whole book, and at last the command-line tool. Expected bytes come from a
// separate encoder in the test helpers, so the reader and writer are not merely checked against
// each other. The probing tests share a fixture that writes a small book into a temporary folder
// and collects what repeated probes return. A book remembers the position it is walking, so the
// order of probes within a test matters. The tests on the installed book are skipped when it
// cannot be read.
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr uint64_t START_KEY = 0x463B96181691FC9CULL;
constexpr uint64_t E4_KEY = 0x823C9B50FD114196ULL;
constexpr uint64_t E4_D5_KEY = 0x0756B94461C50FB0ULL;
const char* const REAL_BOOK = "/usr/share/games/gnuchess/book.bin";

// The key of the position after the coordinate moves from the start.
uint64_t key_after(const char* moves) {
    // Playing the moves, rather than loading the final position, also tests that castling rights
    // and the en-passant square are kept up to date on the way. An empty move text gives the key
    // of the start position.
    unique_game game = game_from(START);
    play(game.get(), moves);
    return polyglot_key(game->cur, game->side);
}

// Takes castling rights and the en-passant square straight from the FEN, which gives key_after an
// independent value to be compared with.
uint64_t key_of(const char* fen) {
    unique_game game = game_from(fen);
    return polyglot_key(game->cur, game->side);
}

TEST(PolyglotKey, PublishedKeys) {
    // The start key, 1.e4 (no en-passant key: no black pawn beside e4) and
    // 1.e4 d5 2.e5 f5 (en-passant file f), then the standard's other
    // examples: a king move that drops both white rights, an en-passant key
    // after c2c4 beside the pawn on b4, and a rook move that drops one right.
    const struct {
        const char* moves;
        uint64_t key;
    } cases[] = {
        {"", START_KEY},
        {"e2e4", E4_KEY},
        {"e2e4 d7d5", E4_D5_KEY},
        {"e2e4 d7d5 e4e5", 0x662FAFB965DB29D4ULL},
        {"e2e4 d7d5 e4e5 f7f5", 0x22A48B5A8E47FF78ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652A607CA3F242C1ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00FDD303C946BDD9ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3C8123EA7B067637ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5C3F9B829B279560ULL},
    };
    // The cases share prefixes, so the first one that fails points at the move whose key change is
    // wrong.
    for (const auto& c : cases) EXPECT_EQ(key_after(c.moves), c.key) << c.moves;
}

// Keys are XORs of table numbers. Two positions that differ in nothing but castling rights
// therefore leave exactly the numbers of those rights when their keys are XORed.
TEST(PolyglotKey, CastlingKeysFollowTheUnmovedKingAndRook) {
    const uint64_t* r = polyglot_random64;
    const char* const PLACEMENT = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w ";
    const std::string all = std::string(PLACEMENT) + "KQkq -";
    const std::string none = std::string(PLACEMENT) + "- -";
    // Pieces, side to move and en-passant state are equal in both FENs and cancel out, which
    // leaves the four castling numbers 768 to 771.
    EXPECT_EQ(key_of(all.c_str()) ^ key_of(none.c_str()), r[768] ^ r[769] ^ r[770] ^ r[771]);
    // Kings out and back: the rooks are unmoved, the rights are gone.
    EXPECT_EQ(key_after("e2e4 e7e5 e1e2 e8e7 e2e1 e7e8"), key_of(none.c_str()));

    const char* const ROOKS = "rnbqkbnr/ppppppp1/8/7p/7P/8/PPPPPPP1/RNBQKBNR w ";
    const std::string long_only = std::string(ROOKS) + "Qq -";
    const std::string both = std::string(ROOKS) + "KQkq -";
    // Only the h-rooks out and back: the long rights (769, 771) stay.
    EXPECT_EQ(key_after("h2h4 h7h5 h1h2 h8h7 h2h1 h7h8"), key_of(long_only.c_str()));
    // The two short rights are 768 for White and 770 for Black. Together with the check above,
    // this fixes which number belongs to which wing.
    EXPECT_EQ(key_of(both.c_str()) ^ key_of(long_only.c_str()), r[768] ^ r[770]);
}

// ---- Entries on disk ---------------------------------------------------

const book_entry_t SAMPLE = {0x0123456789ABCDEFULL, 0xFEDC, 0x8001, 0xA1B2C3D4};

// SAMPLE has the top bit set in its move, weight and learn fields, and unequal bytes within each
// field. A swapped byte or a sign extension would change the result.
TEST(BookEntry, WritesBigEndianAndReadsBack) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(write_book_entry(f, &SAMPLE), EOF);
    // Eight bytes of key, two of move, two of weight and four of learn, with no padding between
    // them.
    EXPECT_EQ(ftell(f), 16);
    // C requires a repositioning call between writing and reading on the same stream. This one
    // also flushes the written bytes.
    rewind(f);
    char raw[16];
    ASSERT_EQ(fread(raw, 1, 16, f), 16u);
    // Comparing the raw bytes catches a writer and reader that share the same wrong byte order,
    // which the read-back below would not notice.
    EXPECT_EQ(std::string(raw, 16), entry_bytes(SAMPLE));
    rewind(f);
    book_entry_t back{};
    EXPECT_EQ(read_book_entry(f, &back), 1);
    EXPECT_EQ(back.key, SAMPLE.key);
    EXPECT_EQ(back.move, SAMPLE.move);
    EXPECT_EQ(back.weight, SAMPLE.weight);
    EXPECT_EQ(back.learn, SAMPLE.learn);
    EXPECT_EQ(read_book_entry(f, &back), 0);  // end of file
    fclose(f);
}

// The reader must not store any field until all 16 bytes have arrived. With 12 bytes, for example,
// key, move and weight are complete, yet the entry must still hold 1, 2, 3, 4.
TEST(BookEntry, AShortReadLeavesTheEntryAsItWas) {
    const std::string bytes = entry_bytes(SAMPLE);
    // Runs from 0, an empty file, to 15, one byte short of an entry, so the cut falls at and
    // inside every field.
    for (size_t n = 0; n < bytes.size(); n++) {
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, n, f);
        rewind(f);
        book_entry_t e = {1, 2, 3, 4};
        EXPECT_EQ(read_book_entry(f, &e), 0) << n << " bytes";
        EXPECT_EQ(e.key, 1u) << n;
        EXPECT_EQ(e.move, 2u) << n;
        EXPECT_EQ(e.weight, 3u) << n;
        EXPECT_EQ(e.learn, 4u) << n;
        fclose(f);
    }
}

TEST(BookEntry, ReadBigEndianNumbers) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite("\x12\x34\x56", 1, 3, f);
    rewind(f);
    uint64_t v = 99;
    EXPECT_EQ(read_be_uint(f, 2, &v), 1);
    EXPECT_EQ(v, 0x1234u);
    EXPECT_EQ(read_be_uint(f, 2, &v), 0);  // one byte left
    // Unlike read_book_entry, this function does change its output on a short read: the 99 and the
    // 0x1234 are gone and the one byte it got remains. Callers have to look at the return value
    // before they use the number.
    EXPECT_EQ(v, 0x56u);
    fclose(f);
}

TEST(BookEntry, AFailedWriteIsReported) {
    temp_dir_t dir;
    // The file has to exist first, because opening with "rb" does not create it. The write then
    // fails because the stream is open for reading only.
    write_bytes(dir.file("ro.bin"), "");
    FILE* f = fopen(dir.file("ro.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(write_book_entry(f, &SAMPLE), EOF);
    fclose(f);
}

// ---- Probing -----------------------------------------------------------

book_entry_t entry(uint64_t key, uint16_t move, uint16_t weight = 1) { return {key, move, weight, 0}; }

// Lets unique_ptr close a book through book_close. The pointer does not call its deleter when it
// is null, so a failed open needs no special case.
struct book_closer {
    void operator()(book_t* b) const { book_close(b); }
};
using unique_book = std::unique_ptr<book_t, book_closer>;

// Each test gets a new fixture with its own folder. A book held in a local variable of a test is
// closed before the fixture's members are destroyed, and so before the folder is removed.
class BookProbe : public ::testing::Test {
protected:
    void SetUp() override {
        start = game_from(START);
        after_e4 = game_from(START);
        play(after_e4.get(), "e2e4");
        after_e4_d5 = game_from(START);
        play(after_e4_d5.get(), "e2e4 d7d5");
        // The ordering tests rely on this key being smaller than the start key. A wrong key stops
        // the test here instead of showing up later as a confusing search failure.
        ASSERT_EQ(polyglot_key(after_e4_d5->cur, after_e4_d5->side), E4_D5_KEY);
    }

    // Every call rewrites the same book.bin. Finish walking one book before opening the next,
    // since an earlier book that is still open would then read the new contents.
    unique_book open_bytes(const std::string& bytes) {
        write_bytes(dir.file("book.bin"), bytes);
        unique_book book(book_open(dir.file("book.bin").c_str()));
        EXPECT_NE(book, nullptr);
        return book;
    }

    // The moves of the entries that successive probes return, until none
    // (at most limit probes).
    static std::vector<int> walk(book_t* book, const game_t* game, int limit = 64) {
        // The limit turns a walk that never ends into a result that is too long, which the
        // caller's comparison rejects, instead of a hanging test.
        std::vector<int> moves;
        for (int i = 0; i < limit; i++) {
            book_entry_t* e = book_probe(book, game->cur, game->side);
            if (!e) break;
            EXPECT_EQ(e->key, polyglot_key(game->cur, game->side));
            moves.push_back(e->move);
            // A probe hands its entry over to the caller, so it has to be freed on every pass.
            book_entry_free(e);
        }
        return moves;
    }

    temp_dir_t dir;
    unique_game start, after_e4, after_e4_d5;
};

TEST_F(BookProbe, EntriesOfOnePositionInFileOrderThenNone) {
    // The moves 3, 1, 2 are deliberately out of numeric order, so a result sorted by move could
    // not pass for file order. The group also has neighbours on both sides, which tests both of
    // its ends.
    unique_book book = open_bytes(book_bytes({entry(E4_D5_KEY, 9), entry(START_KEY, 3), entry(START_KEY, 1),
                                              entry(START_KEY, 2), entry(E4_KEY, 7)}));
    EXPECT_EQ(walk(book.get(), start.get()), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(walk(book.get(), start.get()), std::vector<int>{}) << "used up until another position is probed";
    EXPECT_EQ(walk(book.get(), after_e4.get()), std::vector<int>{7});
    // Probing the other position in between has dropped the finished walk, so this one begins
    // again at the first entry, move 3.
    EXPECT_EQ(walk(book.get(), start.get()), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(walk(book.get(), after_e4_d5.get()), std::vector<int>{9});
}

TEST_F(BookProbe, KeysAboveBelowAndBetweenTheBooksKeys) {
    // E4_D5_KEY < START_KEY < E4_KEY.
    unique_book below = open_bytes(book_bytes({entry(START_KEY, 1), entry(E4_KEY, 2)}));
    // The probed key is smaller than both keys in the book, so the search runs down to the first
    // entry and must not step before it.
    EXPECT_EQ(walk(below.get(), after_e4_d5.get()), std::vector<int>{});
    unique_book above = open_bytes(book_bytes({entry(E4_D5_KEY, 1), entry(START_KEY, 2)}));
    EXPECT_EQ(walk(above.get(), after_e4.get()), std::vector<int>{});
    EXPECT_EQ(walk(above.get(), after_e4.get()), std::vector<int>{}) << "searched again, still absent";
    // A failed search must leave nothing behind that spoils the next one.
    EXPECT_EQ(walk(above.get(), start.get()), std::vector<int>{2});
    // Here the search ends between two neighbouring entries, and neither may be returned as the
    // nearest match.
    unique_book between = open_bytes(book_bytes({entry(E4_D5_KEY, 1), entry(E4_KEY, 2)}));
    EXPECT_EQ(walk(between.get(), start.get()), std::vector<int>{});
}

TEST_F(BookProbe, EmptyShortAndTruncatedFiles) {
    // All three entries carry the start key, so a cut-off third one would show up as an extra move
    // if it were counted. In the 11-byte case the file has 32 + 11 = 43 bytes, which is two whole
    // entries and a remainder.
    const std::string two = book_bytes({entry(START_KEY, 1), entry(START_KEY, 2)});
    const std::string third = entry_bytes(entry(START_KEY, 3));
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> moves;
    } cases[] = {
        {"empty", "", {}},
        {"shorter than an entry", third.substr(0, 10), {}},
        {"last entry cut after its key", two + third.substr(0, 11), {1, 2}},
        {"last entry cut inside its key", two + third.substr(0, 5), {1, 2}},
    };
    for (const auto& c : cases) {
        unique_book book = open_bytes(c.bytes);
        EXPECT_EQ(walk(book.get(), start.get()), c.moves) << c.name;
    }
}

TEST_F(BookProbe, NoEntryIsMadeOfBytesAcrossATruncatedEnd) {
    // One whole entry of a small key whose last 8 bytes, with the 8 bytes of
    // a cut-off entry after them, read as the start key: the file's last 16
    // bytes are no entry of the book.
    const book_entry_t trap = {1, (uint16_t)(START_KEY >> 48), (uint16_t)(START_KEY >> 32), (uint32_t)START_KEY};
    // The file has 24 bytes and so one whole entry, at offset 0. A search that took the last entry
    // to begin at the file size minus 16 would read from offset 8 and find the start key there.
    unique_book book = open_bytes(entry_bytes(trap) + std::string(8, '\x55'));
    EXPECT_EQ(walk(book.get(), start.get()), std::vector<int>{});
}

// Bisection may miss entries in an unsorted book, so no particular moves are expected. What must
// hold is that returned entries have the probed key and that the walk ends.
TEST_F(BookProbe, UnsortedBooksReturnOnlyTheProbedPosition) {
    const std::vector<std::vector<book_entry_t>> layouts = {
        {entry(E4_KEY, 1), entry(START_KEY, 2), entry(E4_D5_KEY, 3), entry(START_KEY, 4)},
        {entry(START_KEY, 1), entry(E4_KEY, 2), entry(START_KEY, 3), entry(E4_D5_KEY, 4), entry(START_KEY, 5)},
        {entry(~0ULL, 1), entry(START_KEY, 2), entry(0, 3)},
    };
    for (const auto& layout : layouts) {
        unique_book book = open_bytes(book_bytes(layout));
        // The start position comes round again at the end, after the other two have moved the
        // book's state.
        for (const game_t* g : {start.get(), after_e4.get(), after_e4_d5.get(), start.get()}) {
            const std::vector<int> moves = walk(book.get(), g);  // checks every key
            // An endless walk is cut off at 64 moves, which is far more than the five entries of
            // the longest layout and fails here.
            EXPECT_LE(moves.size(), layout.size());
        }
    }
}

TEST_F(BookProbe, NextEntryAfterTheWalkAndBeforeAnyProbeIsNone) {
    unique_book book = open_bytes(book_bytes({entry(START_KEY, 1), entry(START_KEY, 2), entry(E4_KEY, 3)}));
    // The file does begin with an entry, but without a probed position there is no key to match,
    // so nothing may be returned.
    EXPECT_EQ(book_next_entry(book.get()), nullptr) << "nothing probed yet";
    book_entry_t* first = book_probe(book.get(), start->cur, start->side);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->move, 1);
    book_entry_free(first);
    // Continues the walk that book_probe began. Both functions advance the same position in the
    // book.
    book_entry_t* second = book_next_entry(book.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->move, 2);
    book_entry_free(second);
    // The next entry in the file belongs to another key, which ends the walk.
    EXPECT_EQ(book_next_entry(book.get()), nullptr);
    // The position's entries start the file: the walk must not begin again.
    EXPECT_EQ(book_next_entry(book.get()), nullptr);
    // Probing the same position again continues the used-up walk and does not start a new search.
    EXPECT_EQ(book_probe(book.get(), start->cur, start->side), nullptr);
}

TEST_F(BookProbe, NoBookAndUnreadableBooks) {
    EXPECT_EQ(book_open(dir.file("missing.bin").c_str()), nullptr);
    EXPECT_EQ(book_open(nullptr), nullptr);
    EXPECT_EQ(book_probe(nullptr, start->cur, start->side), nullptr);
    EXPECT_EQ(book_next_entry(nullptr), nullptr);
    // These two calls have no result to compare. The test passes if they return without crashing.
    book_close(nullptr);
    book_entry_free(nullptr);
    // A folder opens on Linux but reads nothing.
    if (book_t* folder = book_open(dir.path.c_str())) {
        EXPECT_EQ(walk(folder, start.get()), std::vector<int>{});
        book_close(folder);
    }
}

// Offsets past 2 GiB and 4 GiB: a sparse file of 2^28 + 4 entries, all of
// key 0 but the last four, which the bisection reaches only through
// offsets that overflow 32-bit arithmetic.
TEST_F(BookProbe, BooksOfMoreThanFourGigabytes) {
    // The file size is 2^32 + 64 bytes, and the four real entries begin at offset 2^32 exactly.
    // Cut to 32 bits that offset becomes 0, where an entry of key 0 lies.
    const int64_t n = (1LL << 28) + 4;
    const std::string path = dir.file("huge.bin");
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_LARGEFILE, 0644);
    ASSERT_GE(fd, 0);
    const std::string tail = book_bytes({entry(START_KEY, 1), entry(START_KEY, 2), entry(E4_KEY, 3), entry(~0ULL, 4)});
    // Extending the file leaves a hole that reads as zeros, which supplies the entries of key 0
    // without writing them. The size must be set first; the tail then fills the last 64 bytes.
    const bool made = ftruncate64(fd, n * 16) == 0 &&
                      pwrite64(fd, tail.data(), tail.size(), (n - 4) * 16) == (ssize_t)tail.size();
    struct stat64 st;
    // st_blocks counts units of 512 bytes. Less than 16 MiB in use shows that the file system kept
    // the hole and did not store 4 GiB of zeros.
    const bool sparse = fstat64(fd, &st) == 0 && st.st_blocks * 512LL < (1LL << 24);
    close(fd);
    if (!made || !sparse) {
        unlink(path.c_str());
        GTEST_SKIP() << "the temporary folder cannot hold a sparse 4 GiB file";
    }
    unique_book book(book_open(path.c_str()));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(walk(book.get(), start.get()), (std::vector<int>{1, 2}));
    EXPECT_EQ(walk(book.get(), after_e4.get()), std::vector<int>{3});
    // This key lies between 0 and the start key, so the search ends at the border between the hole
    // and the real entries.
    EXPECT_EQ(walk(book.get(), after_e4_d5.get()), std::vector<int>{});
    // The space of a deleted file is not released while it is still open, so the book is closed
    // before the unlink.
    book.reset();
    unlink(path.c_str());
}

// ---- The real book -----------------------------------------------------

bool real_book_present() { return access(REAL_BOOK, R_OK) == 0; }

// Coordinate text of a Polyglot move field; castling reads as the king
// taking its rook (e1h1), as books store it.
std::string polyglot_move_text(uint16_t move) {
    // The target square is in bits 0 to 5, the origin in bits 6 to 11 and the promotion in bits 12
    // to 14. For 796 = 12 * 64 + 28 that gives squares 12 and 28, so e2e4 with no promotion. Codes
    // 5 to 7 stand for no piece and read as a question mark.
    static const char* const promotions[8] = {"", "n", "b", "r", "q", "?", "?", "?"};
    return std::string(square_names[(move >> 6) & 63]) + square_names[move & 63] + promotions[(move >> 12) & 7];
}

// The same for a move of the game.
std::string book_text_of(const game_t* game, const std::string& coord_text) {
    const move_t m = find_move(game, coord_text.c_str());
    // A text that matches no move is passed on unchanged, as is any move other than castling.
    if (!m || !move_castle_mask(m)) return coord_text;
    // The king's target file tells the wings apart: file 6 is g. From e1, square 4, the rook's
    // corner is 4 + 3 = 7 (h1) or 4 - 4 = 0 (a1); the same steps work from e8.
    const int rook_corner = (move_to(m) & 7) == 6 ? move_from(m) + 3 : move_from(m) - 4;
    return std::string(square_names[move_from(m)]) + square_names[rook_corner];
}

TEST(RealBook, StartPositionHasThirteenEntries) {
    if (!real_book_present()) GTEST_SKIP() << REAL_BOOK << " is missing: scripts/setup.sh installs gnuchess-book";
    unique_book book(book_open(REAL_BOOK));
    ASSERT_NE(book, nullptr);
    unique_game game = game_from(START);
    std::vector<std::string> moves;
    while (book_entry_t* e = book_probe(book.get(), game->cur, game->side)) {
        EXPECT_EQ(e->key, START_KEY);
        moves.push_back(polyglot_move_text(e->move));
        book_entry_free(e);
        // Stops a walk that does not end. The entry is already freed at this point, so leaving the
        // test here does not leak it.
        ASSERT_LT(moves.size(), 100u);
    }
    EXPECT_EQ(moves.size(), 13u);
    EXPECT_EQ(moves.front(), "e2e4");
}

// Each position is looked up before its next move is played. One wrong castling or en-passant term
// in the key would make the following lookups miss, which tests the keys over whole games.
TEST(RealBook, EveryPositionOfMainLinesHasItsNextMove) {
    if (!real_book_present()) GTEST_SKIP() << REAL_BOOK << " is missing: scripts/setup.sh installs gnuchess-book";
    unique_book book(book_open(REAL_BOOK));
    ASSERT_NE(book, nullptr);
    const char* const lines[] = {
        // Ruy Lopez, both sides castling.
        "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8",
        // Sicilian Najdorf.
        "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
        // Queen's Gambit Declined.
        "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3",
        // Scandinavian: 1...d5 beside the pawn on e4 brings an en-passant key.
        "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5",
    };
    for (const char* line : lines) {
        unique_game game = game_from(START);
        for (const std::string& next : split_words(line)) {
            std::vector<std::string> moves;
            while (book_entry_t* e = book_probe(book.get(), game->cur, game->side)) {
                EXPECT_EQ(e->key, polyglot_key(game->cur, game->side));
                moves.push_back(polyglot_move_text(e->move));
                book_entry_free(e);
                ASSERT_LT(moves.size(), 100u);
            }
            // Has to be worked out before the move is played, because the move is searched for in
            // the current position. Castling e1g1 becomes e1h1 here.
            const std::string want = book_text_of(game.get(), next);
            EXPECT_NE(std::find(moves.begin(), moves.end(), want), moves.end())
                << want << " not among the " << moves.size() << " entries of " << fen_of(game.get());
            // Plays the ordinary coordinate text, not the book's form of it.
            play(game.get(), next.c_str());
        }
    }
}

// ---- The tool ----------------------------------------------------------

TEST(BookTool, KeysAndEntriesOfEachPosition) {
    temp_dir_t dir;
    const std::string path = dir.file("tool.bin");
    // 19772: e7e8 promoting to a queen.
    write_bytes(path, book_bytes({{START_KEY, 796, 12, 3}, {START_KEY, 19772, 0xFFFF, 0xFFFFFFFFu},
                                  {E4_KEY, 3234, 5, 0}}));
    // The start position with the e-pawn on e5 has no entry in this book, so it shows what the
    // tool prints for a missing position.
    const char* const E5 = "rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq -";
    char e5_key[40];
    // The key is padded to 16 digits. With "key ", the newline and the final zero byte that takes
    // 22 of the 40 bytes.
    snprintf(e5_key, sizeof e5_key, "key %016llx\n", (unsigned long long)key_of(E5));
    // A quoted FEN, startpos, an unquoted FEN in its words, startpos again.
    const tool_result_t r = run_tool({"book", path, E5, "startpos", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
                                      "b", "KQkq", "-", "startpos"});
    EXPECT_EQ(r.status, 0);
    // The largest weight and learn values must print as unsigned numbers. The promotion is no
    // legal move from the start position, so the tool has to print what the field says without
    // checking it against the board.
    const std::string start_block =
        "key 463b96181691fc9c\n"
        "  move 796 e2e4 weight 12 learn 3\n"
        "  move 19772 e7e8q weight 65535 learn 4294967295\n";
    // The blocks follow the order of the arguments. The repeated startpos must list its entries
    // again in full, since another position was probed in between.
    EXPECT_EQ(r.output, e5_key + std::string("  no book entries\n") + start_block +
                            "key 823c9b50fd114196\n  move 3234 c7c5 weight 5 learn 0\n" + start_block);
}

TEST(BookTool, Refusals) {
    temp_dir_t dir;
    const std::string path = dir.file("tool.bin");
    write_bytes(path, book_bytes({{START_KEY, 796, 1, 0}}));
    const tool_result_t missing = run_tool({"book", dir.file("none.bin"), "startpos"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("error: cannot open book"), std::string::npos) << missing.output;
    // This board has no kings and is refused, but the tool must go on to the next position and
    // still end with status 1.
    const tool_result_t bad = run_tool({"book", path, "8/8/8/8/8/8/8/8 w - -", "startpos"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("error: "), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("  move 796 e2e4 weight 1 learn 0\n"), std::string::npos) << "the good one still shown";
    // Naming a book without any position is a usage error, with its own status of 2.
    EXPECT_EQ(run_tool({"book", path}).status, 2);
}

}  // namespace
