// sjgrep's search of each operand.
#include "cli/SjgrepSearch.h"

#include "cli/ToolSupport.h"
#include "grep/Grep.h"
#include "grep/InputSniffer.h"
#include "grep/SearchInput.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Translate.h"

namespace {

const char* const StandardInputName = N_("(standard input)");

TLineSearchOptions SearchOptions(const SjgrepOptions& options, TLineMatcher* matcher) {
    TLineSearchOptions search;
    search.Invert = options.Invert;
    if (options.MaxCount >= 0) search.MaxCount = static_cast<uint64_t>(options.MaxCount);
    // The summaries show no lines, so they need no context.
    const bool summary = options.Quiet || options.Count || options.List != TListFiles::No;
    if (!summary) {
        search.Before = static_cast<size_t>(options.Before);
        search.After = static_cast<size_t>(options.After);
        search.ContextGiven = options.ContextGiven;
    }
    switch (options.BinaryFiles) {
        case TBinaryFiles::Binary:
            search.BinaryInputs = TLineSearchOptions::TBinary::Binary;
            break;
        case TBinaryFiles::Text:
            search.BinaryInputs = TLineSearchOptions::TBinary::Text;
            break;
        case TBinaryFiles::WithoutMatch:
            search.BinaryInputs = TLineSearchOptions::TBinary::WithoutMatch;
            break;
    }
    if (options.WordRegexp && matcher != nullptr)
        search.Confirm = [matcher](const RE_LineInfo_t& line) { return matcher->HasMatch(line); };
    return search;
}

std::unique_ptr<TLineMatcher> MatcherFor(TGrep& grep, const SjgrepOptions& options,
                                         const TSjgrepColors& colors) {
    if (!options.OnlyMatching && !options.WordRegexp && !colors.On) return nullptr;
    return std::make_unique<TLineMatcher>(grep.CurrentDFAShared(), options.WordRegexp);
}

}  // namespace

TSjgrepSearch::TSjgrepSearch(TGrep& grep, const SjgrepOptions& options)
    : Options(options),
      Out(options.Bytes, options.LineBuffered,
          TSjgrepColors::ForRun(options.Color == TColorWhen::Always,
                                options.Color == TColorWhen::Auto),
          options.EucJpTerminal),
      Matcher(MatcherFor(grep, options, Out.Colors())),
      Searcher(grep, SearchOptions(options, Matcher.get())),
      Lines(options, Out, Matcher.get()),
      Summary(options, Out),
      Summarize(options.Quiet || options.Count || options.List != TListFiles::No) {}

TLineSink& TSjgrepSearch::PrinterFor(const std::string& name) {
    if (Summarize) {
        Summary.StartFile(name);
        return Summary;
    }
    Lines.StartFile(name);
    return Lines;
}

// The catalog's name for standard input as the output shows it: in the terminal's own codeset,
// as the file names it shows are (the catalog's words are UTF-8).
std::string TSjgrepSearch::StandardInputShown() const {
    const std::string utf8 = _(StandardInputName);
    if (Options.Cp932Terminal) return Utf8ToCp932(utf8);
    if (Options.EucJpTerminal) return TerminalEucJp(utf8);
    return utf8;
}

void TSjgrepSearch::SearchFile(const std::string& operand) {
    const bool unnamed = operand == "-" && Options.Label.empty();
    const std::string name = operand != "-"           ? operand
                             : !Options.Label.empty() ? Options.Label
                                                      : _(StandardInputName);
    // Messages go through the terminal's conversion; the output takes the name as it shows.
    TLineSink& printer = PrinterFor(unnamed ? StandardInputShown() : name);
    try {
        TSearchInput input(operand);
        if (Options.SearchZip) input.DecompressIfCompressed();
        // A pipe, a FIFO or a terminal may make a read wait: what is held goes out first.
        const bool regularFile = operand != "-" && FileExists(operand);
        if (!regularFile) input.BeforeRead = [this] { Out.Flush(); };
        if (Options.ByteOffsets && !Summarize)
            input.TrackOffsets(static_cast<size_t>(Options.Before) + 1);
        ChooseEncoding(input, regularFile);
        Lines.SetInput(&input);
        struct TForget {
            TStandardPrinter& Lines;
            ~TForget() { Lines.SetInput(nullptr); }
        } forget{Lines};
        Searcher.Search(input, printer);
    } catch (const Exception& e) {
        Failed = true;
        // After what the output holds, to keep both in order on a terminal.
        if (!Options.NoMessages)
            Out.Message("sjgrep: " + name + ": " + ForTerminal(e.what()) + "\n");
    }
}

// How the input is read: as --encoding names it, or decided from its bytes - a byte order mark
// (UTF-8, UTF-16), ISO-2022-JP's escapes in the head, or else the bytes from the first
// non-ASCII one on (UTF-8, EUC-JP or CP932: ASCII reads the same in each).
void TSjgrepSearch::ChooseEncoding(TSearchInput& input, bool regularFile) {
    const size_t keepLines = static_cast<size_t>(Options.Before) + 1;
    TTextEncoding utf16 = TTextEncoding::Utf16Le;
    switch (Options.Encoding) {
        case TEncodingChoice::Cp932:
            return;
        case TEncodingChoice::Utf8:
            input.DecodeUtf8(keepLines);
            return;
        case TEncodingChoice::Utf16:
            // The byte order mark tells which; without one, little-endian as Windows writes it.
            StartsWithUtf16Mark(input.Head(), utf16);
            input.Transcode(utf16, keepLines);
            return;
        case TEncodingChoice::Utf16Le:
            input.Transcode(TTextEncoding::Utf16Le, keepLines);
            return;
        case TEncodingChoice::Utf16Be:
            input.Transcode(TTextEncoding::Utf16Be, keepLines);
            return;
        case TEncodingChoice::EucJp:
            input.Transcode(TTextEncoding::EucJp, keepLines);
            return;
        case TEncodingChoice::Iso2022Jp:
            input.Transcode(TTextEncoding::Iso2022Jp, keepLines);
            return;
        case TEncodingChoice::Auto:
            break;
    }
    const std::string_view head = input.Head();
    if (StartsWithByteOrderMark(head)) {
        input.DecodeUtf8(keepLines);
    } else if (StartsWithUtf16Mark(head, utf16)) {
        input.Transcode(utf16, keepLines);
    } else if (LooksIso2022Jp(head)) {
        input.Transcode(TTextEncoding::Iso2022Jp, keepLines);
    } else {
        input.DecodeUtf8FromFirstNonAscii(keepLines, regularFile);
    }
}

bool TSjgrepSearch::AnySelected() const {
    return Summarize ? Summary.AnySelected() : Lines.AnySelected();
}

int TSjgrepSearch::ExitStatus() const {
    if (Options.Quiet && AnySelected()) return 0;
    if (Failed) return 2;
    return AnySelected() ? 0 : 1;
}

std::string TSjgrepSearch::ForTerminal(const std::string& cp932) const {
    return Cp932ToUtf8(cp932);  // messages are text, with --bytes too: only lines are raw
}
