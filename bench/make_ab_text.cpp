// Writes a deterministic CP932 text for bench/big_automata, whose patterns have complete DFAs
// too large to build:
//   make_ab_text FILE MEGABYTES
// Each line mixes runs of "a" and "b" of every length up to 40 (so that "(a|b)*a(a|b){n}"
// matches some lines for every n up to 30 and most attempts die young), ASCII words, and the
// characters of the two refused patterns of a differential against another grep (full-width and
// half-width katakana, kanji, brackets, "|", "^", "."), LF line ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Cp932.h"

namespace {

const char* const Pieces[] = {
    "Z",  "－",   "タ", "c",  "イ",   "9",   "Cイ",    "日",   ".",    "ツ9",   "能", "ﾝ",    "ポ",
    "｣",  "予",   "A",  "^",  "ィ",   "B",   "あ",     "|",    "十",   "ｰ",     ")",  "0",    " ",
    "ミ", "word", "x",  "yz", "会議", "c.c", "ツ9能ﾝ", "Aタ^", "B あ", "Z－タ", " c", "イ.9",
};

uint64_t State = 88172645463325252ull;
uint64_t Next() {  // xorshift: the same file on every machine
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_ab_text FILE MEGABYTES\n");
        return 2;
    }
    const uint64_t bytes = std::strtoull(argv[2], nullptr, 10) * 1000000;
    std::vector<std::string> pieces;
    for (const char* piece : Pieces) pieces.push_back(Utf8ToCp932(piece));
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::string line;
    uint64_t written = 0;
    while (written < bytes) {
        line.clear();
        for (uint64_t k = Next() % 12; k > 0; --k) {
            if (Next() % 3 == 0) {
                // A run of "a" and "b": mostly short, now and then long.
                uint64_t length = Next() % 8 == 0 ? Next() % 41 : Next() % 6;
                for (uint64_t i = 0; i < length; ++i) line += "ab"[Next() % 2];
            } else {
                line += pieces[Next() % pieces.size()];
            }
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        written += line.size();
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
