// TSummaryPrinter prints what -c, -l, -L and -q print for an input: its count of selected lines,
// its name, or nothing. With -l, -L and -q the answer is known at the first selected line, and
// the search stops there. Tested through sjgrep by sjgrep_options_test and gnu_grep_compat_test.
#pragma once

#include <string>

#include "cli/SjgrepOptions.h"
#include "cli/SjgrepOutput.h"
#include "grep/LineSink.h"

class TSummaryPrinter : public TLineSink {
  public:
    TSummaryPrinter(const SjgrepOptions& options, TSjgrepOutput& out);

    void StartFile(const std::string& name) { Name = name; }
    bool AnySelected() const { return Selected; }

    bool Begin() override { return true; }
    bool BinaryData() override { return true; }  // counted and listed as any file
    bool Matched(const RE_LineInfo_t& line) override;
    bool Context(const RE_LineInfo_t&, TContext) override { return true; }
    bool ContextBreak() override { return true; }
    bool ShowsLines() const override { return false; }
    void Finish(uint64_t selected) override;

  private:
    const SjgrepOptions& Options;
    TSjgrepOutput& Out;
    const bool PrefixNames;
    std::string Name;
    bool Selected = false;
};
