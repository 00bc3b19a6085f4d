// TSjgrepSearch is what sjgrep does with each FILE: it runs the grep over the file, selects
// lines - those that hold a match, or with -v those that hold none - and prints what the
// options ask for: the lines, their count (-c), the file's name (-l, -L), or nothing (-q).
//
// The grep reports only the lines that hold a match. For -v the lines between two matches
// come from a TLineWalker that reads the same file beside the search: each reported match
// moves the walker up to that line, selecting the lines it passes, and once the search has
// ended the walker selects the rest. Both read with the same line reader, so their line
// numbers agree, and the search engine stays as it is. Output streams while the search runs,
// and memory does not grow with the file. Standard input cannot be read twice, so -v copies it
// to a temporary file first; without -v it is searched as it arrives.
//
// -l, -L and -q need only the first selected line of a file: the handler stops the search there
// by raising an exception of its own, which leaves TGrep::Grep like any handler's exception.
#pragma once

#include <string>

#include "cli/SjgrepOptions.h"
#include "grep/LineInfo.h"

class TGrep;

class TSjgrepSearch {
  public:
    // grep already holds the pattern; the search sets its OnMatch for each file. Both must
    // outlive this object.
    TSjgrepSearch(TGrep& grep, const SjgrepOptions& options);

    // Searches one FILE operand ("-" for standard input) and prints its output. A file that
    // cannot be opened or read is reported on stderr (unless -s) and makes the exit status 2;
    // what it selected before the failure stays printed.
    void SearchFile(const std::string& operand);

    // True once -q has seen a selected line: no further file can change the outcome.
    bool Done() const { return Options.Quiet && AnySelected; }

    // 0 when a line was selected, 1 when none was, 2 after an error; with -q a selected line
    // gives 0 even after an error.
    int ExitStatus() const;

    // Writes what is still buffered to standard output.
    void Flush();

  private:
    void SearchMatches(const std::string& path);
    void SearchInverted(const std::string& operand);
    void Select(const RE_LineInfo_t& line);
    void PrintLine(const RE_LineInfo_t& line);
    void ReportFile();
    std::string ForTerminal(const std::string& cp932) const;

    TGrep& Grep;
    const SjgrepOptions& Options;
    const bool PrefixNames;
    const bool LineBuffered;  // standard output is a terminal: each line shows at once
    std::string Name;         // of the file being searched, as it is printed
    long long FileSelected = 0;
    bool AnySelected = false;
    bool Failed = false;
    std::string Out;
};
