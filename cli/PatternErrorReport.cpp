// Pattern errors for the terminal; see PatternErrorReport.h.
#include "cli/PatternErrorReport.h"

#include <cstdint>

#include "cli/ToolSupport.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "regex/RegExpError.h"

namespace {

bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The index of the first byte that breaks UTF-8 (overlong forms, surrogates, code points above
// U+10FFFF and cut-off sequences included), or npos when the text is valid.
size_t FirstInvalidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (b < 0x80) {
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        for (size_t k = 1; k < length; ++k) {
            if (i + k >= text.size()) return i;
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return i;
        }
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
            IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
        if (static_cast<int64_t>(i + width) >= bytePlace) break;  // the place is in this one
        i += width;
        place.Column += width;
        ++place.Character;
    }
    return place;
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
                return prefix + "PATTERN is not valid UTF-8 (byte " + std::to_string(bad + 1) +
                       "); give --bytes for a pattern in raw CP932\n";
            }
        }
        return prefix + "PATTERN: " + Cp932ToUtf8(error.what()) + "\n";
    }

    // The pattern reached the engine, so without --bytes it converted to CP932.
    const std::string cp932 = rawCp932 ? typed : Utf8ToCp932(typed);
    const TPlace place = PlaceOf(cp932, syntax->TypedPos);
    std::string text = prefix + "正規表現のエラー: " + Cp932ToUtf8(error.what()) + " (character " +
                       std::to_string(place.Character) + " of the pattern)\n";
    if (const auto* limit = dynamic_cast<const ERegExpTooLarge*>(syntax))
        text += prefix + "the pattern crosses the limit of " + DescribeLimit(limit->Limit) + "\n";
    text += "  " + Cp932ToUtf8(cp932) + "\n";
    text += "  " + std::string(place.Column, ' ') + "^\n";
    return text;
}

void ReportPatternError(const std::string& tool, const std::string& typed, bool rawCp932,
                        const Exception& error) {
    WriteErr(FormatPatternError(tool, typed, rawCp932, error));
}
