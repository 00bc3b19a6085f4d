// TREPreProcessor rewrites a pattern before it is parsed so that a character or word also
// matches its listed variants. Wherever a run of plain characters outside brackets holds a
// dictionary entry, the entry's place takes an alternation of every entry of its group,
// "(" e1 "|" e2 ... ")", each entry with its metacharacters escaped. Everything else is copied
// byte for byte. At each place the first dictionary, then the first group, then the first
// entry that matches wins (no preference for longer entries); a replaced stretch is not
// scanned again. Two passes, each only when switched on: synonyms, then fuzzy characters.
// The dictionary lists hold references; the preprocessor never frees a dictionary.
//
// A literal text (TRegExpOptions::Literal) is read as plain characters, and a pass writes what
// it copies with its metacharacters escaped: the result of a pass is always pattern syntax.
//
// Each pass first indexes its dictionaries' entries by their first character code, so that a
// place in the pattern is compared only with the entries that can match there, in the same
// order as a scan of every entry would try them: the cost is in proportion to the pattern, not
// to the pattern times the dictionary. Tested by regex_preprocessor_test.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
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
    // Whether ProcessedRegExp is still literal text: it is when it was given so and no pass ran.
    bool ProcessedIsLiteral() const { return Literal && !UseFuzzyCharDic && !UseSynonymDic; }
    // The 1-based byte index in the text given to SetText that the byte at processedPos of
    // ProcessedRegExp came from (a replacement's bytes come from the first byte it replaced;
    // the end maps to the end), so that errors point at what was typed.
    int32_t TypedPosition(int32_t processedPos) const;
    const std::vector<RE_TokenInfo_t>& TokenList() const { return Tokens; }

    std::vector<const TDictionary*> SynonymDicList;
    std::vector<const TDictionary*> FuzzyCharDicList;
    bool UseFuzzyCharDic = false;
    bool UseSynonymDic = false;
    // Whether the texts given are plain strings, and the syntax they are read in (set before
    // SetText): grep's operators ({n,m}, \w, [:digit:]) are copied as operators, never
    // expanded, and in grep's basic syntax a group is written "\(" e1 "\|" e2 "\)".
    bool Literal = false;
    TRegExpSyntax Syntax = TRegExpSyntax::Own;

  private:
    // One entry of the dictionaries of a pass, with its group and its place in the order of
    // the search (dictionary, group, entry).
    struct EntryRef {
        const TDicGroup* Group;
        const std::string* Entry;
        uint32_t Order;
    };

    void MakeTokenList();
    void IndexEntries(const std::vector<const TDictionary*>& dictionaries);
    void ReplaceRuns(const std::vector<const TDictionary*>& dictionaries);
    int MatchDics(int i, int j);
    int MatchEntry(const std::string& entry, int i, int j) const;
    void MakeReplacement(const TDicGroup& group);
    std::string Slice(const RE_TokenInfo_t& token) const;
    void AppendSlice(const RE_TokenInfo_t& token);

    // SourceOf[i]: where byte i + 1 of Processed came from in the typed text, and one more
    // entry for the end; empty while no pass has rewritten the text.
    std::vector<int32_t> SourceOf;
    // The same for the running pass, in its own input.
    std::vector<int32_t> PassSource;

    TREScanner Scanner;
    std::string Processed;
    std::vector<RE_TokenInfo_t> Tokens;
    std::string Replacement;
    // The entries of the running pass by their first code. An entry whose first character
    // cannot be read (a lone lead byte) is tried at every place, in its turn, and raises there
    // as a scan of every entry would; empty entries never match and are left out.
    std::unordered_map<uint16_t, std::vector<EntryRef>> EntriesByFirstCode;
    std::vector<EntryRef> UnreadableEntries;
};
