// Building sjgrep's pattern from the patterns given.
#include "cli/SjgrepPattern.h"

#include <cstring>

#include "cli/PatternErrorReport.h"
#include "cli/SjgrepOptions.h"
#include "grep/Grep.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace {

bool IsAsciiLetter(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Full-width capitals are 0x8260..0x8279, small letters 0x8281..0x829A.
bool IsFullWidthLetter(unsigned lead, unsigned trail) {
    return lead == 0x82 && ((trail >= 0x60 && trail <= 0x79) || (trail >= 0x81 && trail <= 0x9A));
}

std::string TwoBytes(unsigned lead, unsigned trail) {
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string EscapeForPattern(const std::string& cp932) {
    std::string out;
    for (size_t i = 0; i < cp932.size(); ++i) {
        auto b = static_cast<unsigned char>(cp932[i]);
        if (IsDBCSLeadByte(b) && i + 1 < cp932.size()) {
            out += cp932[i];
            out += cp932[++i];
            continue;
        }
        if (std::strchr("\\.[]()|*+?^${}", b) != nullptr && b != 0) out += '\\';
        out += static_cast<char>(b);
    }
    return out;
}

std::string IgnoreCasePattern(const std::string& cp932) {
    std::string out;
    bool inClass = false;
    for (size_t i = 0; i < cp932.size(); ++i) {
        auto b = static_cast<unsigned char>(cp932[i]);
        if (IsDBCSLeadByte(b) && i + 1 < cp932.size()) {
            auto trail = static_cast<unsigned char>(cp932[i + 1]);
            ++i;
            if (!inClass && IsFullWidthLetter(b, trail)) {
                unsigned upper = trail <= 0x79 ? trail : trail - 0x21;
                out += "[" + TwoBytes(b, upper) + TwoBytes(b, upper + 0x21) + "]";
            } else {
                out += TwoBytes(b, trail);
            }
            continue;
        }
        if (b == '\\' && i + 1 < cp932.size()) {
            // An escape stays as it is, with the hexadecimal digits of \x.
            out += cp932[i];
            out += cp932[++i];
            if (cp932[i] == 'x')
                while (i + 1 < cp932.size() && IsHexDigit(cp932[i + 1])) out += cp932[++i];
            continue;
        }
        if (inClass) {
            if (b == ']') inClass = false;
            out += static_cast<char>(b);
            continue;
        }
        if (b == '[') {
            inClass = true;
            out += static_cast<char>(b);
            // A ] right after [ or [^ is a member, not the end.
            if (i + 1 < cp932.size() && cp932[i + 1] == '^') out += cp932[++i];
            if (i + 1 < cp932.size() && cp932[i + 1] == ']') out += cp932[++i];
            continue;
        }
        if (IsAsciiLetter(b)) {
            char lower = static_cast<char>(b | 0x20);
            out += std::string("[") + static_cast<char>(lower - 0x20) + lower + "]";
            continue;
        }
        out += static_cast<char>(b);
    }
    return out;
}

std::string SjgrepPattern(const SjgrepOptions& options) {
    std::vector<std::string> parts;
    for (const std::string& given : options.Patterns) {
        std::string pattern = options.Bytes ? given : Utf8ToCp932(given);
        if (options.FixedStrings) pattern = EscapeForPattern(pattern);
        // --fuzzy matches every letter in both cases and widths already; a class made by -i
        // would keep the dictionary from expanding the letter.
        if (options.IgnoreCase && !options.Fuzzy) pattern = IgnoreCasePattern(pattern);
        parts.push_back(pattern);
    }
    // An empty pattern can select no line (a match needs a character), so it adds nothing
    // to the others.
    std::string combined;
    size_t count = 0;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        combined += (count++ > 0 ? "|(" : "(") + part + ")";
    }
    if (count == 1) combined = combined.substr(1, combined.size() - 2);
    if (options.LineRegexp && !combined.empty()) combined = "^(" + combined + ")$";
    return combined;
}

void ReportSjgrepPatternError(const SjgrepOptions& options, const Exception& error) {
    for (const std::string& given : options.Patterns) {
        try {
            TGrep alone(nullptr);
            alone.SetUseFuzzyCharDic(options.Fuzzy);
            alone.SetRegExp(options.Bytes ? given : Utf8ToCp932(given));
        } catch (const Exception& own) {
            ReportPatternError("sjgrep", given, options.Bytes, own);
            return;
        }
    }
    std::string all;
    for (const std::string& given : options.Patterns) all += (all.empty() ? "" : "|") + given;
    ReportPatternError("sjgrep", all, options.Bytes, error);
}
