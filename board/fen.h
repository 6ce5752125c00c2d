// FEN set-up, its check, and the one-line EPD snapshot.
#pragma once

#include "board/board.h"
#include "search/game.h"

// Why a FEN text cannot be a searchable position; FEN_OK when it can.
enum fen_error_t {
    FEN_OK = 0,
    FEN_EMPTY,
    FEN_PLACEMENT_OVERFLOW,
    FEN_KING_COUNT,
    FEN_PAWN_ON_BACK_RANK,
    FEN_TOO_MANY_PAWNS,
    FEN_TOO_MANY_PIECES,
    FEN_SIDE_NOT_TO_MOVE_IN_CHECK,
};

const char* fen_error_text(fen_error_t error);

// Checks the text without touching any game.
fen_error_t check_fen(const char* text);

// Sets the game to the position when the text is a usable one and
// returns FEN_OK; otherwise returns the reason and leaves the game as it was.
fen_error_t setup_from_fen(game_t* game, const char* text);

// Writes the current position as a FEN text (placement, side, castling,
// en passant) into buffer, which holds at least 100 bytes.
char* format_position(const game_t* game, char* buffer);

void write_epd_snapshot(const game_t* game, const char* path);
