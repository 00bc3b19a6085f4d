// Helpers shared by the test suites: a private temporary directory that is also the current
// directory while a test runs, and byte-exact file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Each test runs in its own temporary directory, which is current while it runs.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "sjtest-XXXXXX").string();
        Dir = mkdtemp(pattern.data());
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
