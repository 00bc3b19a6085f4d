// Samples of every encoding through the built sjgrep, and Debian's Japanese manual pages (where
// the machine has them) converted into each encoding with iconv: sjgrep --encoding=auto finds
// in each file what grep finds in the page's UTF-8, and prints the table of how each was read.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class EncodingSamplesTest : public TempDirTest {};

// Each encoding: its label in the table, iconv's name, bytes put before the text, and the
// option sjgrep gets. iconv writes UTF-16 with its byte order mark (little-endian here) and
// UTF-16BE without one: a file without a mark is read as UTF-16 only when --encoding says so.
struct TEncodingRow {
    const char* Label;
    const char* Iconv;
    const char* Prefix;
    const char* Option;
};
const std::vector<TEncodingRow> Encodings = {
    {"CP932", "CP932", "", "--encoding=auto"},
    {"UTF-8", "UTF-8", "", "--encoding=auto"},
    {"UTF-8 with its mark", "UTF-8", "\xEF\xBB\xBF", "--encoding=auto"},
    {"UTF-16LE with its mark", "UTF-16", "", "--encoding=auto"},
    {"UTF-16BE with its mark", "UTF-16BE", "\xFE\xFF", "--encoding=auto"},
    {"UTF-16BE without a mark", "UTF-16BE", "", "--encoding=utf-16be"},
    {"EUC-JP", "EUC-JP", "", "--encoding=auto"},
    {"ISO-2022-JP", "ISO-2022-JP", "", "--encoding=auto"},
};

}  // namespace

TEST_F(EncodingSamplesTest, EveryEncodingIsSearched) {
    std::vector<std::pair<std::string, std::string>> samples = {
        {"own: schedule", "1996/3/15 会議の予定\nほかの行\n会議室は３階\n"},
        {"own: katakana", "データベースの会議\nｼｽﾃﾑ ﾃｽﾄ\n"},
    };
    // Debian's Japanese manual pages, decompressed, when the machine has them.
    if (fs::is_directory("/usr/share/man/ja/man1")) {
        int taken = 0;
        for (const auto& entry : fs::directory_iterator("/usr/share/man/ja/man1")) {
            const std::string path = entry.path().string();
            if (path.size() < 3 || path.substr(path.size() - 3) != ".gz" || taken >= 8) continue;
            CliResult text = RunCommand("zcat " + ShellQuote(path) + " 2>/dev/null");
            if (text.Exit != 0 || text.Out.find("の") == std::string::npos) continue;
            samples.emplace_back("man: " + entry.path().filename().string(), text.Out);
            ++taken;
        }
    }
    std::cout << "| sample | encoding | lines with の: grep on UTF-8 | sjgrep --encoding=auto |\n";
    for (const auto& [name, utf8] : samples) {
        WriteBytes("sample.utf8", utf8);
        for (const TEncodingRow& row : Encodings) {
            // Characters an encoding cannot hold are left out of its file (and of the count).
            WriteBytes("sample.enc", row.Prefix);
            RunCommand(std::string("iconv -c -f UTF-8 -t ") + row.Iconv +
                       " sample.utf8 >>sample.enc 2>/dev/null");
            RunCommand(
                std::string("tail -c +") + std::to_string(std::string(row.Prefix).size() + 1) +
                " sample.enc | iconv -f " + row.Iconv + " -t UTF-8 >sample.back 2>/dev/null");
            const std::string expected = RunCommand("LC_ALL=C.UTF-8 grep -c の sample.back").Out;
            const CliResult found = RunTool("cli/sjgrep", {row.Option, "-c", "の", "sample.enc"});
            std::cout << "| " << name << " | " << row.Label << " (" << row.Option << ") | "
                      << expected.substr(0, expected.size() - 1) << " | "
                      << found.Out.substr(0, found.Out.empty() ? 0 : found.Out.size() - 1)
                      << " |\n";
            EXPECT_EQ(found.Out, expected) << name << " in " << row.Label;
        }
    }
}

// --search-zip: gzip, bzip2 and xz files (and standard input) are searched decompressed, with
// the encoding decided on the decompressed text; several gzip streams one after another are one
// text; damaged data is an error that names the file.
TEST_F(EncodingSamplesTest, CompressedFilesAreSearchedDecompressed) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += i % 1000 == 0 ? "会議の予定 " + std::to_string(i) + "\n" : "line\n";
    WriteBytes("plain.txt", text);
    RunCommand("iconv -f UTF-8 -t CP932 plain.txt >sjis.txt");
    RunCommand("gzip -c plain.txt >a.gz; bzip2 -c sjis.txt >b.bz2; xz -c plain.txt >c.xz");
    RunCommand("gzip -c sjis.txt >d.gz; gzip -c sjis.txt >>d.gz");
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Out;
        int Exit;
    } cases[] = {
        {"gzip", {"--search-zip", "-c", "会議", "a.gz"}, "20\n", 0},
        {"bzip2 of CP932", {"--search-zip", "-c", "会議", "b.bz2"}, "20\n", 0},
        {"xz", {"--search-zip", "-c", "会議", "c.xz"}, "20\n", 0},
        {"two gzip streams", {"--search-zip", "-c", "会議", "d.gz"}, "40\n", 0},
        {"a plain file as it is", {"--search-zip", "-c", "会議", "plain.txt"}, "20\n", 0},
        {"the line printed",
         {"--search-zip", "-m1", "予定 1000", "a.gz"},
         "1001:会議の予定 1000\n",
         0},
        {"without the option", {"-c", "会議", "a.gz"}, "0\n", 1},
    };
    for (const auto& c : cases) {
        CliResult r = RunTool("cli/sjgrep", c.Args, true);
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
    }
    CliResult piped =
        RunCommand("cat c.xz | " + ToolCommand("cli/sjgrep", {"--search-zip", "-c", "会議"}));
    EXPECT_EQ(piped.Out, "20\n");
    // Damaged: the stream cut short.
    RunCommand("head -c 200 a.gz >cut.gz");
    CliResult cut = RunTool("cli/sjgrep", {"--search-zip", "-c", "会議", "cut.gz"}, true);
    EXPECT_EQ(cut.Exit, 2);
    EXPECT_NE(cut.Out.find("sjgrep: cut.gz: "), std::string::npos) << cut.Out;
}
