#include "book/pgn.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "search/lifecycle.h"

namespace {

// One read takes at most LINE_BUFFER_SIZE - 2 characters, so a joined tag
// line still has room to grow.
constexpr int LINE_READ_LIMIT = LINE_BUFFER_SIZE - 1;

bool is_white(char c) { return isspace((unsigned char)c) != 0; }
bool is_digit(char c) { return isdigit((unsigned char)c) != 0; }

// The next line; false at the end of the file or on a read error. A last
// line without a newline is read too: files cut that way keep their moves.
bool read_line(FILE* file, char* line) { return fgets(line, LINE_READ_LIMIT, file) != nullptr; }

// A tag line that does not end with ']' gets the following lines appended
// until it does, the buffer is full or the file ends.
void join_tag_lines(FILE* file, char* line) {
    size_t length = strlen(line);
    while (length > 0 && line[length - 1] != ']') {
        const size_t room = (size_t)LINE_BUFFER_SIZE - length;
        if (room < 2) return;  // fgets would read nothing and never reach the end
        char* tail = line + length;
        if (!fgets(tail, (int)room, file)) {
            *tail = 0;
            return;
        }
        const bool at_end = feof(file) != 0;
        trim_line_end(tail);
        length += strlen(tail);
        if (at_end) return;
    }
}

// The text between the first quotation mark after the word and the next
// one, with its length; none when the word or either mark is missing.
char* quoted_after(char* line, const char* word, size_t* length) {
    char* at = strstr(line, word);
    if (!at) return nullptr;
    char* open = strchr(at + strlen(word), '"');
    if (!open) return nullptr;
    char* close = strchr(open + 1, '"');
    if (!close) return nullptr;
    *length = (size_t)(close - open - 1);
    return open + 1;
}

void take_name(char** name, char* line, const char* word) {
    size_t length = 0;
    const char* value = quoted_after(line, word, &length);
    if (!value) return;
    free(*name);
    *name = strndup(value, length);
}

// The tag words are looked for anywhere in any line: a later line that holds
// one replaces the earlier value.
void scan_tags(game_t* game, char* line) {
    size_t length = 0;
    if (char* fen = quoted_after(line, "FEN", &length)) {
        // Cut at the closing mark: the later scans of this line stop there.
        fen[length] = 0;
        setup_from_fen(game, fen);
    }
    take_name(&game->white_name, line, "White");
    take_name(&game->black_name, line, "Black");
}

// Makes the moves of one line of move text; false when the load ends there
// (a token that is no move, or a move the stacks have no room for).
bool read_moves(game_t* game, char* line) {
    int depth = 0;
    char* p = line;
    while (*p) {
        if (is_digit(*p)) {
            // A move number; without a '.' (a result such as 1-0) the rest
            // of the line is dropped.
            char* dot = strchr(p, '.');
            if (!dot) return true;
            p = dot + 1;
        }
        while (*p && is_white(*p)) p++;
        if (!*p) return true;
        // Braces count only at the start of a token.
        if (*p == '{') {
            depth++;
            p++;
        }
        if (*p == '}') {
            depth--;
            p++;
        }
        char* end = p;
        while (*end && !is_white(*end)) end++;
        const bool line_done = *end == 0;
        *end = 0;
        if (depth == 0) {
            const move_t move = parse_move_text(game, p);
            if (!move || make_move(game, move) == MOVE_REFUSED) return false;
        }
        if (line_done) return true;
        p = end + 1;
    }
    return true;
}

}  // namespace

char* trim_line_end(char* line) {
    if (!line) return nullptr;
    char* end = strchr(line, '\n');
    if (!end) return line;
    // A carriage return before the newline belongs to the line end, so that
    // the empty lines of files written with CR LF read as empty.
    if (end > line && end[-1] == '\r') end--;
    *end = 0;
    while (end - 1 > line && is_white(end[-1])) *--end = 0;
    return line;
}

void read_pgn_game(game_t* game, FILE* file) {
    if (!game || !file) return;
    char* line = (char*)malloc(LINE_BUFFER_SIZE);
    if (!line) return;
    // Tag lines until the first empty line, move text until the second.
    bool in_moves = false;
    while (read_line(file, line)) {
        trim_line_end(line);
        if (!*line) {
            if (in_moves) break;
            in_moves = true;
            continue;
        }
        if (line[0] == '[') join_tag_lines(file, line);
        scan_tags(game, line);
        if (in_moves && !read_moves(game, line)) break;
    }
    free(line);
}

game_t* load_pgn_game(const char* path) {
    if (!path) return nullptr;
    FILE* file = fopen(path, "r");
    if (!file) return nullptr;
    game_t* game = create_game();
    init_game(game);
    read_pgn_game(game, file);
    fclose(file);
    return game;
}
