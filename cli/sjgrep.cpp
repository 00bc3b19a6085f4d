// sjgrep: prints the lines of CP932 text files that hold a match of a pattern.
//
//   sjgrep [--fuzzy] [--bytes] [--] PATTERN FILE...
//
// Each reported line prints as "LineNo:Line" ("FILE:LineNo:Line" with two or more files).
// The pattern arrives as UTF-8 and lines print as UTF-8; with --bytes both are raw CP932.
// --fuzzy expands the pattern through the built-in fuzzy character dictionary.
// Exit 0 when a line was reported, 1 when none, 2 on any error (the other files are still
// searched when one cannot be opened).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/ToolSupport.h"
#include "grep/Grep.h"
#include "grep/TxtFile.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "regex/RegExpError.h"

namespace {

constexpr int ExitMatched = 0;
constexpr int ExitNoMatch = 1;
constexpr int ExitError = 2;

const char* const Usage = "usage: sjgrep [--fuzzy] [--bytes] [--] PATTERN FILE...\n";

int UsageError(const std::string& message) {
    std::cerr << "sjgrep: " << message << "\n" << Usage;
    return ExitError;
}

// Collects output and writes it in large pieces. A failed write raises EOutputError, which
// stops the search: nobody is reading any more.
class Output {
  public:
    std::string& Buffer() { return Text; }
    void MaybeFlush() {
        if (Text.size() >= 1 << 16) Flush();
    }
    void Flush() {
        WriteOut(Text);
        Text.clear();
        FlushOut();
    }

  private:
    std::string Text;
};

}  // namespace

int Main(int argc, char** argv) {
    bool fuzzy = false, bytes = false, optionsEnded = false;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--fuzzy") {
            fuzzy = true;
        } else if (!optionsEnded && arg == "--bytes") {
            bytes = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option \"" + arg +
                              "\" (use -- before a pattern that begins with -)");
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.empty()) return UsageError("no PATTERN given");
    if (operands.size() < 2) return UsageError("no FILE given");

    auto forTerminal = [&](const std::string& cp932) { return bytes ? cp932 : Cp932ToUtf8(cp932); };

    TGrep grep(nullptr);
    try {
        std::string pattern = bytes ? operands[0] : Utf8ToCp932(operands[0]);
        grep.SetUseFuzzyCharDic(fuzzy);
        grep.SetRegExp(pattern);
    } catch (const ERegExpParser& e) {
        std::cerr << "sjgrep: " << forTerminal(e.what()) << " (byte " << e.ErrorPos
                  << " of the pattern)\n";
        return ExitError;
    } catch (const Exception& e) {
        std::cerr << "sjgrep: PATTERN: " << forTerminal(e.what()) << "\n";
        return ExitError;
    }

    const bool prefixFiles = operands.size() > 2;
    bool reported = false, failed = false;
    Output out;
    std::string currentFile;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& line) {
        reported = true;
        std::string& text = out.Buffer();
        if (prefixFiles) text += currentFile + ":";
        text += std::to_string(line.LineNo);
        text += ':';
        if (bytes) {
            text += line.Line;
        } else {
            AppendCp932AsUtf8(text, line.Line);  // straight into the output, no copy per line
        }
        text += '\n';
        out.MaybeFlush();
    };
    for (size_t i = 1; i < operands.size(); ++i) {
        currentFile = operands[i];
        try {
            grep.Grep(currentFile);
        } catch (const Exception& e) {
            out.Flush();
            std::cerr << "sjgrep: " << currentFile << ": " << forTerminal(e.what()) << "\n";
            failed = true;
        }
    }
    out.Flush();
    if (failed) return ExitError;
    return reported ? ExitMatched : ExitNoMatch;
}

int main(int argc, char** argv) {
    return RunTool("sjgrep", [&] { return Main(argc, argv); });
}
