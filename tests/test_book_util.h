// Helpers for the opening-book and PGN tests: a temporary folder per test,
// files of given bytes, the fixture folder, and running the developer tool.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "test_support.h"

namespace book_test {

// A folder of its own for each test (tests run in parallel, from several
// builds at once), removed with its files at the end.
struct temp_dir_t {
    std::string path;
    temp_dir_t() {
        std::string pattern = testing::TempDir() + "vesk-book-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
        EXPECT_FALSE(path.empty()) << "no temporary folder";
    }
    ~temp_dir_t() {
        if (path.empty()) return;
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* e = readdir(dir)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") unlink((path + "/" + name).c_str());
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    }
    temp_dir_t(const temp_dir_t&) = delete;
    temp_dir_t& operator=(const temp_dir_t&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline void write_bytes(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
}

inline std::string read_bytes(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
    return out;
}

// An entry's 16 bytes as the format lays them out, big-endian field by field.
inline std::string entry_bytes(const book_entry_t& e) {
    std::string out;
    auto put = [&out](uint64_t v, int n) {
        for (int i = n - 1; i >= 0; i--) out += (char)((v >> (8 * i)) & 0xFF);
    };
    put(e.key, 8);
    put(e.move, 2);
    put(e.weight, 2);
    put(e.learn, 4);
    return out;
}

inline std::string book_bytes(const std::vector<book_entry_t>& entries) {
    std::string out;
    for (const book_entry_t& e : entries) out += entry_bytes(e);
    return out;
}

// A fixture under tests/data.
inline std::string data_path(const std::string& name) {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "data/" + name;
}

// Descriptors this process holds open.
inline int open_descriptors() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) n++;
        closedir(dir);
    }
    return n;
}

struct tool_result_t {
    int status;
    std::string output;  // standard output and standard error
};

// Runs vesk-tool with the words, each quoted for the shell. The tool reads
// no input here, so the run ends on its own.
inline tool_result_t run_tool(const std::vector<std::string>& words) {
    std::string command = "'" VESK_TOOL_PATH "'";
    for (const std::string& w : words) command += " '" + w + "'";
    tool_result_t result{-1, ""};
    result.output = run_command(command + " </dev/null 2>&1", &result.status);
    return result;
}

}  // namespace book_test
