// TSjgrepSearch is what sjgrep does with each FILE operand: it opens the input, runs the one-pass
// line search over it (grep/LineSearcher.h) into the printer the options ask for - the lines
// (StandardPrinter.h) or a summary (SummaryPrinter.h: -c, -l, -L, -q) - and keeps the exit
// status. Every input is read once, as it arrives: a selected line is printed as soon as it has
// been read (what is held is written out before each read that may wait: a pipe, a FIFO, a
// terminal), and -q, -l, -L and -m stop reading once the answer is known.
// Tested through sjgrep by sjgrep_options_test and utf8_input_test.
#pragma once

#include <memory>
#include <string>

#include "cli/SjgrepOptions.h"
#include "cli/SjgrepOutput.h"
#include "cli/StandardPrinter.h"
#include "cli/SummaryPrinter.h"
#include "grep/LineMatcher.h"
#include "grep/LineSearcher.h"

class TGrep;
class TSearchInput;

class TSjgrepSearch {
  public:
    // grep already holds the pattern; both must outlive this object.
    TSjgrepSearch(TGrep& grep, const SjgrepOptions& options);

    // Searches one FILE operand ("-" for standard input) and prints its output. A file that
    // cannot be opened or read is reported on stderr (unless -s) and makes the exit status 2;
    // what it selected before the failure stays printed.
    void SearchFile(const std::string& operand);

    // True once -q has seen a selected line: no further file can change the outcome.
    bool Done() const { return Options.Quiet && AnySelected(); }

    // 0 when a line was selected, 1 when none was, 2 after an error; with -q a selected line
    // gives 0 even after an error.
    int ExitStatus() const;

    // Writes what is still buffered to standard output.
    void Flush() { Out.Flush(); }
    // Holds the output back in capture from now on (null: write it again); see SjgrepOutput.h.
    void CaptureTo(TCapturedOutput* capture) { Out.CaptureTo(capture); }

  private:
    bool AnySelected() const;
    TLineSink& PrinterFor(const std::string& name);
    void ChooseEncoding(TSearchInput& input, bool regularFile);
    std::string ForTerminal(const std::string& cp932) const;
    std::string StandardInputShown() const;

    const SjgrepOptions& Options;
    TSjgrepOutput Out;
    std::unique_ptr<TLineMatcher> Matcher;  // for -o, colour and -w
    TLineSearcher Searcher;
    TStandardPrinter Lines;
    TSummaryPrinter Summary;
    const bool Summarize;
    bool Failed = false;
};
