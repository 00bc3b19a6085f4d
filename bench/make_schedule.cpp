// Writes a large deterministic CP932 schedule file for the search benchmark:
//   make_schedule FILE MEGABYTES
// Lines "month/day/year TAB text" with CR LF, years 1990-2005, Japanese record texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const Texts[] = {
    "\x89\xEF\x8B"
    "c",                                         // 会議
    "\x8E\x95\x88\xE3\x8E\xD2",                  // 歯医者
    "\x91\xC5\x82\xBF\x8D\x87\x82\xED\x82\xB9",  // 打ち合わせ
    "\x8Fo\x92\xA3\x81i\x91\xE5\x8D\xE3\x81j",   // 出張（大阪）
    "\x92"
    "a\x90\xB6\x93\xFA",         // 誕生日
    "\x94\x83\x82\xA2\x95\xA8",  // 買い物
    "\x92\xE8\x97\xE1\x83~\x81[\x83"
    "e\x83"
    "B\x83\x93\x83O",              // 定例ミーティング
    "\x83S\x83~\x82\xCC\x93\xFA",  // ゴミの日
    "\x89p\x89\xEF\x98"
    "b",                                 // 英会話
    "\x92\xF7\x82\xDF\x90\xD8\x82\xE8",  // 締め切り
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_schedule FILE MEGABYTES\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    const uint64_t target = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
    uint64_t written = 0;
    uint32_t seed = 1996;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::string line;
    while (written < target) {
        line = std::to_string(next() % 12 + 1) + "/" + std::to_string(next() % 28 + 1) + "/" +
               std::to_string(1990 + next() % 16) + "\t" + Texts[next() % 10];
        if (next() % 3 == 0)
            line +=
                std::string(" ") + Texts[next() % 10] + " " + std::to_string(next() % 24) + ":00";
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        written += line.size();
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
