// The pattern scanner.
#include "regex/Scanner.h"

#include <algorithm>
#include <string>

#include "platform/Cp932.h"
#include "regex/Messages.h"
#include "regex/RegExpError.h"
#include "regex/WChar.h"

const char* TokenName(RE_Token_t token) {
    static const char* const names[] = {"tkChar",     "tkCharRange",   "tkUnion",     "tkLPar",
                                        "tkRPar",     "tkStar",        "tkPlus",      "tkQMark",
                                        "tkLBracket", "tkNegLBracket", "tkRBracket",  "tkDot",
                                        "tkLineHead", "tkLineTail",    "tkEnd",       "tkNewline",
                                        "tkInterval", "tkClassEscape", "tkNamedClass"};
    return token <= tkNamedClass ? names[token] : "tk?";
}

TREScanner::TREScanner(const std::string& text, const TRegExpOptions& options) : FOptions(options) {
    SetText(text);
}

void TREScanner::SetText(const std::string& text) {
    FText = text;
    FPosition = 1;
    FTokenStart = 1;
    FInBracket = false;
    FExpressionStart = true;
}

RE_Token_t TREScanner::GetToken() {
    FTokenStart = FPosition;
    RE_Token_t result;
    if (FOptions.Literal) {
        result = GetLiteralToken();
    } else if (!FInBracket) {
        const bool start = FExpressionStart;
        result = FOptions.Syntax == TRegExpSyntax::Own ? GetNormalToken() : GetGrepToken();
        if (result == tkLBracket || result == tkNegLBracket) FInBracket = FBracketStart = true;
        FExpressionStart = result == tkLPar || result == tkUnion || result == tkNewline ||
                           (start && result == tkLineHead);
    } else {
        result = GetBracketToken();
        if (result == tkRBracket) FInBracket = false;
    }
    return result;
}

// A token of grep's syntaxes outside brackets.
RE_Token_t TREScanner::GetGrepToken() {
    const bool basic = FOptions.Syntax == TRegExpSyntax::Basic;
    uint16_t c = GetWChar(FText, FPosition);
    FCharCode = c;
    switch (c) {
        case 0:
            return FToken = tkEnd;
        case '\n':
            return FToken = tkNewline;
        case '\\':
            return GetGrepEscape();
        case '|':
            return FToken = basic ? tkChar : tkUnion;
        case '(':
            return FToken = basic ? tkChar : tkLPar;
        case ')':
            return FToken = basic ? tkChar : tkRPar;
        case '+':
            return FToken = basic ? tkChar : tkPlus;
        case '?':
            return FToken = basic ? tkChar : tkQMark;
        case '{':
            // Not the start of an interval: the character, as grep reads it.
            return FToken = !basic && ReadInterval(false) ? tkInterval : tkChar;
        case '*':
            // A "*" with nothing before it to repeat is the character in the basic syntax.
            return FToken = basic && FExpressionStart ? tkChar : tkStar;
        case '.':
            return FToken = tkDot;
        case '^':
            return FToken = tkLineHead;
        case '$':
            return FToken = tkLineTail;
        case '[': {
            uint16_t next = GetWChar(FText, FPosition);
            if (next == 0) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
            if (next == '^') return FToken = tkNegLBracket;
            UnGetWChar(FText, FPosition);
            return FToken = tkLBracket;
        }
        default:
            return FToken = tkChar;
    }
}

// What follows a backslash in grep's syntaxes: the basic syntax's operators, the class escapes,
// the refused word anchors and back-references, or one of the own escapes (\n, \x41, ...).
RE_Token_t TREScanner::GetGrepEscape() {
    const bool basic = FOptions.Syntax == TRegExpSyntax::Basic;
    const int32_t backslash = FPosition - 1;
    uint16_t c = GetWChar(FText, FPosition);
    FCharCode = c;
    if (c == 0) throw ERegExpParser(msg::CharNeededAfterBackslash, FPosition);
    if (basic) {
        switch (c) {
            case '|':
                return FToken = tkUnion;
            case '(':
                return FToken = tkLPar;
            case ')':
                return FToken = tkRPar;
            case '+':
                return FToken = tkPlus;
            case '?':
                return FToken = tkQMark;
            case '{':
                ReadInterval(true);
                return FToken = tkInterval;
            default:
                break;
        }
    }
    switch (c) {
        case 'w':
        case 'W':
        case 's':
        case 'S':
            return FToken = tkClassEscape;
        case 'b':
        case 'B':
        case '<':
        case '>':
            throw ERegExpParser(msg::WordAnchorUnsupported, FPosition, backslash);
        default:
            break;
    }
    if (c >= '1' && c <= '9') throw ERegExpParser(msg::BackReference, FPosition, backslash);
    FPosition = backslash + 1;
    FCharCode = GetEscapedWChar(FText, FPosition);
    return FToken = tkChar;
}

// Reads "n}", "n,}", ",m}" or "n,m}" after the "{" (the basic syntax: "\}" to close). False,
// with the place unchanged, when the text is no interval (only the extended syntax asks: the
// basic one raises). Raises for n above m and for counts above IntervalMax.
bool TREScanner::ReadInterval(bool basic) {
    const int32_t start = FPosition;
    const int32_t brace = FPosition - (basic ? 2 : 1);
    auto number = [&](int32_t& value) {
        bool digits = false;
        value = 0;
        while (FPosition <= static_cast<int32_t>(FText.size()) && FText[FPosition - 1] >= '0' &&
               FText[FPosition - 1] <= '9') {
            value = std::min<int32_t>(value * 10 + (FText[FPosition - 1] - '0'), IntervalMax + 1);
            digits = true;
            ++FPosition;
        }
        return digits;
    };
    auto at = [&](const char* text) {
        const size_t length = std::char_traits<char>::length(text);
        if (FText.compare(static_cast<size_t>(FPosition - 1), length, text) != 0) return false;
        FPosition += static_cast<int32_t>(length);
        return true;
    };
    int32_t low = 0, high = 0;
    const bool hasLow = number(low);
    bool ok;
    if (at(",")) {
        const bool hasHigh = number(high);
        if (!hasHigh) high = IntervalOpen;
        ok = (hasLow || hasHigh) && at(basic ? "\\}" : "}");
    } else {
        high = low;
        ok = hasLow && at(basic ? "\\}" : "}");
    }
    if (!ok) {
        if (basic) throw ERegExpParser(msg::BadInterval, FPosition, brace);
        FPosition = start;
        return false;
    }
    if (low > IntervalMax || (high != IntervalOpen && (high > IntervalMax || high < low)))
        throw ERegExpParser(msg::BadInterval, FPosition, brace);
    FCharCode = static_cast<uint16_t>(low);
    FCharCodeHigh = static_cast<uint16_t>(high);
    return true;
}

// After a "[" inside brackets: ":name:]" is a named class (the name kept), anything else is not
// one and leaves the place as it was.
bool TREScanner::ReadNamedClass() {
    if (FPosition > static_cast<int32_t>(FText.size()) || FText[FPosition - 1] != ':') return false;
    const size_t end = FText.find(":]", static_cast<size_t>(FPosition));
    if (end == std::string::npos) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
    FClassName = FText.substr(static_cast<size_t>(FPosition), end - static_cast<size_t>(FPosition));
    FPosition = static_cast<int32_t>(end) + 3;
    return true;
}

RE_Token_t TREScanner::GetLiteralToken() {
    uint16_t c = GetWChar(FText, FPosition);
    FCharCode = c;
    if (c == 0) return FToken = tkEnd;
    return FToken = c == '\n' ? tkNewline : tkChar;
}

RE_Token_t TREScanner::GetNormalToken() {
    uint16_t c = GetWChar(FText, FPosition);
    FCharCode = c;
    switch (c) {
        case 0:
            FToken = tkEnd;
            break;
        case '\n':
            FToken = tkNewline;
            break;
        case '|':
            FToken = tkUnion;
            break;
        case '(':
            FToken = tkLPar;
            break;
        case ')':
            FToken = tkRPar;
            break;
        case '*':
            FToken = tkStar;
            break;
        case '+':
            FToken = tkPlus;
            break;
        case '?':
            FToken = tkQMark;
            break;
        case '.':
            FToken = tkDot;
            break;
        case '^':
            FToken = tkLineHead;
            break;
        case '$':
            FToken = tkLineTail;
            break;
        case ']':
            FToken = tkRBracket;
            break;
        case '[': {
            uint16_t next = GetWChar(FText, FPosition);
            if (next == 0) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
            if (next == '^') {
                FToken = tkNegLBracket;
            } else {
                UnGetWChar(FText, FPosition);
                FToken = tkLBracket;
            }
            break;
        }
        case '\\':
            FCharCode = GetEscapedWChar(FText, FPosition);
            FToken = tkChar;
            break;
        default:
            FToken = tkChar;
            break;
    }
    return FToken;
}

RE_Token_t TREScanner::GetBracketToken() {
    // "]", "-" and "\" are recognised on the character as read, before an escape is decoded,
    // so an escaped "]" or "-" is an ordinary member.
    // grep's syntaxes read brackets as POSIX does: a "]" first is a member, a backslash is
    // itself, "[:name:]" is a named class.
    const bool grep = FOptions.Syntax != TRegExpSyntax::Own;
    const bool first = FBracketStart;
    FBracketStart = false;
    uint16_t a = GetWChar(FText, FPosition);
    FCharCode = a;
    if (a == 0) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
    // A line feed ends the pattern, so it ends the class unclosed; the fault is the line feed.
    if (a == '\n') throw ERegExpParser(msg::RightBracketNeeded, FPosition, FPosition - 1);
    if (a == ']' && !(grep && first)) return FToken = tkRBracket;
    if (grep && a == '[' && ReadNamedClass()) return FToken = tkNamedClass;
    if (a == '\\' && !grep) a = GetEscapedWChar(FText, FPosition);
    FCharCode = a;

    // Stepping back over what was read after the member goes to where it ended. (UnGetWChar
    // would find the same place, but by walking back over every lead-range byte before it,
    // which in a long class of such characters is a walk back to the "[" each time.)
    const int32_t memberEnd = FPosition;
    uint16_t b = GetWChar(FText, FPosition);
    if (b == '-') {
        uint16_t c = GetWChar(FText, FPosition);
        if (c == 0) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
        if (c == ']') {
            // A "-" just before "]" is a plain member, read by the next call.
            FPosition = memberEnd;
            return FToken = tkChar;
        }
        if (c == '\\' && !grep) c = GetEscapedWChar(FText, FPosition);
        if (c < a) throw ERegExpParser(msg::BadCharRange, FPosition, FTokenStart);
        FCharCodeHigh = c;
        return FToken = tkCharRange;
    }
    if (b == 0) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
    FPosition = memberEnd;
    return FToken = tkChar;
}

std::string GrepOnlyConstruct(const std::string& text) {
    const size_t n = text.size();
    auto lead = [&](size_t i) { return IsDBCSLeadByte(static_cast<unsigned char>(text[i])); };
    bool inBracket = false;
    bool atomBefore = false;  // something a "{" after it would repeat in grep's syntax
    for (size_t i = 0; i < n;) {
        const char b = text[i];
        if (lead(i) && i + 1 < n) {
            i += 2;
            atomBefore = true;
            continue;
        }
        if (inBracket) {
            if (b == ']') {
                inBracket = false;
            } else if (b == '[' && i + 1 < n && text[i + 1] == ':') {
                const size_t end = text.find(":]", i + 2);
                if (end != std::string::npos) return text.substr(i, end + 2 - i);
            } else if (b == '\\') {
                ++i;  // the own syntax decodes escapes in brackets: the next one is a member
                if (i < n && lead(i)) ++i;
            }
            ++i;
            continue;
        }
        if (b == '\\' && i + 1 < n) {
            if (std::string("wWsSbB<>").find(text[i + 1]) != std::string::npos)
                return text.substr(i, 2);
            i += lead(i + 1) && i + 2 < n ? 3 : 2;
            atomBefore = true;
            continue;
        }
        if (b == '{' && atomBefore) {
            size_t j = i + 1;
            bool digits = false;
            while (j < n && ((text[j] >= '0' && text[j] <= '9') || text[j] == ',')) {
                digits = digits || text[j] != ',';
                ++j;
            }
            if (digits && j < n && text[j] == '}') return text.substr(i, j + 1 - i);
        }
        if (b == '[') {
            inBracket = true;
            ++i;
            if (i < n && text[i] == '^') ++i;
            if (i < n && text[i] == ']') ++i;  // a member in either syntax's reading
            atomBefore = true;
            continue;
        }
        atomBefore = b != '(' && b != '|' && b != '^';
        ++i;
    }
    return std::string();
}
