// Printing selected and context lines.
#include "cli/StandardPrinter.h"

#include <charconv>

#include "grep/LineMatcher.h"

TStandardPrinter::TStandardPrinter(const SjgrepOptions& options, TSjgrepOutput& out,
                                   TLineMatcher* matcher)
    : Options(options), Out(out), Matcher(matcher), PrefixNames(PrefixFileNames(options)) {}

bool TStandardPrinter::Begin() {
    Binary = false;
    return true;
}

bool TStandardPrinter::BinaryData() {
    Binary = true;
    return true;
}

void TStandardPrinter::Prefix(int64_t lineNo, char separator) {
    const TSjgrepColors& colors = Out.Colors();
    const std::string_view sep(&separator, 1);
    if (!colors.On) {  // the common case, straight into the buffer
        if (PrefixNames) {
            Out.Raw(Name);
            Out.Raw(sep);
        }
        if (Options.LineNumbers) {
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, lineNo).ptr;
            Out.Raw(std::string_view(digits, static_cast<size_t>(end - digits)));
            Out.Raw(sep);
        }
        return;
    }
    if (PrefixNames) {
        Out.Colored(colors.FileName, Name, true);
        Out.Colored(colors.Separator, sep);
    }
    if (Options.LineNumbers) {
        Out.Colored(colors.LineNumber, std::to_string(lineNo));
        Out.Colored(colors.Separator, sep);
    }
}

// The line, its matches highlighted when colour is on.
void TStandardPrinter::LineText(const std::string& line) {
    if (Matcher == nullptr || !Out.Colors().On) {
        Out.Text(line);
        return;
    }
    size_t at = 0;
    std::string_view text = line;
    for (const TMatchSpan& span : Matcher->Spans(line)) {
        Out.Text(text.substr(at, span.Begin - at));
        Out.Colored(Out.Colors().Match, text.substr(span.Begin, span.End - span.Begin));
        at = span.End;
    }
    Out.Text(text.substr(at));
}

bool TStandardPrinter::Matched(const RE_LineInfo_t& line) {
    Selected = true;
    if (Binary) {
        // On standard error, as grep says it; it counts as output for the "--" of later groups.
        Out.Message("sjgrep: " + Name + ": binary file matches\n");
        AnyShown = true;
        return false;
    }
    AnyShown = true;
    if (Options.OnlyMatching) {
        if (Options.Invert || Matcher == nullptr) return true;  // an inverted line holds no match
        std::string_view text = line.Line;
        for (const TMatchSpan& span : Matcher->Spans(line.Line)) {
            Prefix(line.LineNo, ':');
            Out.Colored(Out.Colors().Match, text.substr(span.Begin, span.End - span.Begin));
            Out.EndLine();
        }
        return true;
    }
    Prefix(line.LineNo, ':');
    LineText(line.Line);
    Out.EndLine();
    return true;
}

bool TStandardPrinter::Context(const RE_LineInfo_t& line, TContext) {
    if (Binary || Options.OnlyMatching) return true;
    AnyShown = true;
    Prefix(line.LineNo, '-');
    // With -v the context lines are the ones that match (grep highlights them then, but not
    // the lines after the last one -m lets select).
    if (Options.Invert) {
        LineText(line.Line);
    } else {
        Out.Text(line.Line);
    }
    Out.EndLine();
    return true;
}

bool TStandardPrinter::ContextBreak() {
    if (AnyShown && !Binary) {
        Out.Colored(Out.Colors().Separator, "--");
        Out.EndLine();
    }
    return true;
}
