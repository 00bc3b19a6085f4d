// Printing selected and context lines.
#include "cli/StandardPrinter.h"

#include <charconv>

#include "grep/LineMatcher.h"
#include "grep/SearchInput.h"
#include "grep/Utf8Decoder.h"
#include "platform/Translate.h"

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

void TStandardPrinter::Prefix(int64_t lineNo, char separator, std::optional<size_t> at) {
    const TSjgrepColors& colors = Out.Colors();
    const std::string_view sep(&separator, 1);
    // -Z: a NUL after the name instead of the separator.
    const std::string_view nameEnd = Options.NullAfterName ? std::string_view("\0", 1) : sep;
    // -b: where the line (with -o the match at `at` in the line as it prints) is in the file.
    std::optional<uint64_t> offset;
    if (Options.ByteOffsets && Input != nullptr)
        offset = at ? Input->OffsetInLine(lineNo, *at) : Input->LineOffset(lineNo);
    if (!colors.On) {  // the common case, straight into the buffer
        if (PrefixNames) {
            Out.Raw(Name);
            Out.Raw(nameEnd);
        }
        char digits[24];
        if (Options.LineNumbers) {
            char* end = std::to_chars(digits, digits + sizeof digits, lineNo).ptr;
            Out.Raw(std::string_view(digits, static_cast<size_t>(end - digits)));
            Out.Raw(sep);
        }
        if (offset) {
            char* end = std::to_chars(digits, digits + sizeof digits, *offset).ptr;
            Out.Raw(std::string_view(digits, static_cast<size_t>(end - digits)));
            Out.Raw(sep);
        }
        return;
    }
    if (PrefixNames) {
        Out.Colored(colors.FileName, Name, true);
        if (Options.NullAfterName)
            Out.Raw(nameEnd);
        else
            Out.Colored(colors.Separator, sep);
    }
    if (Options.LineNumbers) {
        Out.Colored(colors.LineNumber, std::to_string(lineNo));
        Out.Colored(colors.Separator, sep);
    }
    if (offset) {
        Out.Colored(colors.ByteOffset, std::to_string(*offset));
        Out.Colored(colors.Separator, sep);
    }
}

// The line, its matches highlighted when asked and colour is on. For a UTF-8 input the line's
// own bytes are printed and the matches found in the decoded line are mapped onto them.
void TStandardPrinter::LineText(const RE_LineInfo_t& line, bool highlight) {
    const bool ownBytes = !line.Original.empty();
    const std::string_view text = ownBytes ? line.Original : line.Line;
    auto place = [&](size_t decoded) {
        return ownBytes ? Utf8OffsetOfDecoded(text, line.Line, decoded) : decoded;
    };
    static const std::string plain;
    auto piece = [&](std::string_view part, const std::string* sgr) {
        if (ownBytes) {
            Out.OwnBytes(sgr != nullptr ? *sgr : plain, part);
        } else {
            Out.Colored(sgr != nullptr ? *sgr : plain, part);
        }
    };
    if (!highlight || Matcher == nullptr || !Out.Colors().On) {
        piece(text, nullptr);
        return;
    }
    size_t at = 0;
    for (const TMatchSpan& span : Matcher->Spans(line)) {
        const size_t begin = place(span.Begin), end = place(span.End);
        piece(text.substr(at, begin - at), nullptr);
        piece(text.substr(begin, end - begin), &Out.Colors().Match);
        at = end;
    }
    piece(text.substr(at), nullptr);
}

// -o: each match on a line of its own.
void TStandardPrinter::OnlyMatches(const RE_LineInfo_t& line) {
    const bool ownBytes = !line.Original.empty();
    const std::string_view text = ownBytes ? line.Original : line.Line;
    for (const TMatchSpan& span : Matcher->Spans(line)) {
        size_t begin = span.Begin, end = span.End;
        if (ownBytes) {
            begin = Utf8OffsetOfDecoded(text, line.Line, begin);
            end = Utf8OffsetOfDecoded(text, line.Line, end);
        }
        Prefix(line.LineNo, ':', begin);
        if (ownBytes) {
            Out.OwnBytes(Out.Colors().Match, text.substr(begin, end - begin));
        } else {
            Out.Colored(Out.Colors().Match, text.substr(begin, end - begin));
        }
        Out.EndLine();
    }
}

bool TStandardPrinter::Matched(const RE_LineInfo_t& line) {
    Selected = true;
    if (Binary) {
        // On standard error, as grep says it; it counts as output for the "--" of later groups.
        Out.Message("sjgrep: " + Substitute(_("%1: binary file matches"), {Name}) + "\n");
        AnyShown = true;
        return false;
    }
    AnyShown = true;
    if (Options.OnlyMatching) {
        if (Options.Invert || Matcher == nullptr) return true;  // an inverted line holds no match
        OnlyMatches(line);
        return true;
    }
    Prefix(line.LineNo, ':');
    LineText(line, true);
    Out.EndLine();
    return true;
}

bool TStandardPrinter::Context(const RE_LineInfo_t& line, TContext) {
    if (Binary || Options.OnlyMatching) return true;
    AnyShown = true;
    Prefix(line.LineNo, '-');
    // With -v the context lines are the ones that match (grep highlights them then, but not
    // the lines after the last one -m lets select).
    LineText(line, Options.Invert);
    Out.EndLine();
    return true;
}

bool TStandardPrinter::ContextBreak() {
    if (AnyShown && !Binary && !Options.NoGroupSeparator) {
        Out.Colored(Out.Colors().Separator, Options.GroupSeparator);
        Out.EndLine();
    }
    return true;
}
