// Opening books and PGN files from the shell.
#include "tools/tool_book.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "book/pgn.h"
#include "book/polyglot.h"
#include "search/lifecycle.h"

namespace {

const char* const START_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The positions of the words: a word with a '/' (a placement) or "startpos"
// begins the next one, so FENs work quoted or not.
std::vector<std::string> positions_of(int first, int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = first; i < argc; i++) {
        const char* word = argv[i];
        if (!strcmp(word, "startpos")) {
            out.emplace_back(START_POSITION);
            continue;
        }
        if (out.empty() || strchr(word, '/')) {
            out.emplace_back(word);
        } else {
            out.back() += ' ';
            out.back() += word;
        }
    }
    return out;
}

// Polyglot's move field: to-square in bits 0-5, from-square in bits 6-11,
// promotion (1 knight .. 4 queen) in bits 12-14. Castling reads as the king
// taking its own rook (e1h1), as the book stores it.
std::string book_move_text(uint16_t move) {
    static const char* const promotions[8] = {"", "n", "b", "r", "q", "?", "?", "?"};
    return std::string(square_names[(move >> 6) & 63]) + square_names[move & 63] + promotions[(move >> 12) & 7];
}

void print_book_entries(book_t* book, const game_t* game) {
    printf("key %016llx\n", (unsigned long long)polyglot_key(game->cur, game->side));
    int count = 0;
    // A fresh probe of each position: another position may have come before.
    book->last_key = 0;
    for (book_entry_t* e = book_probe(book, game->cur, game->side); e;
         e = book_probe(book, game->cur, game->side)) {
        printf("  move %u %s weight %u learn %u\n", (unsigned)e->move, book_move_text(e->move).c_str(),
               (unsigned)e->weight, (unsigned)e->learn);
        book_entry_free(e);
        count++;
    }
    if (!count) printf("  no book entries\n");
}

}  // namespace

int tool_book(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: vesk-tool book FILE FEN...   (FEN may be 'startpos')\n");
        return 2;
    }
    book_t* book = book_open(argv[2]);
    if (!book) {
        fprintf(stderr, "error: cannot open book %s\n", argv[2]);
        return 1;
    }
    game_t* game = create_game();
    set_tt_size(game, 1);
    init_game(game);
    int status = 0;
    for (const std::string& fen : positions_of(3, argc, argv)) {
        const fen_error_t err = setup_from_fen(game, fen.c_str());
        if (err != FEN_OK) {
            fprintf(stderr, "error: %s: %s\n", fen.c_str(), fen_error_text(err));
            status = 1;
            continue;
        }
        print_book_entries(book, game);
    }
    destroy_game(game);
    book_close(book);
    return status;
}

int tool_pgn(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: vesk-tool pgn FILE\n");
        return 2;
    }
    game_t* game = load_pgn_game(argv[2]);
    if (!game) {
        fprintf(stderr, "error: cannot open %s\n", argv[2]);
        return 1;
    }
    char fen[128];
    printf("White: %s\n", game->white_name ? game->white_name : "?");
    printf("Black: %s\n", game->black_name ? game->black_name : "?");
    printf("Plies: %llu\n", (unsigned long long)game->ply_count);
    printf("FEN: %s\n", format_position(game, fen));
    destroy_game(game);
    return 0;
}
