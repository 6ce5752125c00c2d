// Replay of a "position" move list onto the game record.
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "uci/uci.h"

namespace {

// The move's text as the GUI sent it, for the message: four characters and
// a promotion letter.
void sent_move_text(const char* p, char* out) {
    int n = 0;
    while (n < 4 && p[n] && p[n] != ' ' && p[n] != '\t') {
        out[n] = p[n];
        n++;
    }
    if (n == 4 && p[4] && strchr("qrbn", p[4])) out[n++] = p[4];
    out[n] = '\0';
}

void report_refused(const char* p, const char* why) {
    char text[8];
    sent_move_text(p, text);
    printf("info string illegal move %s (%s): the moves before it are played\n", text, why);
}

// Plays the moves of text until its end or the first move that is not legal.
void replay_text(game_t* game, const char* text) {
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) return;
        move_list_t list;
        generate_moves(&list, game->cur, game->side);
        const int i = find_coord_move(&list, p);
        if (i < 0) {
            print_move_list(&list, stderr);
            report_refused(p, "no such move");
            return;
        }
        const char* start = p;
        p += 4;
        // A promotion letter belongs to the move.
        if (move_promotion(list.moves[i]) && *p) p++;
        if (make_move(game, list.moves[i]) == MOVE_REFUSED) {
            report_refused(start, "the game is too long");
            return;
        }
        if (mover_in_check(game)) {
            unmake_move(game);
            report_refused(start, "the king would be attacked");
            return;
        }
    }
}

}  // namespace

void uci_replay_moves(game_t* game, const char* text) {
    while (game->ply_count > 0) unmake_move(game);
    memset(game->repetition_counts, 0, sizeof(game->repetition_counts));
    game->repetition_counts[game->cur->key & 0xFFFF] = 1;
    if (text) replay_text(game, text);
    write_epd_snapshot(game, "uci_next.epd");
}
