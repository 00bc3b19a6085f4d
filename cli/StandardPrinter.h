// TStandardPrinter prints what a line search selects the way grep does: each selected line with
// its prefixes (file name, line number, ":"), context lines with "-", "--" between groups, only
// the matches with -o, matches highlighted with --color; a binary input's first selected line
// becomes "sjgrep: NAME: binary file matches" on standard error (where grep says it) and ends
// its search. A line of an input decoded from UTF-8 prints as its own bytes are (the terminal's
// UTF-8, or with --bytes the bytes themselves), which the line record carries.
// Tested through sjgrep by sjgrep_options_test and gnu_grep_compat_test.
#pragma once

#include <optional>
#include <string>

#include "cli/SjgrepOptions.h"
#include "cli/SjgrepOutput.h"
#include "grep/LineSink.h"

class TLineMatcher;
class TSearchInput;

class TStandardPrinter : public TLineSink {
  public:
    // matcher: for -o and colour (null when neither is asked for). All must outlive the printer.
    TStandardPrinter(const SjgrepOptions& options, TSjgrepOutput& out, TLineMatcher* matcher);

    // The input searched next, by the name it is shown under.
    void StartFile(const std::string& name) { Name = name; }
    // The input being searched, for -b: where a line or a match is in the file's own bytes
    // (null between inputs).
    void SetInput(const TSearchInput* input) { Input = input; }
    bool AnySelected() const { return Selected; }

    bool Begin() override;
    bool BinaryData() override;
    bool Matched(const RE_LineInfo_t& line) override;
    bool Context(const RE_LineInfo_t& line, TContext where) override;
    bool ContextBreak() override;
    bool ShowsLines() const override { return !Binary; }  // a binary input's notice only
    void Finish(uint64_t) override {}

  private:
    // The file name, the line number and (-b) the offset of the line, or of the byte at `at` of
    // the line as it prints, each with its separator, as asked for.
    void Prefix(int64_t lineNo, char separator, std::optional<size_t> at = std::nullopt);
    void LineText(const RE_LineInfo_t& line, bool highlight);
    void OnlyMatches(const RE_LineInfo_t& line);

    const SjgrepOptions& Options;
    TSjgrepOutput& Out;
    TLineMatcher* Matcher;
    const bool PrefixNames;
    std::string Name;
    const TSearchInput* Input = nullptr;
    bool Binary = false;
    bool Selected = false;
    bool AnyShown = false;  // a line has been printed: a later group gets "--" before it
};
