// Helpers for the board-core tests: squares by name, boards from a placement,
// move text, legal moves, mirrored FENs, random games and reference attack
// sets computed by walking the board square by square.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "search/lifecycle.h"
#include "test_support.h"

namespace board_test {

inline int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Bitboard of the squares named in a blank-separated list ("a1 h1"; "-" for none).
inline uint64_t squares(const char* names) {
    uint64_t b = 0;
    for (const char* p = names; *p;) {
        if (*p == ' ' || *p == '-') {
            p++;
            continue;
        }
        b |= 1ULL << sq(p);
        p += 2;
    }
    return b;
}

inline std::string square_list(uint64_t b) {
    std::string s;
    for (int i = 0; i < 64; i++) {
        if (!((b >> i) & 1)) continue;
        if (!s.empty()) s += ' ';
        s += square_names[i];
    }
    return s.empty() ? "-" : s;
}

inline int code_of_letter(char ch) {
    int code = 0;
    switch (tolower((unsigned char)ch)) {
        case 'p': code = PIECE_PAWN; break;
        case 'n': code = PIECE_KNIGHT; break;
        case 'b': code = PIECE_BISHOP; break;
        case 'r': code = PIECE_ROOK; break;
        case 'q': code = PIECE_QUEEN; break;
        case 'k': code = PIECE_KING; break;
        default: return 0;
    }
    return islower((unsigned char)ch) ? code | COLOUR_BLACK : code;
}

// A board from a FEN placement, without any of the set-up's checks, so that
// attack tests can use positions no game reaches (no kings, say).
inline board_t board_from_placement(const char* placement) {
    board_t b;
    clear_board(&b);
    int square = 56;
    for (const char* p = placement; *p && *p != ' '; p++) {
        if (*p == '/')
            square -= 16;
        else if (*p >= '1' && *p <= '8')
            square += *p - '0';
        else if (int code = code_of_letter(*p)) {
            put_piece(&b, square, (uint8_t)code);
            square++;
        }
    }
    return b;
}

struct game_deleter {
    void operator()(game_t* g) const { destroy_game(g); }
};
using unique_game = std::unique_ptr<game_t, game_deleter>;

// Sets the game to the FEN, which must be accepted.
inline void set_position(game_t* game, const std::string& fen) { setup_or_fail(game, fen.c_str()); }

// A game set up from the FEN, which must be accepted. Games are large: tests
// that visit many positions set one game up again and again.
inline unique_game game_from(const std::string& fen) {
    return unique_game(new_game_from_fen(fen.c_str()));
}

inline std::string coord(move_t m) {
    char text[MOVE_TEXT_SIZE + 1];
    return format_move_coord(m, text);
}

inline std::vector<std::string> texts(const move_list_t& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; i++) out.push_back(coord(list.moves[i]));
    return out;
}

inline std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> out;
    std::string w;
    for (char ch : s) {
        if (ch == ' ') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += ch;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

inline std::string fen_of(const game_t* game) {
    char buffer[128];
    return format_position(game, buffer);
}

// The generated moves that do not leave the mover's king attacked.
inline std::vector<move_t> legal_moves(game_t* game) {
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    std::vector<move_t> out;
    for (int i = 0; i < list.count; i++) {
        if (make_move(game, list.moves[i]) == MOVE_REFUSED) continue;
        if (!mover_in_check(game)) out.push_back(list.moves[i]);
        unmake_move(game);
    }
    return out;
}

// The generated move with this coordinate text; 0 when there is none.
inline move_t find_move(const game_t* game, const char* text) {
    move_list_t list;
    generate_moves(&list, game->cur, game->side);
    for (int i = 0; i < list.count; i++)
        if (coord(list.moves[i]) == text) return list.moves[i];
    return 0;
}

// Makes the moves of a blank-separated coordinate list; each must exist.
inline void play(game_t* game, const char* moves) {
    for (const std::string& text : split_words(moves)) {
        const move_t m = find_move(game, text.c_str());
        ASSERT_NE(m, 0u) << "no move " << text << " in " << fen_of(game);
        ASSERT_NE(make_move(game, m), MOVE_REFUSED);
    }
}

// The same position with the colours exchanged: ranks flipped, case swapped,
// the other side to move, rights and en-passant square mirrored.
inline std::string mirror_fen(const std::string& fen) {
    const std::vector<std::string> f = split_words(fen);
    std::vector<std::string> ranks;
    std::string r;
    for (char ch : f[0]) {
        if (ch == '/') {
            ranks.push_back(r);
            r.clear();
        } else {
            r += isupper((unsigned char)ch) ? (char)tolower(ch) : (char)toupper(ch);
        }
    }
    ranks.push_back(r);
    std::string out;
    for (int i = (int)ranks.size() - 1; i >= 0; i--) {
        out += ranks[i];
        if (i) out += '/';
    }
    out += f.size() > 1 && f[1] == "b" ? " w " : " b ";
    std::string castling = f.size() > 2 ? f[2] : "-";
    std::string mirrored;
    for (char want : std::string("KQkq"))
        for (char ch : castling)
            if (ch == (isupper((unsigned char)want) ? tolower(want) : toupper(want))) mirrored += want;
    out += mirrored.empty() ? std::string("-") : mirrored;
    std::string ep = f.size() > 3 ? f[3] : "-";
    if (ep.size() == 2) ep[1] = (char)('1' + '8' - ep[1]);
    out += ' ';
    out += ep;
    return out;
}

// ---- Reference attack sets, walked square by square ---------------------

inline bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

inline uint64_t walk_rays(uint64_t occ, int s, const int (*dirs)[2], int n) {
    uint64_t out = 0;
    for (int i = 0; i < n; i++) {
        int f = (s & 7) + dirs[i][0], r = (s >> 3) + dirs[i][1];
        while (on_board(f, r)) {
            out |= 1ULL << (r * 8 + f);
            if ((occ >> (r * 8 + f)) & 1) break;
            f += dirs[i][0];
            r += dirs[i][1];
        }
    }
    return out;
}

inline constexpr int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
inline constexpr int BISHOP_DIRS[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
inline constexpr int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
inline constexpr int KNIGHT_JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

inline uint64_t ref_rook(uint64_t occ, int s) { return walk_rays(occ, s, ROOK_DIRS, 4); }
inline uint64_t ref_bishop(uint64_t occ, int s) { return walk_rays(occ, s, BISHOP_DIRS, 4); }

inline uint64_t ref_steps(int s, const int (*d)[2]) {
    uint64_t out = 0;
    for (int i = 0; i < 8; i++)
        if (on_board((s & 7) + d[i][0], (s >> 3) + d[i][1])) out |= 1ULL << (s + d[i][0] + 8 * d[i][1]);
    return out;
}

// Squares the piece with this code on s attacks under occ.
inline uint64_t ref_piece_attacks(const board_t* b, int s, int code) {
    const uint64_t occ = b->by_colour[0] | b->by_colour[1];
    switch (code & 0x3F) {
        case PIECE_PAWN: {
            const int dr = (code & COLOUR_BLACK) ? -1 : 1;
            uint64_t out = 0;
            for (int df : {-1, 1})
                if (on_board((s & 7) + df, (s >> 3) + dr)) out |= 1ULL << (s + df + 8 * dr);
            return out;
        }
        case PIECE_KNIGHT: return ref_steps(s, KNIGHT_JUMPS);
        case PIECE_BISHOP: return ref_bishop(occ, s);
        case PIECE_ROOK: return ref_rook(occ, s);
        case PIECE_QUEEN: return ref_rook(occ, s) | ref_bishop(occ, s);
        case PIECE_KING: return ref_steps(s, KING_STEPS);
    }
    return 0;
}

// The x-ray set of one direction from s (df, dr) under occ: from the first
// blocker through the second; the line's end when nothing blocks (nothing for
// a north-going diagonal ending empty on rank 8 off the a- and h-files); s
// itself for a file or rank ray that has no square at all.
inline uint64_t ref_xray_direction(uint64_t occ, int s, int df, int dr) {
    std::vector<int> t;
    for (int f = (s & 7) + df, r = (s >> 3) + dr; on_board(f, r); f += df, r += dr) t.push_back(r * 8 + f);
    const bool diagonal = df != 0 && dr != 0;
    if (t.empty()) return diagonal ? 0 : 1ULL << s;
    const int k = (int)t.size();
    auto blocks = [&](int i) { return i < k - 1 && ((occ >> t[i]) & 1); };
    int first = -1;
    for (int i = 0; i < k && first < 0; i++)
        if (blocks(i)) first = i;
    uint64_t out = 0;
    if (first >= 0) {
        for (int i = first; i < k; i++) {
            out |= 1ULL << t[i];
            if (i > first && blocks(i)) break;
        }
        return out;
    }
    const int end = t[k - 1];
    if (diagonal && dr > 0 && (end >> 3) == 7 && (end & 7) >= 1 && (end & 7) <= 6 && !((occ >> end) & 1)) return 0;
    return 1ULL << end;
}

inline uint64_t ref_xray(uint64_t occ, int s, const int (*dirs)[2]) {
    uint64_t out = 0;
    for (int i = 0; i < 4; i++) out |= ref_xray_direction(occ, s, dirs[i][0], dirs[i][1]);
    return out;
}

// ---- Random games ----------------------------------------------------------

// Start positions for the random games: the perft positions and a few with
// en passant, castling and promotions close at hand.
inline const std::vector<std::string>& random_game_starts() {
    static const std::vector<std::string> fens = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6",
        "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -",
        "r3k2r/8/3q4/8/8/3Q4/8/R3K2R b KQkq -",
    };
    return fens;
}

// Plays up to max_plies random legal moves; calls visit(game) after each.
template <typename Visit>
void random_walk(game_t* game, std::mt19937& rng, int max_plies, Visit visit) {
    for (int ply = 0; ply < max_plies && !::testing::Test::HasFatalFailure(); ply++) {
        const std::vector<move_t> moves = legal_moves(game);
        if (moves.empty()) return;
        const move_t m = moves[rng() % moves.size()];
        if (make_move(game, m) == MOVE_REFUSED) return;
        visit(game);
    }
}

// FENs of positions met on random games from every start position.
inline std::vector<std::string> random_positions(unsigned seed, int games_per_start, int plies) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    unique_game game(new_game_from_fen(nullptr));
    for (const std::string& start : random_game_starts()) {
        for (int g = 0; g < games_per_start; g++) {
            set_position(game.get(), start);
            random_walk(game.get(), rng, plies, [&](game_t* gm) { out.push_back(fen_of(gm)); });
        }
    }
    return out;
}

}  // namespace board_test
