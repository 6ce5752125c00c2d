/*
 * Turns FEN text into a playable position and writes a position back as text. Parsing fills a
 * scratch record field by field, placement, side, castling and en passant, and then checks the
 * finished board; later fields depend on earlier ones, so the order matters. The game is
 * overwritten only after every check has passed. Text after the en-passant field is not read, so
 * move counters in it have no effect.
 */
#include "board/fen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"

namespace {
// Scratch result of a parse. Its contents are meaningful only when parse_fen returns FEN_OK, since
// a failure can leave it half filled.
struct parsed_fen_t {
    board_t board;
    int side;
};

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

int piece_code_of(char ch) {
    switch (ch) {
        case 'P': return PIECE_PAWN;
        case 'N': return PIECE_KNIGHT;
        case 'B': return PIECE_BISHOP;
        case 'R': return PIECE_ROOK;
        case 'Q': return PIECE_QUEEN;
        case 'K': return PIECE_KING;
        case 'p': return PIECE_PAWN | COLOUR_BLACK;
        case 'n': return PIECE_KNIGHT | COLOUR_BLACK;
        case 'b': return PIECE_BISHOP | COLOUR_BLACK;
        case 'r': return PIECE_ROOK | COLOUR_BLACK;
        case 'q': return PIECE_QUEEN | COLOUR_BLACK;
        case 'k': return PIECE_KING | COLOUR_BLACK;
        default: return 0;
    }
}

// Compares the whole code, colour bit included, so a white rook does not match a black one.
bool has_piece(const board_t* b, int square, int code) { return piece_on(b, square) == code; }

// Whether the side to move could take en passant on ep: an enemy pawn that
// could just have double-stepped past it, and an own pawn beside that pawn.
bool ep_square_usable(const board_t* b, int side, int ep) {
    const int c = side >> 7;
    // The square must lie on rank 6 when white is to move and on rank 3 when black is. This also
    // keeps the table index below within 0..15.
    if ((ep >> 3) != (c ? 2 : 5)) return false;
    const int fwd = c ? -8 : 8;
    const int pawn_sq = ep - fwd;
    const uint64_t occ = b->by_colour[0] | b->by_colour[1];
    // Both the square passed over and the pawn's starting square must be empty now. Example: white
    // to move with ep e6 (44) needs a black pawn on e5 (36) and nothing on e6 or e7 (52).
    if ((occ >> ep & 1) || (occ >> (ep + fwd) & 1)) return false;
    const int enemy_pawn = PIECE_PAWN | (side ^ COLOUR_BLACK);
    if (!has_piece(b, pawn_sq, enemy_pawn)) return false;
    const uint64_t own_pawns = b->by_colour[c] & b->by_kind[KIND_PAWN];
    return (ep_neighbours[pawn_sq - 24] & own_pawns) != 0;
}

// Returns the first problem found. Unknown characters in the placement and castling fields are
// skipped, not reported.
fen_error_t parse_fen(const char* text, parsed_fen_t* out) {
    if (!text) return FEN_EMPTY;
    board_t* b = &out->board;
    clear_board(b);
    const char* p = text;
    while (*p && is_blank(*p)) p++;
    if (!*p) return FEN_EMPTY;

    // Placement: exactly eight ranks of eight squares, so no piece leaves the board.
    int rank = 7, file = 0;
    for (; *p && !is_blank(*p); p++) {
        const char ch = *p;
        if (ch == '/') {
            // A slash is accepted only after a full rank, and not after the last one, so neither a
            // short rank nor a ninth rank gets through.
            if (file != 8 || rank == 0) return FEN_PLACEMENT_OVERFLOW;
            rank--;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            if (file > 8) return FEN_PLACEMENT_OVERFLOW;
        } else if (int code = piece_code_of(ch)) {
            // Without this test a ninth piece would land on file a of the rank above, because the
            // square is rank * 8 + file.
            if (file >= 8) return FEN_PLACEMENT_OVERFLOW;
            put_piece(b, rank * 8 + file, (uint8_t)code);
            file++;
        }
    }
    if (rank != 0 || file != 8) return FEN_PLACEMENT_OVERFLOW;
    // Every piece starts as unmoved; the castling step below then withdraws kings, rooks and the
    // castling squares.
    b->unmoved = b->by_colour[0] | b->by_colour[1];

    while (*p && is_blank(*p)) p++;
    // Anything but 'b', including the end of the text, means white to move.
    out->side = (*p == 'b') ? COLOUR_BLACK : COLOUR_WHITE;
    if (*p) p++;
    // put_piece has hashed only the pieces, so the side is added here, and en passant further
    // down, to match compose_key.
    if (out->side) b->key ^= zobrist_keys[ZOBRIST_SIDE];

    while (*p && is_blank(*p)) p++;
    // Rights live in the unmoved set of the king and corner squares, so
    // those squares count as unmoved only through a right granted here,
    // whatever stands on them.
    const uint64_t castle_squares = castle_masks[0] | castle_masks[1] | castle_masks[2] | castle_masks[3];
    b->unmoved &= ~(b->by_kind[KIND_ROOK] | b->by_kind[KIND_KING] | castle_squares);
    // A right needs the king on its home square and the rook in its corner.
    const int wk = PIECE_KING, wr = PIECE_ROOK;
    const int bk = PIECE_KING | COLOUR_BLACK, br = PIECE_ROOK | COLOUR_BLACK;
    for (; *p && !is_blank(*p); p++) {
        switch (*p) {
            case 'K':
                // A right that the placement does not support is dropped silently instead of
                // failing the parse.
                if (has_piece(b, 4, wk) && has_piece(b, 7, wr)) b->unmoved |= castle_masks[0];
                break;
            case 'Q':
                if (has_piece(b, 4, wk) && has_piece(b, 0, wr)) b->unmoved |= castle_masks[2];
                break;
            case 'k':
                if (has_piece(b, 60, bk) && has_piece(b, 63, br)) b->unmoved |= castle_masks[1];
                break;
            case 'q':
                if (has_piece(b, 60, bk) && has_piece(b, 56, br)) b->unmoved |= castle_masks[3];
                break;
            default: break;
        }
    }
    if (*p) p++;
    while (*p && is_blank(*p)) p++;

    // En passant: kept only where a capture there is possible, else none.
    if (*p && *p != '-' && p[1]) {
        const char f = p[0], r = p[1];
        if (f >= 'a' && f <= 'h' && r >= '1' && r <= '8') {
            const int ep = (f - 'a') + 8 * (r - '1');
            if (ep_square_usable(b, out->side, ep)) {
                // The square and its key change together, so an unusable en-passant field gives
                // the same key as '-'.
                b->ep_square = (int8_t)ep;
                b->key ^= zobrist_keys[ZOBRIST_EP + ep];
            }
        }
    }
    recount_material(b);

    for (int c = 0; c < 2; c++) {
        const uint64_t units = b->by_colour[c];
        const uint64_t kings = units & b->by_kind[KIND_KING];
        // This must come before the attack tests below, which call highest_square on the king
        // sets; that is undefined for an empty set.
        if (popcount64(kings) != 1) return FEN_KING_COUNT;
        const uint64_t pawns = units & b->by_kind[KIND_PAWN];
        if (pawns & BACK_RANKS) return FEN_PAWN_ON_BACK_RANK;
        if (popcount64(pawns) > 8) return FEN_TOO_MANY_PAWNS;
        if (popcount64(units) > 16) return FEN_TOO_MANY_PIECES;
    }
    // The shift binds tighter than the XOR: side 0x80 gives 1, then index 0.
    const int them = out->side >> 7 ^ 1;
    const int their_king = highest_square(b->by_colour[them] & b->by_kind[KIND_KING]);
    // Here the side to move could capture the king at once, so the position is refused. A check on
    // the side to move is legal and is only recorded in in_check.
    if (square_attacked(b, their_king, out->side)) return FEN_SIDE_NOT_TO_MOVE_IN_CHECK;
    const int our_king = highest_square(b->by_colour[them ^ 1] & b->by_kind[KIND_KING]);
    b->in_check = (uint8_t)square_attacked(b, our_king, out->side ^ COLOUR_BLACK);
    return FEN_OK;
}
}  // namespace

const char* fen_error_text(fen_error_t error) {
    switch (error) {
        case FEN_OK: return "ok";
        case FEN_EMPTY: return "no position given";
        case FEN_PLACEMENT_OVERFLOW: return "placement is not eight ranks of eight squares";
        case FEN_KING_COUNT: return "each side needs exactly one king";
        case FEN_PAWN_ON_BACK_RANK: return "pawn on the first or last rank";
        case FEN_TOO_MANY_PAWNS: return "more than 8 pawns of one colour";
        case FEN_TOO_MANY_PIECES: return "more than 16 pieces of one colour";
        case FEN_SIDE_NOT_TO_MOVE_IN_CHECK: return "the side not to move is in check";
    }
    // Reached only for a value outside the enumeration.
    return "unknown";
}

// Runs the full parse into a local record and keeps only the verdict, so it agrees with
// setup_from_fen on every text.
fen_error_t check_fen(const char* text) {
    parsed_fen_t parsed;
    return parse_fen(text, &parsed);
}

fen_error_t setup_from_fen(game_t* game, const char* text) {
    parsed_fen_t parsed;
    const fen_error_t err = parse_fen(text, &parsed);
    if (err != FEN_OK) return err;
    game->ply_count = 0;
    // cur must point at the bottom of the stack before the board is copied through it.
    game->cur = game->board_stack;
    *game->cur = parsed.board;
    game->side = (uint8_t)parsed.side;
    game->halfmove_clock[0] = 0;
    memset(game->repetition_counts, 0, sizeof(game->repetition_counts));
    // The starting position counts as its own first occurrence. The low 16 bits of the key pick
    // the slot, so this has to follow the board copy.
    game->repetition_counts[game->cur->key & 0xFFFF] = 1;
    return FEN_OK;
}

// The longest text is 71 characters of placement, 3 for the side and its blanks, 4 castling
// letters, a blank and 2 for en passant: 81, plus the terminator.
char* format_position(const game_t* game, char* buffer) {
    const board_t* b = game->cur;
    char* out = buffer;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int code = piece_on(b, rank * 8 + file);
            if (!code) {
                empty++;
                continue;
            }
            // A run of empty squares is written only when a piece or the end of the rank closes
            // it, so each run becomes a single digit.
            if (empty) *out++ = (char)('0' + empty);
            empty = 0;
            const char letter = piece_letters[piece_kind_index[code & 0x3F]][0];
            *out++ = (code & COLOUR_BLACK) ? (char)tolower(letter) : letter;
        }
        if (empty) *out++ = (char)('0' + empty);
        if (rank) *out++ = '/';
    }
    *out++ = ' ';
    *out++ = game->side ? 'b' : 'w';
    *out++ = ' ';
    const char order[4] = {'K', 'Q', 'k', 'q'};
    // castle_masks goes white king side, black king side, white queen side, black queen side; this
    // maps the FEN order KQkq onto it.
    const int mask_of[4] = {0, 2, 1, 3};
    char* castling = out;
    // A right is written only when both its king and rook squares are still in unmoved; the pieces
    // themselves are not looked at.
    for (int i = 0; i < 4; i++)
        if ((castle_masks[mask_of[i]] & ~b->unmoved) == 0) *out++ = order[i];
    if (out == castling) *out++ = '-';
    *out++ = ' ';
    // Square 0 (a1) can stand for none because en-passant squares lie only on ranks 3 and 6.
    if (b->ep_square) {
        *out++ = square_names[b->ep_square][0];
        *out++ = square_names[b->ep_square][1];
    } else {
        *out++ = '-';
    }
    *out = 0;
    return buffer;
}

// Replaces any existing content at path. If the file cannot be opened, nothing is written and the
// caller is not told.
void write_epd_snapshot(const game_t* game, const char* path) {
    FILE* f = fopen(path, "w");
    if (!f) return;
    char line[128];
    fprintf(f, "%s\n", format_position(game, line));
    fclose(f);
}
