// Words of a command line: separated by any run of blanks, tabs or carriage
// returns, as the protocol allows.
#include <strings.h>

#include <cstring>

#include "uci/uci.h"

bool uci_is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

const char* uci_skip_blanks(const char* p) {
    while (uci_is_blank(*p)) p++;
    return p;
}

const char* uci_next_word(const char* p) {
    while (*p && !uci_is_blank(*p)) p++;
    return uci_skip_blanks(p);
}

bool uci_word_is(const char* p, const char* word) {
    const size_t n = strlen(word);
    return strncasecmp(p, word, n) == 0 && (p[n] == '\0' || uci_is_blank(p[n]));
}

const char* uci_command_text(char* line) {
    size_t n = strlen(line);
    while (n > 0 && uci_is_blank(line[n - 1])) line[--n] = '\0';
    return uci_skip_blanks(line);
}
