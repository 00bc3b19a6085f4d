// Counts and file lists.
#include "cli/SummaryPrinter.h"

TSummaryPrinter::TSummaryPrinter(const SjgrepOptions& options, TSjgrepOutput& out)
    : Options(options), Out(out), PrefixNames(PrefixFileNames(options)) {}

bool TSummaryPrinter::Matched(const RE_LineInfo_t&) {
    Selected = true;
    // Returning false ends the search: with -q, -l or -L the first selected line already settles
    // the answer.
    return !Options.Quiet && Options.List == TListFiles::No;
}

void TSummaryPrinter::Finish(uint64_t selected) {
    if (Options.Quiet) return;
    switch (Options.List) {
        case TListFiles::WithSelected:
        case TListFiles::WithoutSelected:
            // Prints only when the file's having selected lines matches the list kind: with -L and
            // 3 selected, true != false, so nothing is printed.
            if ((selected > 0) != (Options.List == TListFiles::WithSelected)) return;
            Out.Colored(Out.Colors().FileName, Name, true);
            // -Z: the name ends in a NUL, and no line end follows.
            Out.EndLine(Options.NullAfterName ? '\0' : '\n');
            // Returns here, so the EndLine below ends only the count line.
            return;
        case TListFiles::No:
            // With -c, prints "name:count" when names are prefixed, and -Z puts a NUL in place of
            // ":"; for example, a.txt with 4 selected lines gives "a.txt:4".
            if (PrefixNames) {
                Out.Colored(Out.Colors().FileName, Name, true);
                if (Options.NullAfterName)
                    Out.Raw(std::string_view("\0", 1));
                else
                    Out.Colored(Out.Colors().Separator, ":");
            }
            Out.Raw(std::to_string(selected));
            break;
    }
    Out.EndLine();
}
