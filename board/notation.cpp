#include "board/notation.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/movegen.h"
#include "board/tables.h"

char move_text_buffer[MOVE_TEXT_SIZE + 1];

static const char* kind_letter(int code) { return piece_letters[piece_kind_index[code & 0x3F]]; }

static bool is_pawn_code(int code) { return (code & 0x3E) == 0; }

// Promotion letter, or "ep" for an en-passant capture, or nothing.
static const char* move_suffix(move_t move) {
    if (move_promotion(move)) return kind_letter(move_promotion(move));
    if (move_capture_square(move) != move_to(move)) return "ep";
    return "";
}

// Null move and castling read the same in both forms; nullptr otherwise.
static const char* special_text(move_t move) {
    if (move == 0) return "...";
    if (move_castle_mask(move)) return (move_to(move) & 7) == 6 ? "O-O" : "O-O-O";
    return nullptr;
}

char* format_move_long(move_t move, char* buffer) {
    char* out = buffer ? buffer : move_text_buffer;
    if (const char* special = special_text(move)) {
        snprintf(out, MOVE_TEXT_SIZE, "%s", special);
        return out;
    }
    const int piece = move_piece(move);
    snprintf(out, MOVE_TEXT_SIZE, "%s%2s%s%2s%s", is_pawn_code(piece) ? "" : kind_letter(piece),
             square_names[move_from(move) & 63], move_is_capture(move) ? "x" : "-",
             square_names[move_to(move) & 63], move_suffix(move));
    return out;
}

static const char* san_disambiguator(move_t move, const move_list_t* list) {
    const int piece = move_piece(move);
    const int from = move_from(move);
    if (is_pawn_code(piece)) return move_is_capture(move) ? file_names[from & 7] : "";
    if (!list) return "";
    const int to = move_to(move);
    int rivals = 0;
    int same_file = 0;
    for (int i = 0; i < list->count; i++) {
        const move_t m = list->moves[i];
        if (move_piece(m) != piece || move_to(m) != to) continue;
        rivals++;
        if ((move_from(m) & 7) == (from & 7)) same_file++;
    }
    if (rivals <= 1) return "";
    return same_file == 1 ? file_names[from & 7] : rank_names[(from >> 3) & 7];
}

char* format_move_san(move_t move, const move_list_t* list, char* buffer) {
    char* out = buffer ? buffer : move_text_buffer;
    if (const char* special = special_text(move)) {
        snprintf(out, MOVE_TEXT_SIZE, "%s", special);
        return out;
    }
    const int piece = move_piece(move);
    snprintf(out, MOVE_TEXT_SIZE, "%s%s%s%s%s", is_pawn_code(piece) ? "" : kind_letter(piece),
             san_disambiguator(move, list), move_is_capture(move) ? "x" : "",
             square_names[move_to(move) & 63], move_suffix(move));
    return out;
}

char* format_move_coord(move_t move, char* buffer) {
    char* out = buffer ? buffer : move_text_buffer;
    if (move == 0) {
        snprintf(out, MOVE_TEXT_SIZE, "0000");
        return out;
    }
    const int promo = move_promotion(move);
    snprintf(out, MOVE_TEXT_SIZE, "%s%s%s", square_names[move_from(move) & 63],
             square_names[move_to(move) & 63],
             promo ? promotion_letters[piece_kind_index[promo & 0x3F]] : "");
    return out;
}

// ---- Reading move text -------------------------------------------------

// A square from two characters; a pair that names no square gives a value
// outside 0..63, which matches no move.
constexpr int SQUARE_TEXT_BASE = 'a' + 8 * '1';  // the value of "a1", square 0
static int text_square(const char* two) { return two[0] + 8 * two[1] - SQUARE_TEXT_BASE; }

static int promotion_kind_bit(char c) {
    switch (c) {
        case 'N': return PIECE_KNIGHT;
        case 'B': return PIECE_BISHOP;
        case 'R': return PIECE_ROOK;
        case 'Q': return PIECE_QUEEN;
        default: return 0;
    }
}

static int san_kind_bit(char c) {
    switch (c) {
        case 'B': return PIECE_BISHOP;
        case 'K': return PIECE_KING;
        case 'N': return PIECE_KNIGHT;
        case 'Q': return PIECE_QUEEN;
        case 'R': return PIECE_ROOK;
        default: return 0;
    }
}

// A move without promotion, or with one in the set, wins at once; failing
// that, the last promotion seen.
static bool promotion_fits(move_t m, int promo_set) {
    return move_promotion(m) == 0 || (move_promotion(m) & promo_set) != 0;
}

static move_t square_search(const move_list_t* list, int from, int to, int promo_set) {
    move_t remembered = 0;
    for (int i = 0; i < list->count; i++) {
        const move_t m = list->moves[i];
        if (move_from(m) != from || move_to(m) != to) continue;
        if (promotion_fits(m, promo_set)) return m;
        remembered = m;
    }
    return remembered;
}

// No restriction on the from-file or from-rank; text never yields it.
constexpr int ANY_LINE = INT_MIN;

static move_t pawn_search(const move_list_t* list, int to, int promo_set, int from_file) {
    move_t remembered = 0;
    for (int i = 0; i < list->count; i++) {
        const move_t m = list->moves[i];
        if (!(move_piece(m) & PIECE_PAWN) || move_to(m) != to) continue;
        if (from_file != ANY_LINE && (move_from(m) & 7) != from_file) continue;
        if (promotion_fits(m, promo_set)) return m;
        remembered = m;
    }
    return remembered;
}

static move_t piece_search(const move_list_t* list, int kind_bit, int to, int from_file, int from_rank) {
    if (!kind_bit) return 0;
    for (int i = 0; i < list->count; i++) {
        const move_t m = list->moves[i];
        if (!(move_piece(m) & kind_bit) || move_to(m) != to) continue;
        if (from_file != ANY_LINE && (move_from(m) & 7) != from_file) continue;
        if (from_rank != ANY_LINE && (move_from(m) >> 3) != from_rank) continue;
        return m;
    }
    return 0;
}

static bool is_upper(char c) { return isupper((unsigned char)c) != 0; }
static bool is_digit(char c) { return isdigit((unsigned char)c) != 0; }
static bool is_letter(char c) { return isalpha((unsigned char)c) != 0; }

move_t parse_move_text(game_t* game, const char* text) {
    if (!game || !text) return 0;
    // The forms read fixed positions up to 6; a shorter text reads as NULs
    // there instead of running past its end.
    char t[16] = {};
    memcpy(t, text, strnlen(text, sizeof(t) - 1));

    move_list_t list;
    generate_moves(&list, game->cur, game->side);

    const char* equals = strchr(text, '=');
    const int san_promo = equals ? promotion_kind_bit(equals[1]) : 0;

    if (t[0] == 'O') {
        const int from = game->side ? 60 : 4;
        // By what the text reads, not its length: annotated forms such as
        // O-O!? or O-O+! are the king's side.
        const int to = strncmp(text, "O-O-O", 5) == 0 ? from - 2 : from + 2;
        return square_search(&list, from, to, 0);
    }
    if (is_upper(t[0])) {
        const int kind = san_kind_bit(t[0]);
        if (t[3] == '-' || t[3] == 'x') return square_search(&list, text_square(t + 1), text_square(t + 4), 0);
        if (is_digit(t[2])) return piece_search(&list, kind, text_square(t + 1), ANY_LINE, ANY_LINE);
        if (t[1] == 'x') return piece_search(&list, kind, text_square(t + 2), ANY_LINE, ANY_LINE);
        const int target = text_square(t[2] == 'x' ? t + 3 : t + 2);
        if (is_letter(t[1])) return piece_search(&list, kind, target, t[1] - 'a', ANY_LINE);
        if (is_digit(t[1])) return piece_search(&list, kind, target, ANY_LINE, t[1] - '1');
        return 0;
    }
    if (t[2] == '-' || t[2] == 'x') {
        const int promo = t[5] == '=' ? promotion_kind_bit(t[6]) : 0;
        return square_search(&list, text_square(t), text_square(t + 3), promo);
    }
    if (is_digit(t[1])) return pawn_search(&list, text_square(t), san_promo, ANY_LINE);
    return pawn_search(&list, text_square(t + 2), san_promo, t[0] - 'a');
}

// The square of a letter-digit pair, or -1; the digit is read only after a
// file letter, so a short text is never read past its end.
static int coord_square(const char* two) {
    if (two[0] < 'a' || two[0] > 'h' || two[1] < '1' || two[1] > '8') return -1;
    return (two[0] - 'a') + 8 * (two[1] - '1');
}

int find_coord_move(const move_list_t* list, const char* text) {
    const int from = coord_square(text);
    const int to = from >= 0 ? coord_square(text + 2) : -1;
    const int i = to >= 0 ? find_move_by_squares(list, from, to) : -1;
    if (i < 0 || !move_promotion(list->moves[i])) return i;
    int wanted = PIECE_QUEEN;
    if (text[4] == 'r') wanted = PIECE_ROOK;
    if (text[4] == 'b') wanted = PIECE_BISHOP;
    if (text[4] == 'n') wanted = PIECE_KNIGHT;
    // The promotions of a pawn move stand together in the list.
    for (int j = i; j < list->count && move_from(list->moves[j]) == from && move_to(list->moves[j]) == to; j++)
        if ((move_promotion(list->moves[j]) & 0x3F) == wanted) return j;
    return i;
}

// ---- Debug listings ----------------------------------------------------

void print_move_list(const move_list_t* list, FILE* out) {
    char text[MOVE_TEXT_SIZE + 1];
    for (int i = 0; i < list->count; i++) fprintf(out, "%s ", format_move_long(list->moves[i], text));
    fputc('\n', out);
}

static void print_pieces_high_first(int kind, uint64_t set) {
    while (set) {
        const int sq = highest_square(set);
        printf("%s%s ", piece_letters[kind], square_names[sq]);
        set &= ~(1ULL << sq);
    }
}

void print_attackers(const board_t* board, int side, int square) {
    const int c = side ? 1 : 0;
    const uint64_t own = board->by_colour[c];
    const uint64_t occ = board->by_colour[0] | board->by_colour[1];
    const uint64_t rook_lines = rook_attacks_of(occ, square);
    const uint64_t bishop_lines = bishop_attacks_of(occ, square);
    print_pieces_high_first(KIND_KNIGHT, own & board->by_kind[KIND_KNIGHT] & knight_attacks[square]);
    print_pieces_high_first(KIND_KING, own & board->by_kind[KIND_KING] & king_attacks[square]);
    print_pieces_high_first(KIND_ROOK, own & board->by_kind[KIND_ROOK] & rook_lines);
    print_pieces_high_first(KIND_BISHOP, own & board->by_kind[KIND_BISHOP] & bishop_lines);
    print_pieces_high_first(KIND_QUEEN, own & board->by_kind[KIND_QUEEN] & (rook_lines | bishop_lines));
    // The squares a pawn of this side attacks from are those a pawn of the
    // other side would attack from the target. Both lie on one rank, so the
    // lower square is the a-side one.
    uint64_t pawns = own & board->by_kind[KIND_PAWN] & pawn_attacks_set(1ULL << square, !c);
    while (pawns) {
        const int sq = lowest_square(pawns);
        printf("%s%s ", piece_letters[KIND_PAWN], square_names[sq]);
        pawns &= pawns - 1;
    }
}
