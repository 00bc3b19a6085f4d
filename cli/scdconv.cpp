// scdconv: converts a version 0.75 schedule file without the window.
//
//   scdconv [--year YEAR] [-C DIR] FILE.scd
//
// Every record of the year becomes DIR/YEAR/SCDyyyymmdd.dat (DIR: the current directory unless
// -C is given; it is made when missing). YEAR is the year field's text, 1996 unless given: accepted
// when it is an integer from 1900 to 2100, and then used exactly as typed. Progress goes to stderr
// when it is a terminal; the end message to stdout. Exit 0 when records were converted, 1 when
// none, 2 on an error (usage, pattern, a failed run).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/ConversionRun.h"
#include "cli/ToolSupport.h"
#include "grep/TxtFile.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/StrToInt.h"
#include "regex/RegExpError.h"

namespace {

constexpr int ExitConverted = 0;
constexpr int ExitNoData = 1;
constexpr int ExitError = 2;

const char* const Usage = "usage: scdconv [--year YEAR] [-C DIR] [--] FILE.scd\n";

int UsageError(const std::string& message) {
    std::cerr << "scdconv: " << message << "\n" << Usage;
    return ExitError;
}

// Progress on a terminal: records converted and the share of the file read, on one line.
class TerminalView : public IConversionView {
  public:
    TerminalView(bool enabled, const TGrep& grep, uint64_t fileSize)
        : Enabled(enabled), Grep(grep), FileSize(fileSize) {}
    // Ends the progress line, so that what follows starts on a line of its own.
    void Finish() {
        if (!Shown) return;
        Show(true);
        std::cerr << "\n";
        Shown = false;
    }
    void SetStatusText(const std::string&) override {}
    void ClearStatus() override {}
    void SetProgressRange(int max) override {
        Records = max;
        Show(false);
    }
    void SetProgressPosition(int) override {}

    // Called while the reader lets messages run: after every block and before every line.
    void Show(bool force) {
        if (!Enabled) return;
        auto now = std::chrono::steady_clock::now();
        if (!force && Shown && now - LastShown < std::chrono::milliseconds(100)) return;
        int percent = 100;
        if (FileSize > 0) percent = static_cast<int>(Grep.BytesRead() * 100 / FileSize);
        std::fprintf(stderr, "\r%d records converted, %d%% of the file read", Records, percent);
        std::fflush(stderr);
        Shown = true;
        LastShown = now;
    }

  private:
    bool Enabled;
    const TGrep& Grep;
    uint64_t FileSize;
    int Records = 0;
    bool Shown = false;
    std::chrono::steady_clock::time_point LastShown;
};

}  // namespace

int Main(int argc, char** argv) {
    std::string yearArg = "1996";
    std::string dir;
    std::string file;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--year" || arg == "-C")) {
            if (i + 1 >= argc) return UsageError(arg + " needs a value");
            (arg == "-C" ? dir : yearArg) = argv[++i];
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option \"" + arg +
                              "\" (use -- before a FILE that begins with -)");
        } else if (!file.empty()) {
            return UsageError("more than one FILE given");
        } else {
            file = arg;
        }
    }
    if (file.empty()) return UsageError("no FILE given");

    std::string year;
    int32_t yearValue = 0;
    try {
        year = Utf8ToCp932(yearArg);
    } catch (const EConvertError&) {
    }
    if (!TryStrToInt(year, yearValue) || yearValue < 1900 || yearValue > 2100) {
        return UsageError("YEAR must be a year from 1900 to 2100, not \"" + yearArg + "\"");
    }

    // FILE is taken relative to where scdconv started, before -C moves elsewhere.
    if (file[0] != '/') file = GetCurrentDir() + "/" + file;
    if (!dir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);  // a DIR named on purpose may be new
        if (!SetCurrentDir(dir)) {
            std::cerr << "scdconv: cannot enter the directory \"" << dir
                      << "\": " << (error ? error.message() : SystemErrorText(errno)) << "\n";
            return ExitError;
        }
    }

    struct stat st;
    uint64_t fileSize = stat(file.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;

    TGrep grep(nullptr);
    std::vector<std::string> convertedTexts;
    TerminalView view(isatty(STDERR_FILENO), grep, fileSize);
    TRecordConverter converter([&] { return year; }, convertedTexts, view);
    TConversionRun run(grep, converter, convertedTexts, view);
    SetProcessMessagesHook([&] { view.Show(false); });

    RunOutcome outcome;
    try {
        outcome = run.Run(file, year);
    } catch (const ERegExpParser& e) {
        std::cerr << "scdconv: the year \"" << yearArg
                  << "\" is not a valid pattern: " << Cp932ToUtf8(e.what()) << "\n";
        return ExitError;
    }
    view.Finish();
    SetProcessMessagesHook(nullptr);

    switch (outcome.Result) {
        case RunResult::Converted:
            std::cout << Cp932ToUtf8(outcome.Message) << "\n";
            return ExitConverted;
        case RunResult::NoData:
            std::cout << Cp932ToUtf8(outcome.Message) << "\n";
            return ExitNoData;
        default:
            std::cerr << "scdconv: " << Cp932ToUtf8(outcome.Message) << "\n";
            return ExitError;
    }
}

int main(int argc, char** argv) {
    return RunTool("scdconv", [&] { return Main(argc, argv); });
}
