/*
 * Turns raw descriptor reads into lines and keeps a separate queue of lines put off until later.
 * Reading drains in_buf before calling refill, while polling looks at the closed flag, then the
 * buffer, then the descriptor. All state is file-wide and unlocked, and the reader does not
 * consult the queue, so callers must take deferred lines first to keep arrival order.
 */
#include "search/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

namespace {

int input_fd = STDIN_FILENO;
bool closed = false;
// Bytes read from the descriptor but not yet handed out.
char in_buf[4096];
int in_pos = 0;
int in_len = 0;
std::deque<std::string> deferred;

// Half a line in the buffer does not count, so polling then depends on the descriptor.
bool buffered_line() { return in_pos < in_len && memchr(in_buf + in_pos, '\n', (size_t)(in_len - in_pos)); }

bool descriptor_ready(timeval* timeout) {
    for (;;) {
        // The set is rebuilt on each pass because select overwrites it.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(input_fd, &set);
        const int n = select(input_fd + 1, &set, nullptr, nullptr, timeout);
        if (n < 0 && errno == EINTR) continue;
        // A failed select reports input, so a search polled on it stops.
        if (n < 0) return true;
        return FD_ISSET(input_fd, &set) != 0;
    }
}

// Refills the buffer; false at end of input.
bool refill() {
    // Overwrites in_buf from the start, so it may only be called once every buffered byte has been
    // consumed.
    for (;;) {
        const ssize_t n = read(input_fd, in_buf, sizeof in_buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed = true;
            return false;
        }
        in_pos = 0;
        in_len = (int)n;
        return true;
    }
}

}  // namespace

bool input_waiting() {
    if (closed || buffered_line()) return true;
    timeval zero = {0, 0};
    return descriptor_ready(&zero);
}

int read_input_line(char* buffer, int size) {
    int n = 0;
    for (;;) {
        while (in_pos < in_len) {
            const char ch = in_buf[in_pos++];
            if (ch == '\n') {
                buffer[n] = '\0';
                return n;
            }
            buffer[n++] = ch;
            // The rest of a long line stays buffered. With size 5, "quit" fills the buffer before
            // its newline is seen, so the next call returns an empty line of length 0.
            if (n == size - 1) {
                buffer[n] = '\0';
                return n;
            }
        }
        if (closed || !refill()) {
            buffer[n] = '\0';
            return n > 0 ? n : -1;
        }
    }
}

bool input_closed() { return closed; }

void wait_for_input() {
    if (!deferred.empty() || input_waiting()) return;
    descriptor_ready(nullptr);
}

void defer_line(const char* line) { deferred.emplace_back(line); }

bool take_deferred_line(char* buffer, int size) {
    if (deferred.empty()) return false;
    const std::string& line = deferred.front();
    // Unlike read_input_line, the part that does not fit is dropped with the queue entry.
    const size_t n = line.size() < (size_t)(size - 1) ? line.size() : (size_t)(size - 1);
    memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
    deferred.pop_front();
    return true;
}

size_t deferred_line_count() { return deferred.size(); }

bool line_available() { return !deferred.empty() || input_waiting(); }

void set_input_fd(int fd) {
    input_fd = fd;
    closed = false;
    in_pos = in_len = 0;
    deferred.clear();
}
