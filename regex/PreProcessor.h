// TREPreProcessor rewrites a pattern before it is parsed so that a character or word also
// matches its listed variants. Wherever a run of plain characters outside brackets holds a
// dictionary entry, the entry's place takes an alternation of every entry of its group,
// "(" e1 "|" e2 ... ")", each entry with its metacharacters escaped. Everything else is copied
// byte for byte. At each place the first dictionary, then the first group, then the first
// entry that matches wins (no preference for longer entries); a replaced stretch is not
// scanned again. Two passes, each only when switched on: synonyms, then fuzzy characters.
// The dictionary lists hold references; the preprocessor never frees a dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "regex/Dictionary.h"
#include "regex/Scanner.h"

struct RE_TokenInfo_t {
    RE_Token_t Token = tkEnd;
    uint16_t CharCode = 0;
    uint16_t CharCodeHigh = 0;
    int32_t StartPos = 0;  // 1-based index where the token begins
    int32_t EndPos = 0;    // just past its last byte
};

class TREPreProcessor {
  public:
    explicit TREPreProcessor(const std::string& text = std::string());

    // The next pattern (the scanner's SetText). Every Process follows its own SetText.
    void SetText(const std::string& text);
    // Runs the switched-on passes; raises the scanner's ERegExpParser errors, after which
    // ProcessedRegExp is empty. With both switches off the text is not even scanned.
    void Process();
    const std::string& ProcessedRegExp() const { return Processed; }
    const std::vector<RE_TokenInfo_t>& TokenList() const { return Tokens; }

    std::vector<const TDictionary*> SynonymDicList;
    std::vector<const TDictionary*> FuzzyCharDicList;
    bool UseFuzzyCharDic = false;
    bool UseSynonymDic = false;

  private:
    using MatchRoutine = int (TREPreProcessor::*)(int i, int j);

    void MakeTokenList();
    void ReplaceRuns(MatchRoutine match);
    int MatchSynonymDics(int i, int j);
    int MatchFuzzyCharDics(int i, int j);
    int MatchDics(const std::vector<const TDictionary*>& dictionaries, int i, int j);
    int MatchDic(int i, int j, const TDictionary& dictionary);
    int MatchEntry(const std::string& entry, int i, int j) const;
    std::string Slice(const RE_TokenInfo_t& token) const;

    TREScanner Scanner;
    std::string Processed;
    std::vector<RE_TokenInfo_t> Tokens;
    std::string Replacement;
};
