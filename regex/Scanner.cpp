// The pattern scanner.
#include "regex/Scanner.h"

#include "regex/Messages.h"
#include "regex/RegExpError.h"
#include "regex/WChar.h"

const char* TokenName(RE_Token_t token) {
    static const char* const names[] = {"tkChar",     "tkCharRange",   "tkUnion",    "tkLPar",
                                        "tkRPar",     "tkStar",        "tkPlus",     "tkQMark",
                                        "tkLBracket", "tkNegLBracket", "tkRBracket", "tkDot",
                                        "tkLineHead", "tkLineTail",    "tkEnd"};
    return token <= tkEnd ? names[token] : "tk?";
}

TREScanner::TREScanner(const std::string& text) {
    SetText(text);
}

void TREScanner::SetText(const std::string& text) {
    FText = text;
    FPosition = 1;
    FTokenStart = 1;
    FInBracket = false;
}

RE_Token_t TREScanner::GetToken() {
    FTokenStart = FPosition;
    RE_Token_t result;
    if (!FInBracket) {
        result = GetNormalToken();
        if (result == tkLBracket || result == tkNegLBracket) FInBracket = true;
    } else {
        result = GetBracketToken();
        if (result == tkRBracket) FInBracket = false;
    }
    return result;
}

RE_Token_t TREScanner::GetNormalToken() {
    uint16_t c = GetWChar(FText, FPosition);
    FCharCode = c;
    switch (c) {
        case 0:
            FToken = tkEnd;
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
    uint16_t a = GetWChar(FText, FPosition);
    FCharCode = a;
    if (a == 0) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
    if (a == ']') return FToken = tkRBracket;
    if (a == '\\') a = GetEscapedWChar(FText, FPosition);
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
        if (c == '\\') c = GetEscapedWChar(FText, FPosition);
        if (c < a) throw ERegExpParser(msg::BadCharRange, FPosition, FTokenStart);
        FCharCodeHigh = c;
        return FToken = tkCharRange;
    }
    if (b == 0) throw ERegExpParser(msg::RightBracketNeeded, FPosition);
    FPosition = memberEnd;
    return FToken = tkChar;
}
