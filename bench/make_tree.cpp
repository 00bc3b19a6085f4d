// Writes a deterministic tree of CP932 text files for the -r rows of the search benchmark:
//   make_tree PROSE FOLDER COUNT [UTF8_EVERY]
// COUNT files of 2 to 200 KB (sizes spread evenly on a log scale, so most files are small as
// in a real folder of documents) cut at line ends from PROSE (a make_prose file, read round),
// in nested folders two and three levels deep. With UTF8_EVERY = N, every N-th file is saved
// as UTF-8 instead, with the byte order mark on every other one of those.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Cp932.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_tree PROSE FOLDER COUNT [UTF8_EVERY]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string prose((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (prose.size() < 400000) {
        std::fprintf(stderr, "make_tree: %s is too small\n", argv[1]);
        return 2;
    }
    const std::filesystem::path root = argv[2];
    const long count = std::atol(argv[3]);
    const long utf8Every = argc > 4 ? std::atol(argv[4]) : 0;
    uint64_t seed = 2026;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(seed >> 33);
    };
    size_t at = 0;
    for (long i = 0; i < count; ++i) {
        const double unit = next() / 2147483648.0;  // [0, 1)
        const size_t size = static_cast<size_t>(2000 * std::pow(100.0, unit));
        if (at + size + 1000 > prose.size()) at = 0;
        size_t end = prose.find('\n', at + size);
        if (end == std::string::npos) end = prose.size() - 1;
        std::string text = prose.substr(at, end + 1 - at);
        at = end + 1;
        std::filesystem::path dir =
            root / ("d" + std::to_string(i % 23)) / ("e" + std::to_string(i % 7));
        if (i % 3 == 0) dir /= "f" + std::to_string(i % 5);
        std::filesystem::create_directories(dir);
        if (utf8Every > 0 && i % utf8Every == 0) {
            text = Cp932ToUtf8(text);
            if (i / utf8Every % 2 == 0) text = "\xEF\xBB\xBF" + text;
        }
        std::ofstream out(dir / ("doc" + std::to_string(i) + ".txt"), std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return 0;
}
