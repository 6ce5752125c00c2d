// Runs a built engine program as a GUI does: its standard input, output and
// error on pipes, in a temporary working folder of its own. Every wait is
// bounded, so a program that hangs fails the test instead of stopping it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Generous: the machines running the tests are shared and noisy.
constexpr int ENGINE_REPLY_MS = 20000;

struct engine_process_t {
    pid_t pid = -1;
    int to_engine = -1;
    int from_engine = -1;
    int errors = -1;
    std::string folder;
    std::string pending;  // output read but not yet taken as lines
    std::string error_text;
    std::vector<std::string> transcript;  // every line read, for failure messages
    bool exited = false;
    int exit_status = -1;
};

inline std::string engine_transcript(const engine_process_t& e) {
    std::string all;
    for (const auto& line : e.transcript) all += "  < " + line + "\n";
    return all;
}

inline int64_t engine_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Starts the program in a fresh temporary folder. The test fails when it
// cannot be started.
inline bool start_engine(engine_process_t& e, const char* path) {
    char folder[] = "/tmp/vesk-test-XXXXXX";
    if (!mkdtemp(folder)) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return false;
    }
    e.folder = folder;
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) {
        ADD_FAILURE() << "cannot make pipes";
        return false;
    }
    // A dead engine must show up as a failed write, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    e.pid = fork();
    if (e.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(folder) != 0) _exit(126);
        execl(path, path, (char*)nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    e.to_engine = in[1];
    e.from_engine = out[0];
    e.errors = err[0];
    fcntl(e.errors, F_SETFL, O_NONBLOCK);
    return e.pid > 0;
}

// Sends one line (a newline is added).
inline bool send_line(engine_process_t& e, const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(e.to_engine, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

// Closes the engine's standard input: end of input.
inline void close_input(engine_process_t& e) {
    if (e.to_engine >= 0) close(e.to_engine);
    e.to_engine = -1;
}

inline void drain_errors(engine_process_t& e) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(e.errors, buffer, sizeof buffer)) > 0) e.error_text.append(buffer, (size_t)n);
}

// The next output line (without its newline), or none when none arrives
// within timeout_ms or the program closed its output.
inline std::optional<std::string> read_engine_line(engine_process_t& e, int timeout_ms = ENGINE_REPLY_MS) {
    const int64_t deadline = engine_now_ms() + timeout_ms;
    for (;;) {
        const size_t newline = e.pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = e.pending.substr(0, newline);
            e.pending.erase(0, newline + 1);
            e.transcript.push_back(line);
            return line;
        }
        const int64_t left = deadline - engine_now_ms();
        if (left <= 0) return std::nullopt;
        pollfd fds[2] = {{e.from_engine, POLLIN, 0}, {e.errors, POLLIN, 0}};
        if (poll(fds, 2, (int)left) <= 0) continue;
        if (fds[1].revents) drain_errors(e);
        if (fds[0].revents) {
            char buffer[4096];
            const ssize_t n = read(e.from_engine, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            e.pending.append(buffer, (size_t)n);
        }
    }
}

// Reads lines until one satisfies the test; every line read before it is
// appended to skipped (when given). None when the wait runs out.
template <typename Test>
std::optional<std::string> read_until(engine_process_t& e, Test test, std::vector<std::string>* skipped = nullptr,
                                      int timeout_ms = ENGINE_REPLY_MS) {
    const int64_t deadline = engine_now_ms() + timeout_ms;
    for (;;) {
        const int64_t left = deadline - engine_now_ms();
        if (left <= 0) return std::nullopt;
        auto line = read_engine_line(e, (int)left);
        if (!line) return std::nullopt;
        if (test(*line)) return line;
        if (skipped) skipped->push_back(*line);
    }
}

inline bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Lines that arrive within quiet_ms, stopping at the first pause that long.
inline std::vector<std::string> read_lines_for(engine_process_t& e, int quiet_ms) {
    std::vector<std::string> lines;
    while (auto line = read_engine_line(e, quiet_ms)) lines.push_back(*line);
    return lines;
}

// Waits for the program to end; true when it did within timeout_ms.
inline bool wait_for_exit(engine_process_t& e, int timeout_ms = ENGINE_REPLY_MS) {
    const int64_t deadline = engine_now_ms() + timeout_ms;
    while (!e.exited) {
        int status = 0;
        const pid_t r = waitpid(e.pid, &status, WNOHANG);
        if (r == e.pid) {
            e.exited = true;
            e.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (engine_now_ms() >= deadline) return false;
        usleep(5000);
    }
    drain_errors(e);
    return true;
}

// A file the program wrote into its folder, or none.
inline std::optional<std::string> engine_file(const engine_process_t& e, const char* name) {
    std::ifstream in(e.folder + "/" + name);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ends the program (killing it when it does not end by itself) and removes
// its folder.
inline void stop_engine(engine_process_t& e) {
    if (e.pid > 0 && !e.exited) {
        close_input(e);
        if (!wait_for_exit(e, 5000)) {
            kill(e.pid, SIGKILL);
            wait_for_exit(e, 5000);
        }
    }
    for (int* fd : {&e.to_engine, &e.from_engine, &e.errors})
        if (*fd >= 0) close(*fd), *fd = -1;
    if (!e.folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(e.folder, ignored);
        e.folder.clear();
    }
}

// The program for the duration of a test, stopped at its end.
struct scoped_engine_t {
    engine_process_t e;
    explicit scoped_engine_t(const char* path) { start_engine(e, path); }
    ~scoped_engine_t() { stop_engine(e); }
    scoped_engine_t(const scoped_engine_t&) = delete;
    scoped_engine_t& operator=(const scoped_engine_t&) = delete;
};
