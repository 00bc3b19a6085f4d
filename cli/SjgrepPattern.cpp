// Building sjgrep's pattern from the patterns given.
#include "cli/SjgrepPattern.h"

#include <string_view>

#include "cli/PatternErrorReport.h"
#include "cli/SjgrepOptions.h"
#include "grep/Grep.h"
#include "grep/Transcoder.h"
#include "grep/Utf8Decoder.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Translate.h"
#include "regex/RegExpError.h"
#include "regex/Scanner.h"

namespace {

// The yen sign U+00A5 in UTF-8; typed patterns are split at it because CP932 puts it on the escape
// byte 0x5C.
constexpr std::string_view Yen = "\xC2\xA5";

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        // A length of 0, or a one-byte step at a byte of 0x80 or more, means the bytes are not
        // UTF-8; pure ASCII passes.
        const size_t length = Utf8CharLength(bytes.substr(i));
        if (length == 0 || (length == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string TypedPatternToCp932(const std::string& utf8) {
    std::string out;
    size_t start = 0;
    // Each piece before a yen sign is converted alone and followed by the two-byte escape "\\", so
    // "a¥b" becomes "a\\b"; the piece after the last yen sign is converted on return.
    for (size_t yen; (yen = utf8.find(Yen, start)) != std::string::npos; start = yen + Yen.size())
        out += Utf8ToCp932(utf8.substr(start, yen - start)) + "\\\\";
    return out + Utf8ToCp932(utf8.substr(start));
}

// Example with "a¥b": place 4 (the "b" of "a\\b") walks past "a" (escaped 2, plain 2), then past
// the escape (escaped 4, plain 3), and returns 3 + 0 = 3.
int32_t PlainCp932Place(const std::string& utf8, int32_t escapedPlace) {
    int32_t escaped = 1, plain = 1;  // where the next piece starts in each text
    size_t start = 0;
    for (size_t yen; (yen = utf8.find(Yen, start)) != std::string::npos; start = yen + Yen.size()) {
        const auto piece =
            static_cast<int32_t>(Utf8ToCp932(utf8.substr(start, yen - start)).size());
        // A place inside the piece before this yen sign maps by the same distance from the piece's
        // start.
        if (escapedPlace < escaped + piece) break;
        escaped += piece;
        plain += piece;
        // Both bytes of the escape, escaped and escaped + 1, map to the single yen byte of the
        // plain text.
        if (escapedPlace <= escaped + 1) return plain;  // on the escaped yen sign
        escaped += 2;
        plain += 1;
    }
    return plain + (escapedPlace - escaped);
}

std::string DecodePatternFile(const std::string& bytes, bool rawCp932) {
    std::string_view view(bytes);
    std::string utf8;
    if (view.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8 = bytes.substr(3);
    } else if (TTextEncoding utf16; StartsWithUtf16Mark(view, utf16)) {
        // The UTF-16 text is turned into UTF-8, so it joins the UTF-8 path below.
        TTranscoder(utf16).Convert(view, true, utf8);  // drops the mark
    } else if (rawCp932 || !IsValidUtf8(view)) {
        return rawCp932 ? bytes : Cp932ToUtf8(bytes);
    } else {
        return bytes;
    }
    // Under --bytes, text that had a mark is converted to CP932, and a character CP932 lacks
    // becomes a usage error.
    if (!rawCp932) return utf8;
    try {
        return Utf8ToCp932(utf8);
    } catch (const EConvertError& e) {
        throw ESjgrepUsage(e.Message(), false);
    }
}

namespace {

// One pattern as the engine gets it: a plain string (-F) has no escapes, so its yen sign is
// simply the byte.
std::string PatternToCp932(const SjgrepOptions& options, const std::string& given) {
    // Under --bytes the pattern is already CP932 and goes through unchanged.
    if (options.Bytes) return given;
    return options.FixedStrings ? Utf8ToCp932(given) : TypedPatternToCp932(given);
}

}  // namespace

std::string SjgrepPattern(const SjgrepOptions& options) {
    std::string combined;
    for (size_t i = 0; i < options.Patterns.size(); ++i)
        combined += (i > 0 ? "\n" : "") + PatternToCp932(options, options.Patterns[i]);
    return combined;
}

TRegExpOptions SjgrepRegExpOptions(const SjgrepOptions& options) {
    TRegExpOptions compile;
    compile.Literal = options.FixedStrings;
    compile.IgnoreCase = options.IgnoreCase;
    compile.WholeLine = options.LineRegexp;
    compile.Syntax = options.Syntax;
    return compile;
}

std::string SjgrepSyntaxWarning(const SjgrepOptions& options) {
    // The warning concerns only the own syntax; plain strings have no constructs.
    if (options.FixedStrings || options.Syntax != TRegExpSyntax::Own) return std::string();
    for (const std::string& given : options.Patterns) {
        std::string construct = GrepOnlyConstruct(given);
        if (!construct.empty())
            return "sjgrep: " +
                   Substitute(_("warning: %1 is read in sjgrep's own syntax; give -E for its "
                                "meaning in grep's syntax"),
                              {options.Bytes ? Cp932ToUtf8(construct) : construct}) +
                   "\n";
    }
    return std::string();
}

namespace {

// The report of an error in the text (typed, or all patterns joined), its place carried from
// the escaped yen signs back to the characters typed.
void Report(const std::string& tool, const std::string& text, bool rawCp932, bool fixed,
            const Exception& error) {
    const auto* syntax = dynamic_cast<const ERegExpParser*>(&error);
    // Only a parser error in typed UTF-8 regex text holding a yen sign has a place that needs
    // mapping.
    if (syntax == nullptr || rawCp932 || fixed || text.find(Yen) == std::string::npos) {
        ReportPatternError(tool, text, rawCp932, error);
        return;
    }
    // The too-large error is copied as its own type so reporting keeps its kind; a copy as
    // ERegExpParser would lose it.
    if (const auto* limit = dynamic_cast<const ERegExpTooLarge*>(syntax)) {
        ERegExpTooLarge moved(*limit);
        moved.TypedPos = PlainCp932Place(text, limit->TypedPos);
        ReportPatternError(tool, text, rawCp932, moved);
        return;
    }
    // A copy carries the mapped place; the caught error is left unchanged.
    ERegExpParser moved(*syntax);
    moved.TypedPos = PlainCp932Place(text, syntax->TypedPos);
    ReportPatternError(tool, text, rawCp932, moved);
}

}  // namespace

void ReportSjgrepPatternError(const SjgrepOptions& options, const Exception& error) {
    for (size_t i = 0; i < options.Patterns.size(); ++i) {
        const std::string& given = options.Patterns[i];
        try {
            // Each pattern is compiled alone with the same options and fuzzy setting, so the first
            // to throw is named.
            TGrep alone(nullptr);
            alone.Options = SjgrepRegExpOptions(options);
            alone.SetUseFuzzyCharDic(options.Fuzzy);
            alone.SetRegExp(PatternToCp932(options, given));
        } catch (const Exception& own) {
            // A line of a -f file is named by the file and the line.
            const std::string& origin =
                i < options.PatternOrigins.size() ? options.PatternOrigins[i] : std::string();
            Report(origin.empty() ? "sjgrep" : "sjgrep: " + origin, given, options.Bytes,
                   options.FixedStrings, own);
            return;
        }
    }
    std::string all;
    for (size_t i = 0; i < options.Patterns.size(); ++i)
        all += (i > 0 ? "|" : "") + options.Patterns[i];
    Report("sjgrep", all, options.Bytes, options.FixedStrings, error);
}
