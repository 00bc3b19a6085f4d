// The tools speak the user's language: under a Japanese locale every line they print is
// Japanese (or a line no language changes, such as a usage synopsis), under the C locale
// English; sjre's dumps, error line included, are the same bytes in both.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/PatternErrors.h"
#include "platform/Cp932.h"
#include "platform/SystemErrors.h"
#include "platform/Translate.h"
#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A Japanese UTF-8 locale made once for the whole suite in a folder of its own (LOCPATH), as
// the machine may have none installed.
class ToolLanguageTest : public ::testing::Test {
  protected:
    // Runs once before any test of the suite. mkdtemp rewrites the XXXXXX in place, so it needs
    // the writable buffer from pattern.data(). localedef's output is thrown away, and only its
    // exit status decides which locales are marked as available.
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "sjlang-XXXXXX").string();
        LocaleDir = mkdtemp(pattern.data());
        std::string make =
            "localedef -i ja_JP -f UTF-8 " + LocaleDir.string() + "/ja_JP.UTF-8 >/dev/null 2>&1";
        // std::system gives 0 only when the shell command exited with 0, so a missing localedef or
        // an unknown ja_JP source leaves HaveJapanese false, and SetUp then skips every test.
        HaveJapanese = std::system(make.c_str()) == 0;
        std::string makeEuc =
            "localedef -i ja_JP -f EUC-JP " + LocaleDir.string() + "/ja_JP.eucJP >/dev/null 2>&1";
        // The && stops the EUC-JP localedef from running at all when the UTF-8 one has already
        // failed.
        HaveEucJp = HaveJapanese && std::system(makeEuc.c_str()) == 0;
    }
    // The error_code overload keeps a failed removal from throwing out of the suite's teardown.
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(LocaleDir, ignored);
    }
    void SetUp() override {
        // A skip in SetUp marks the test as skipped and its body never runs.
        if (!HaveJapanese) GTEST_SKIP() << "no Japanese locale can be made here";
    }

    // The tool's standard output and error together (or its output alone), under the locale.
    static CliResult Run(const std::string& locale, const std::string& tool,
                         const std::vector<std::string>& args, bool withErr = true) {
        // Unsetting LANGUAGE, LC_MESSAGES and LANG leaves LC_ALL as the only setting that picks
        // the language. LOCPATH sends glibc to the suite's own folder, and offscreen lets the Qt
        // tool start without a display. The locale goes in unquoted, so it must be a shell-safe
        // name such as C or ja_JP.UTF-8.
        std::string env =
            "env -u LANGUAGE -u LC_MESSAGES -u LANG QT_QPA_PLATFORM=offscreen LOCPATH=" +
            ShellQuote(LocaleDir.string()) + " LC_ALL=" + locale + " ";
        // With withErr false, standard error is discarded, so Out holds the tool's standard output
        // alone.
        return RunCommand(env + ToolCommand(tool, args) + (withErr ? " 2>&1" : " 2>/dev/null"));
    }

    // The members are static inline, so every test in the suite sees the folder and flags set once
    // in SetUpTestSuite.
    static inline fs::path LocaleDir;
    static inline bool HaveJapanese = false;
    static inline bool HaveEucJp = false;
};

// The non-blank lines, without their indent.
std::vector<std::string> Lines(const std::string& text) {
    // Only leading spaces are stripped; tabs and trailing spaces stay. For example, "  a b \n\n
    // \n" gives the single entry "a b ", because blank and space-only lines are dropped.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        size_t first = line.find_first_not_of(' ');  // indents differ with the script's widths
        if (first != std::string::npos) lines.push_back(line.substr(first));
    }
    return lines;
}

// Hiragana, full-width katakana or Japanese punctuation: what an English line never holds (the
// window's help names its button ﾌｧｲﾙ変換, in half-width katakana and kanji).
bool HasKana(const std::string& line) {
    // The bound i + 2 < size keeps a whole three-byte UTF-8 sequence inside the line. A lead pair
    // E3 80..83 encodes U+3000 to U+30FF, so "わ" (E3 82 8F) counts. A kanji such as 年 starts with
    // E5 and does not count on its own.
    for (size_t i = 0; i + 2 < line.size(); ++i) {
        unsigned char a = line[i], b = line[i + 1];
        if (a == 0xE3 && (b == 0x80 || b == 0x81 || b == 0x82 || b == 0x83)) return true;
    }
    return false;
}

// Args needs at least one element, since the test labels its failures with Args.front(). Exit is
// the status expected under both locales.
struct Case {
    std::string Tool;
    std::vector<std::string> Args;
    int Exit;
};

// Help requests must exit with 0, and usage or run-time errors with 2. The GUI tool's rows are
// present only in builds that define SJ_WITH_GUI.
const std::vector<Case> Cases = {
    {"cli/sjre", {"--help"}, 0},
    {"cli/sjre", {"tree", "--bogus", "a"}, 2},
    {"cli/sjre", {"tree"}, 2},
    {"cli/sjgrep", {"--help"}, 0},
    {"cli/sjgrep", {"--count=3", "a"}, 2},
    {"cli/sjgrep", {"a", "/nonexistent/missing.txt"}, 2},
    {"cli/sjgrep", {"a**", "/dev/null"}, 2},
    {"cli/sjgrep", {"-f", "/nonexistent/patterns", "/dev/null"}, 2},  // the system's text
    {"cli/scdconv", {"--help"}, 0},
    {"cli/scdconv", {"--year", "96", "x.scd"}, 2},
    {"cli/scdconv", {"-C", "/proc/version/year", "x.scd"}, 2},  // a folder that cannot be made
#ifdef SJ_WITH_GUI
    {"qt/fromv075tov08", {"--help"}, 0},
    {"qt/fromv075tov08", {"-x"}, 2},
#endif
};

// Each case is run under C and under ja_JP.UTF-8. An ASSERT failure on empty English output ends
// the whole test, not only that case, so the later cases go unchecked.
TEST_F(ToolLanguageTest, EveryLineInTheLocalesLanguage) {
    for (const Case& c : Cases) {
        std::string shown = c.Tool + " " + c.Args.front();
        CliResult english = Run("C", c.Tool, c.Args);
        CliResult japanese = Run("ja_JP.UTF-8", c.Tool, c.Args);
        EXPECT_EQ(english.Exit, c.Exit) << shown;
        EXPECT_EQ(japanese.Exit, c.Exit) << shown;
        std::vector<std::string> englishLines = Lines(english.Out);
        ASSERT_FALSE(englishLines.empty()) << shown;
        for (const std::string& line : englishLines)
            EXPECT_FALSE(HasKana(line)) << shown << ": " << line;
        bool someJapanese = false;
        for (const std::string& line : Lines(japanese.Out)) {
            // A Japanese line counts as untranslatable when it equals some English line once the
            // indents are removed, which is how a synopsis or an option name passes.
            bool untranslatable =
                std::find(englishLines.begin(), englishLines.end(), line) != englishLines.end();
            someJapanese = someJapanese || HasKana(line);
            EXPECT_TRUE(HasKana(line) || untranslatable) << shown << ": " << line;
        }
        EXPECT_TRUE(someJapanese) << shown;
    }
}

// scdconv's reports: under the Japanese locale the texts it has always printed, byte for byte;
// under C their English.
TEST_F(ToolLanguageTest, ScdconvReportsInTheLocalesLanguage) {
    // The working directory belongs to the whole process, and Run's child processes inherit it. So
    // the relative names and the -C folders below land under LocaleDir, which is removed at
    // teardown. create_directory returns false without throwing if the folder already exists.
    fs::path previous = fs::current_path();
    fs::path work = LocaleDir / "scdconv";
    fs::create_directory(work);
    fs::current_path(work);
    // The input is stored as CP932 bytes with CRLF endings. The expected Japanese reports are
    // UTF-8 because the locale is UTF-8.
    WriteBytes("old.scd", Utf8ToCp932("3/15/1996\t会議\r\n1/1/1997\t元旦\r\n"));
    WriteBytes("bad.scd", "1/1/1996\ta\n2/30/1996\tb\nx 1996\n1/2/1996\n");
    // The six lines are one good 1996 record, then one line each for a two-digit year, no year, a
    // full-width year, a year-first date and another year.
    WriteBytes("untaken.scd", Utf8ToCp932("3/15/1996\t会議\n3/16/96\ta\n3/17\tb\n"
                                          "3/18/１９９６\tc\n1996/3/19\td\n1/1/1997\te\n"));
    struct Row {
        std::vector<std::string> Args;
        int Exit;
        std::string English, Japanese;
    } rows[] = {
        // The figures that follow (with the folder's path) are compared as far as given.
        {{"old.scd"},
         0,
         "The conversion has finished\n1 record converted\n",
         "変換が終わりました\n変換したデータ: 1件\n"},
        {{"--year", "2001", "old.scd"},
         1,
         "There is no data of the year 2001!\n"
         "other years in the file (records): 1996 (1), 1997 (1)\n",
         "2001年のデータはありません！\n"
         "このファイルのほかの年（データの件数）: 1996年（1件）、1997年（1件）\n"},
        {{"--check", "bad.scd"},
         2,
         "line 2: there is no day 2/30/1996: \"2/30/1996<TAB>b\"\n"
         "line 3: the date is not \"month/day\" in numbers: \"x 1996\"\n"
         "line 4: warning: the line has no TAB, so its text is not converted: put a TAB between "
         "the date and the text: \"1/2/1996\"\n"
         "1996: records to convert: 2, day files: 2, lines of other years: 0\n"
         "lines without a TAB: 1 (warning)\n",
         "2行目: 1996年2月30日という日付はありません: 「2/30/1996<TAB>b」\n"
         "3行目: 日付が「月/日」の形の数字ではありません: 「x 1996」\n"
         "4行目: 警告: タブがないため、この行の文字は変換されません。日付と文字の間にタブを入れ"
         "てください: 「1/2/1996」\n"
         "1996年: 変換するデータ 2件、日ファイル 2個、ほかの年の行 0行\n"
         "タブのない行 1行（警告）\n"},
        {{"--check", "--list", "-C", "fresh", "untaken.scd"},
         0,
         "line 2: the year is written in full-width or two digits, so the line is not found: "
         "write it as 1996 in four ASCII digits: \"3/16/96<TAB>a\"\n"
         "line 3: the line does not hold the year 1996 in four digits, so it is not found: "
         "write the year into its date (3/17/1996): \"3/17<TAB>b\"\n"
         "line 4: the year is written in full-width or two digits, so the line is not found: "
         "write it as 1996 in four ASCII digits: \"3/18/１９９６<TAB>c\"\n"
         "line 5: the date is written year first: write it as month/day/year (3/15/1996): "
         "\"1996/3/19<TAB>d\"\n"
         "line 6: a record of another year: convert that year to take it: \"1/1/1997<TAB>e\"\n"
         "1996: records to convert: 1, day files: 1, lines of other years: 1\n"
         "lines not converted (no four-digit year): 1\n"
         "lines not converted (full-width or two-digit year): 2\n"
         "lines not converted (date written year first): 1\n"
         "other years in the file (records): 1997 (1)\n",
         "2行目: 年が全角か2桁で書かれているため見つかりません。半角4桁で「1996」と書いてくださ"
         "い: 「3/16/96<TAB>a」\n"
         "3行目: 行に4桁の年「1996」がないため見つかりません。日付に年を書いてください（3/17/"
         "1996）: 「3/17<TAB>b」\n"
         "4行目: 年が全角か2桁で書かれているため見つかりません。半角4桁で「1996」と書いてくださ"
         "い: 「3/18/１９９６<TAB>c」\n"
         "5行目: 日付が年から書かれています。「月/日/年」の順に書いてください（3/15/1996）: "
         "「1996/3/19<TAB>d」\n"
         "6行目: ほかの年のデータです。その年を変換すると変換されます: 「1/1/1997<TAB>e」\n"
         "1996年: 変換するデータ 1件、日ファイル 1個、ほかの年の行 1行\n"
         "変換しなかった行（4桁の年がない）: 1行\n"
         "変換しなかった行（全角か2桁の年）: 2行\n"
         "変換しなかった行（年から書いた日付）: 1行\n"
         "このファイルのほかの年（データの件数）: 1997年（1件）\n"},
        // A run's first figures (the rest holds the folder's path).
        {{"-C", "untaken-run", "untaken.scd"},
         0,
         "The conversion has finished\n"
         "1 record converted\n",
         "変換が終わりました\n"
         "変換したデータ: 1件\n"},
        {{"/nonexistent/missing.scd"},
         2,
         "scdconv: Cannot open the file \"/nonexistent/missing.scd\" (the file or folder does "
         "not exist).\nCheck that the file is in that place. Nothing has been converted.\n",
         "scdconv: "
         "ファイル「/nonexistent/missing.scd」を開けませんでした（ファイルまたはフォルダーが"
         "ありません）。\nファイルがその場所にあるかを確かめてください。何も変換していません。\n"},
        {{"bad.scd"},
         2,
         "scdconv: The date of the data on line 2 does not exist, so the conversion stopped "
         "(there is no day 2/30/1996).\n\"2/30/1996<TAB>b\"\nCorrect the date of this line, "
         "then convert again.\nThe conversion did not finish. No day file has been changed.\n",
         "scdconv: 2行目のデータの日付は存在しない日付のため、変換を中断しました（1996年2月30日と"
         "いう日付はありません）。\n「2/30/1996<TAB>b」\nこの行の日付を直してから、もう一度変換"
         "してください。\n変換は最後まで終わっていません。日ファイルは一つも変更していません。\n"},
    };
    // Each row is run twice, under C expecting English and under ja_JP.UTF-8 expecting Japanese.
    for (const Row& row : rows) {
        for (const auto& [locale, expected] :
             {std::pair{"C", row.English}, std::pair{"ja_JP.UTF-8", row.Japanese}}) {
            CliResult r = Run(locale, "cli/scdconv", row.Args);
            EXPECT_EQ(r.Exit, row.Exit) << locale << " " << row.Args.front();
            // Successful runs go on to print the folder's path, so only the expected prefix is
            // compared. Failing runs, including the exit-1 --year 2001 row, must match exactly.
            if (row.Exit == 0) {
                EXPECT_EQ(r.Out.substr(0, expected.size()), expected) << locale;
            } else {
                EXPECT_EQ(r.Out, expected) << locale;
            }
        }
    }
    // Later tests, and the relative paths they use, rely on the directory being restored here.
    fs::current_path(previous);
}

// sjre's dumps are data, and the engine's error line stays its own Japanese in every locale.
TEST_F(ToolLanguageTest, SjreDumpsTheSameInEveryLocale) {
    // Each command fails or dumps on its pattern: an unclosed group, a reversed range and a DFA
    // built in grep mode.
    const std::vector<std::vector<std::string>> cases = {
        {"tree", "a(b"}, {"tokens", "[b-a]"}, {"dfa", "--grep", "x|y"}};
    for (const auto& args : cases) {
        // Only standard output is compared across the locales here. The merged run below checks
        // the error line.
        CliResult english = Run("C", "cli/sjre", args, false);
        CliResult japanese = Run("ja_JP.UTF-8", "cli/sjre", args, false);
        EXPECT_EQ(japanese.Out, english.Out) << args.back();
        EXPECT_EQ(japanese.Exit, english.Exit) << args.back();
    }
    // Even under C, with standard error merged in, the engine's error line comes out in its
    // Japanese text.
    EXPECT_NE(Run("C", "cli/sjre", {"tree", "a(b"}).Out.find("error 4: 右(閉じ)括弧が必要です\n"),
              std::string::npos);
}

// Each engine message has an English id whose Japanese translation is the engine's own text.
TEST_F(ToolLanguageTest, PatternErrorsAreTheEnginesTextsInJapanese) {
    std::vector<std::string> english, japanese;
    for (const char* locale : {"C", "ja_JP.UTF-8"}) {
        // LOCPATH and LC_ALL are changed in this process's own environment before each
        // InitTranslation call, so each pass works under the locale just set.
        setenv("LOCPATH", LocaleDir.c_str(), 1);
        setenv("LC_ALL", locale, 1);
        InitTranslation();
        // Both vectors are filled in PatternErrorNames order, so index i pairs an English text,
        // its Japanese text and its name entry later on.
        for (const TPatternErrorName& name : PatternErrorNames())
            (std::string(locale) == "C" ? english : japanese)
                .push_back(PatternErrorText(name.Engine));
    }
    // The environment and the C library locale are put back to C so the tests that run after this
    // one in the same process are not affected.
    setenv("LC_ALL", "C", 1);
    unsetenv("LOCPATH");
    std::setlocale(LC_ALL, "C");
    size_t i = 0;
    for (const TPatternErrorName& name : PatternErrorNames()) {
        EXPECT_EQ(english[i], name.English);
        // name.Engine holds CP932 bytes, so it is converted to UTF-8 before it is compared with
        // the text given under ja_JP.UTF-8.
        EXPECT_EQ(japanese[i], Cp932ToUtf8(name.Engine)) << name.English;
        ++i;
    }
}

// strerror answers in the locale's encoding; the system texts come out as UTF-8 and CP932
// whatever that encoding is.
TEST_F(ToolLanguageTest, SystemTextsConvertedFromTheLocalesEncoding) {
    // This test also needs the EUC-JP locale, which is made only after the UTF-8 one succeeded.
    if (!HaveEucJp) GTEST_SKIP() << "no EUC-JP locale can be made here";
    setenv("LOCPATH", LocaleDir.c_str(), 1);
    struct Seen {
        std::string Raw, Utf8, Cp932;
    };
    // setlocale changes the locale of the whole process. Because the C locale is seen last, the
    // process is left in C once the three calls are done.
    auto seeIn = [](const char* locale) {
        std::setlocale(LC_ALL, locale);
        return Seen{std::strerror(ENOENT), SystemErrorUtf8(ENOENT), SystemErrorCp932(ENOENT)};
    };
    Seen utf8 = seeIn("ja_JP.UTF-8");
    Seen euc = seeIn("ja_JP.eucJP");
    Seen english = seeIn("C");
    unsetenv("LOCPATH");

    // When the C library has no Japanese message texts, strerror answers in English under every
    // locale, and the comparisons below would mean nothing.
    ASSERT_NE(utf8.Raw, english.Raw) << "the system has no Japanese texts (libc-l10n)";
    EXPECT_NE(euc.Raw, utf8.Raw);  // EUC-JP bytes
    // Both Japanese locales must give the same UTF-8 and CP932 text, whatever raw encoding
    // strerror used.
    for (const Seen& seen : {utf8, euc}) {
        EXPECT_EQ(seen.Utf8, utf8.Raw);
        EXPECT_EQ(seen.Cp932, Utf8ToCp932(utf8.Raw));
    }
    // Under C, the ASCII text passes unchanged through both conversions.
    EXPECT_EQ(english.Utf8, "No such file or directory");
    EXPECT_EQ(english.Cp932, "No such file or directory");
}

}  // namespace
