// Pattern errors for the terminal; see PatternErrorReport.h.
#include "cli/PatternErrorReport.h"

#include <cstdint>

#include "cli/PatternErrors.h"
#include "cli/ToolSupport.h"
#include "grep/Utf8Decoder.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Translate.h"
#include "regex/Limits.h"
#include "regex/RegExpError.h"

namespace {

// The index of the first byte that breaks UTF-8 (a cut-off sequence at the end included), or
// npos when the text is valid: the same split into characters as the UTF-8 file decoder's.
size_t FirstInvalidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8CharLength(std::string_view(text).substr(i));
        if (length == 0 || (length == 1 && static_cast<unsigned char>(text[i]) >= 0x80)) return i;
        i += length;
    }
    return std::string::npos;
}

// The typed character that holds the 1-based byte place of the CP932 text (past the end: one
// past the last character), as its 1-based number and the display columns before it: a
// two-byte CP932 character is a full-width one, a single byte (half-width katakana too) is
// half-width.
struct TPlace {
    int32_t Character = 1;
    size_t Column = 0;
};

TPlace PlaceOf(const std::string& cp932, int32_t bytePlace) {
    TPlace place;
    size_t i = 0;
    while (i < cp932.size()) {
        size_t width =
            IsDBCSLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
        if (static_cast<int64_t>(i + width) >= bytePlace) break;  // the place is in this one
        i += width;
        place.Column += width;
        ++place.Character;
    }
    return place;
}

// The limit's name and size for a person, in the user's language.
std::string LimitSentence(TRegExpLimit limit) {
    using namespace relimits;
    switch (limit) {
        case TRegExpLimit::TreeNodes:
            return Substitute(_("the pattern crosses the limit of parse tree nodes (%1)"),
                              {std::to_string(MaxTreeNodes)});
        case TRegExpLimit::TreeVisits:
            return Substitute(_("the pattern crosses the limit of the parse tree walk (%1 visits)"),
                              {std::to_string(MaxTreeVisits)});
        case TRegExpLimit::LeafSplitSteps:
            return Substitute(
                _("the pattern crosses the limit of character range splitting (%1 steps)"),
                {std::to_string(MaxLeafSplitSteps)});
        case TRegExpLimit::DfaStates:
            return Substitute(_("the pattern crosses the limit of DFA states (%1)"),
                              {std::to_string(MaxDfaStates)});
        case TRegExpLimit::DfaBytes:
            return Substitute(_("the pattern crosses the limit of DFA memory (%1 MiB)"),
                              {std::to_string(MaxDfaBytes >> 20)});
        case TRegExpLimit::DfaSteps:
            return Substitute(_("the pattern crosses the limit of DFA construction steps (%1)"),
                              {std::to_string(MaxDfaSteps)});
    }
    return DescribeLimit(limit);
}

}  // namespace

std::string FormatPatternError(const std::string& tool, const std::string& typed, bool rawCp932,
                               const Exception& error) {
    const std::string prefix = tool + ": ";
    const auto* syntax = dynamic_cast<const ERegExpParser*>(&error);
    if (syntax == nullptr) {
        if (!rawCp932) {
            size_t bad = FirstInvalidUtf8(typed);
            if (bad != std::string::npos) {
                return prefix +
                       Substitute(_("PATTERN is not valid UTF-8 (byte %1); give --bytes for a "
                                    "pattern in raw CP932"),
                                  {std::to_string(bad + 1)}) +
                       "\n";
            }
        }
        return prefix + Substitute(_("PATTERN: %1"), {PatternErrorText(error.what())}) + "\n";
    }

    // The pattern reached the engine, so without --bytes it converted to CP932.
    const std::string cp932 = rawCp932 ? typed : Utf8ToCp932(typed);
    const TPlace place = PlaceOf(cp932, syntax->TypedPos);
    std::string text = prefix +
                       Substitute(_("pattern error: %1 (character %2 of the pattern)"),
                                  {PatternErrorText(error.what()), std::to_string(place.Character)}) +
                       "\n";
    if (const auto* limit = dynamic_cast<const ERegExpTooLarge*>(syntax))
        text += prefix + LimitSentence(limit->Limit) + "\n";
    text += "  " + Cp932ToUtf8(cp932) + "\n";
    text += "  " + std::string(place.Column, ' ') + "^\n";
    return text;
}

void ReportPatternError(const std::string& tool, const std::string& typed, bool rawCp932,
                        const Exception& error) {
    WriteErr(FormatPatternError(tool, typed, rawCp932, error));
}
