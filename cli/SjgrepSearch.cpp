// sjgrep's selection of lines and its output modes.
#include "cli/SjgrepSearch.h"

#include <unistd.h>

#include <optional>

#include "cli/LineWalker.h"
#include "cli/StdinCopy.h"
#include "cli/ToolSupport.h"
#include "grep/Grep.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace {

// Raised from the match handler when the rest of the file cannot change what is printed.
struct TStopFile {};

const char* const StandardInputName = "(standard input)";
constexpr size_t OutputChunk = 1 << 16;

}  // namespace

TSjgrepSearch::TSjgrepSearch(TGrep& grep, const SjgrepOptions& options)
    : Grep(grep),
      Options(options),
      PrefixNames(PrefixFileNames(options)),
      LineBuffered(isatty(STDOUT_FILENO) != 0) {}

void TSjgrepSearch::SearchFile(const std::string& operand) {
    Name = operand == "-" ? StandardInputName : operand;
    FileSelected = 0;
    try {
        try {
            if (Options.Invert) {
                SearchInverted(operand);
            } else {
                SearchMatches(operand);
            }
        } catch (const TStopFile&) {
        }
    } catch (const Exception& e) {
        Failed = true;
        if (!Options.NoMessages) {
            Flush();  // keep the output and the message in order on a terminal
            WriteErr("sjgrep: " + Name + ": " + ForTerminal(e.what()) + "\n");
        }
        return;
    }
    ReportFile();
}

void TSjgrepSearch::SearchMatches(const std::string& path) {
    TScopedMatchHandler handler(Grep, [this](TGrep&, const RE_LineInfo_t& line) { Select(line); });
    Grep.Grep(path);
}

void TSjgrepSearch::SearchInverted(const std::string& operand) {
    std::optional<TStdinCopy> copy;
    std::string path = operand;
    if (operand == "-") path = copy.emplace().Path();

    TLineWalker lines(path);
    RE_LineInfo_t line;
    TScopedMatchHandler handler(Grep, [&](TGrep&, const RE_LineInfo_t& match) {
        // Select the lines before the match; the match's own line is passed over.
        while (lines.Next(line) && line.LineNo < match.LineNo) Select(line);
    });
    Grep.Grep(path);
    while (lines.Next(line)) Select(line);
}

void TSjgrepSearch::Select(const RE_LineInfo_t& line) {
    ++FileSelected;
    AnySelected = true;
    if (Options.Quiet || Options.List != TListFiles::No) throw TStopFile();
    if (!Options.Count) PrintLine(line);
}

void TSjgrepSearch::PrintLine(const RE_LineInfo_t& line) {
    if (PrefixNames) {
        Out += Name;
        Out += ':';
    }
    Out += std::to_string(line.LineNo);
    Out += ':';
    if (Options.Bytes) {
        Out += line.Line;
    } else {
        AppendCp932AsUtf8(Out, line.Line);  // straight into the output, no copy per line
    }
    Out += '\n';
    if (LineBuffered || Out.size() >= OutputChunk) Flush();
}

// What a file contributes once its search has ended: its count or its name.
void TSjgrepSearch::ReportFile() {
    if (Options.Quiet) return;
    switch (Options.List) {
        case TListFiles::WithSelected:
            if (FileSelected > 0) Out += Name + "\n";
            break;
        case TListFiles::WithoutSelected:
            if (FileSelected == 0) Out += Name + "\n";
            break;
        case TListFiles::No:
            if (!Options.Count) return;
            if (PrefixNames) Out += Name + ":";
            Out += std::to_string(FileSelected) + "\n";
            break;
    }
    if (LineBuffered || Out.size() >= OutputChunk) Flush();
}

int TSjgrepSearch::ExitStatus() const {
    if (Options.Quiet && AnySelected) return 0;
    if (Failed) return 2;
    return AnySelected ? 0 : 1;
}

void TSjgrepSearch::Flush() {
    WriteOut(Out);
    Out.clear();
    FlushOut();
}

std::string TSjgrepSearch::ForTerminal(const std::string& cp932) const {
    return Cp932ToUtf8(cp932);  // messages are text, with --bytes too: only lines are raw
}
