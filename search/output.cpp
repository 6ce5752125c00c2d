#include "search/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

output_fn_t default_log_fn = nullptr;
output_fn_t default_info_fn = nullptr;
output_fn_t default_post_fn = nullptr;
char* out_buf = nullptr;

// One byte short of the buffer, so a call writes at most 65534 characters.
constexpr size_t OUT_PRINTF_LIMIT = LINE_BUFFER_SIZE - 1;

void init_output_channels() {
    default_log_fn = printf;
    default_info_fn = nullptr;
}

void set_default_log_fn(output_fn_t fn) { default_log_fn = fn; }
void set_default_post_fn(output_fn_t fn) { default_post_fn = fn; }
void set_default_info_fn(output_fn_t fn) { default_info_fn = fn; }

void alloc_output_buffer() {
    if (out_buf) return;
    out_buf = (char*)malloc(LINE_BUFFER_SIZE);
    if (!out_buf) {
        fputs("vesk: cannot allocate the output buffer\n", stderr);
        exit(EXIT_FAILURE);
    }
    out_buf[0] = '\0';
}

int out_printf(const char* format, ...) {
    // Tests and tools reach here without a main that allocated the buffer.
    if (!out_buf) alloc_output_buffer();
    va_list args;
    va_start(args, format);
    vsnprintf(out_buf, OUT_PRINTF_LIMIT, format, args);
    va_end(args);
    return printf("%s", out_buf);
}

char* strip_newline(char* line) {
    if (!line) return line;
    char* newline = strchr(line, '\n');
    if (newline) *newline = '\0';
    return line;
}

bool line_matches(const char* line, const char* word, match_kind_t kind) {
    // An empty word would shadow every later word of a table.
    if (!line || !word || !word[0]) return false;
    switch (kind) {
        case MATCH_EXACT:
            return strcmp(line, word) == 0;
        case MATCH_SUBSTRING:
            return strstr(line, word) != nullptr;
        case MATCH_AT_START:
            // The first occurrence starts the line exactly when the line starts with the word.
            return strncmp(line, word, strlen(word)) == 0;
        case MATCH_FIRST_CHAR:
            return line[0] == word[0];
        case MATCH_FIRST_WORD: {
            const size_t length = strlen(word);
            if (strncmp(line, word, length) != 0) return false;
            const char next = line[length];
            return next == '\0' || next == ' ' || next == '\t' || next == '\r';
        }
    }
    return false;
}
