// Helpers shared by the test suites: a private temporary directory that is also the current
// directory while a test runs, and byte-exact file helpers. Portable: the Windows build's tests
// use them under Wine as the Linux ones do.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/Cp932.h"

// Readable Japanese in tests: UTF-8 source text to the CP932 bytes the program works with.
inline std::string Sj(const std::string& utf8) {
    return Utf8ToCp932(utf8);
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new directory of its own below the system's temporary directory ("sjtest-k3x9q2ab"), made
// with the standard library alone (no mkdtemp on Windows): a name taken already is passed over.
inline std::filesystem::path MakeTemporaryDirectory() {
    static std::mt19937_64 random(std::random_device{}());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
        std::string name = "sjtest-";
        for (int i = 0; i < 8; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) return base / name;
        if (error || attempt == 100)
            throw std::filesystem::filesystem_error("no temporary directory", base, error);
    }
}

// Each test runs in its own temporary directory, which is current while it runs.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Previous = std::filesystem::current_path();
        Dir = MakeTemporaryDirectory();
        std::filesystem::current_path(Dir);
    }
    void TearDown() override {
        std::filesystem::current_path(Previous);
        std::error_code ignored;
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(Dir, ignored);
    }
    std::filesystem::path Previous;
    std::filesystem::path Dir;
};
