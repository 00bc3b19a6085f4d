// TREScanner splits a pattern into tokens, one per GetToken. Outside brackets every
// metacharacter is a token of its own; inside a bracket expression (after "[" or "[^") only
// "]" ends it and "-" between two members makes a range. The scanner switches modes itself as
// it returns the bracket tokens. Characters are read through WChar.h, so escapes are decoded
// there and a token's character is always a whole one- or two-byte code. A raw line feed
// outside brackets separates two patterns (tkNewline), as a line of a pattern file does. In
// literal mode (TRegExpOptions::Literal) every other character is a tkChar of its own.
// Tested by regex_front_test and regex_syntax_test.
#pragma once

#include <cstdint>
#include <string>

#include "regex/CompileOptions.h"

enum RE_Token_t : uint8_t {
    tkChar = 0,
    tkCharRange = 1,
    tkUnion = 2,
    tkLPar = 3,
    tkRPar = 4,
    tkStar = 5,
    tkPlus = 6,
    tkQMark = 7,
    tkLBracket = 8,
    tkNegLBracket = 9,
    tkRBracket = 10,
    tkDot = 11,
    tkLineHead = 12,
    tkLineTail = 13,
    tkEnd = 14,
    tkNewline = 15,
    tkInterval = 16,  // {n,m} of grep's syntaxes: CharCode n, CharCodeHigh m (IntervalOpen: none)
    tkClassEscape = 17,  // \w \W \s \S of grep's syntaxes: CharCode the letter
    tkNamedClass = 18,   // [:name:] inside brackets of grep's syntaxes: ClassName the name
};

// The upper bound of an interval "{n,}", and the largest count grep takes.
inline constexpr uint16_t IntervalOpen = 0xFFFF;
inline constexpr uint16_t IntervalMax = 32767;

// The first construct of text, read in the own syntax, that means something else in grep's:
// an interval after an atom ("{2,3}"), \w \W \s \S \b \B \< \> or a named class
// ("[:digit:]" inside brackets), as typed; empty when there is none. For the warning of a tool
// that reads its patterns in the own syntax unless told otherwise.
std::string GrepOnlyConstruct(const std::string& text);

// The token kind's name as written in the code ("tkChar", ...), for dumps.
const char* TokenName(RE_Token_t token);

class TREScanner {
  public:
    explicit TREScanner(const std::string& text = std::string(),
                        const TRegExpOptions& options = TRegExpOptions());
    virtual ~TREScanner() = default;

    // A new text: Position 1, outside brackets. Token, CharCode and CharCodeHigh stay as they were.
    void SetText(const std::string& text);
    // The next token in the current mode; tkEnd again and again at the end. Raises ERegExpParser.
    RE_Token_t GetToken();

    const std::string& Text() const { return FText; }
    // 1-based index of the next unread byte: just past the current token.
    int32_t Position() const { return FPosition; }
    // 1-based index of the current token's first byte (the text's length + 1 for tkEnd).
    int32_t TokenStart() const { return FTokenStart; }
    RE_Token_t Token() const { return FToken; }
    uint16_t CharCode() const { return FCharCode; }
    uint16_t CharCodeHigh() const { return FCharCodeHigh; }
    bool InBracket() const { return FInBracket; }
    const TRegExpOptions& Options() const { return FOptions; }
    const std::string& ClassName() const { return FClassName; }
    void SetOptions(const TRegExpOptions& options) { FOptions = options; }

  protected:
    virtual RE_Token_t GetNormalToken();
    virtual RE_Token_t GetBracketToken();

  private:
    RE_Token_t GetLiteralToken();
    RE_Token_t GetGrepToken();
    RE_Token_t GetGrepEscape();
    bool ReadInterval(bool basic);
    bool ReadNamedClass();

    TRegExpOptions FOptions;
    std::string FText;
    int32_t FPosition = 1;
    int32_t FTokenStart = 1;
    RE_Token_t FToken = tkChar;
    uint16_t FCharCode = 0;
    uint16_t FCharCodeHigh = 0;
    bool FInBracket = false;
    bool FBracketStart = false;    // no member read yet in the current brackets
    bool FExpressionStart = true;  // no atom since the start, "(" or "|" (grep's basic "*")
    std::string FClassName;
};
