// Counts and file lists.
#include "cli/SummaryPrinter.h"

TSummaryPrinter::TSummaryPrinter(const SjgrepOptions& options, TSjgrepOutput& out)
    : Options(options), Out(out), PrefixNames(PrefixFileNames(options)) {}

bool TSummaryPrinter::Matched(const RE_LineInfo_t&) {
    Selected = true;
    return !Options.Quiet && Options.List == TListFiles::No;
}

void TSummaryPrinter::Finish(uint64_t selected) {
    if (Options.Quiet) return;
    switch (Options.List) {
        case TListFiles::WithSelected:
            if (selected == 0) return;
            Out.Colored(Out.Colors().FileName, Name, true);
            break;
        case TListFiles::WithoutSelected:
            if (selected > 0) return;
            Out.Colored(Out.Colors().FileName, Name, true);
            break;
        case TListFiles::No:
            if (PrefixNames) {
                Out.Colored(Out.Colors().FileName, Name, true);
                Out.Colored(Out.Colors().Separator, ":");
            }
            Out.Raw(std::to_string(selected));
            break;
    }
    Out.EndLine();
}
