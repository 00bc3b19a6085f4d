// Compile-time benchmark: builds one large generated pattern with the grep component (as sjgrep
// compiles it) and prints the time, the DFA's size and the process's peak memory, or the error.
//   compile_pattern CASE        one case per process, so that the peak memory is the case's own
//   compile_pattern --list      the case names
// bench/compile runs every case several times and prints a table.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "grep/Grep.h"
#include "platform/Cp932.h"
#include "regex/RegExpError.h"

namespace {

// Deterministic letters and words, the same on every run.
struct Letters {
    uint32_t Seed = 1996;
    char Next() {
        Seed = Seed * 1103515245u + 12345u;
        return static_cast<char>('a' + (Seed >> 16) % 26);
    }
    std::string Text(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += Next();
        return s;
    }
};

std::string Repeat(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

std::string Words(size_t count) {
    Letters letters;
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) s += '|';
        s += letters.Text(3 + letters.Seed % 8);
    }
    return s;
}

const std::vector<std::pair<const char*, std::function<std::string()>>>& Cases() {
    static const std::vector<std::pair<const char*, std::function<std::string()>>> cases = {
        {"literal-60k", [] { return Letters().Text(60000); }},
        {"words-10k", [] { return Words(10000); }},
        {"explode-20", [] { return "(a|b)*a" + Repeat("(a|b)", 20); }},
        {"explode-25", [] { return "(a|b)*a" + Repeat("(a|b)", 25); }},
        {"explode-wide", [] { return "(a|b)*a" + Repeat("(a|b)" + Repeat("(y?)", 50), 20); }},
        {"literal-100k", [] { return Letters().Text(100000); }},
        {"class-100k", [] { return "[" + Letters().Text(100000) + "]"; }},
        {"union-65k", [] { return Repeat("a|", 65000); }},
        {"nesting-100k", [] { return Repeat("(", 100000) + "a" + Repeat(")", 100000); }},
        {"literal-1m", [] { return Letters().Text(1 << 20); }},
    };
    return cases;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& c : Cases()) std::printf("%s\n", c.first);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: compile_pattern CASE | --list\n");
        return 2;
    }
    for (const auto& c : Cases()) {
        if (std::strcmp(argv[1], c.first) != 0) continue;
        const std::string pattern = c.second();
        TGrep grep(nullptr);
        auto start = std::chrono::steady_clock::now();
        std::string outcome;
        try {
            grep.SetRegExp(pattern);
            outcome = std::to_string(grep.CurrentDFA().StateList.size()) + " states";
        } catch (const ERegExpParser& e) {
            outcome = "error at " + std::to_string(e.ErrorPos) + ": " + Cp932ToUtf8(e.what());
        } catch (const std::exception& e) {
            outcome = std::string("error: ") + e.what();
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%-14s %8.3f s %7ld MB  %s\n", c.first, seconds, usage.ru_maxrss / 1024,
                    outcome.c_str());
        return 0;
    }
    std::fprintf(stderr, "compile_pattern: unknown case \"%s\"\n", argv[1]);
    return 2;
}
