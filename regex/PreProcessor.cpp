// Dictionary preprocessing of patterns.
#include "regex/PreProcessor.h"

#include <algorithm>

#include "regex/RegExpError.h"
#include "regex/WChar.h"

TREPreProcessor::TREPreProcessor(const std::string& text) : Scanner(text) {}

// The scanner's options are rebuilt from Literal and Syntax alone, so both must be set before this
// call.
void TREPreProcessor::SetText(const std::string& text) {
    Scanner.SetText(text);
    TRegExpOptions options;
    options.Literal = Literal;
    options.Syntax = Syntax;
    Scanner.SetOptions(options);
}

void TREPreProcessor::Process() {
    // With both passes off, Processed stays the given text and SourceOf stays empty, so
    // TypedPosition returns every position unchanged.
    Processed = Scanner.Text();
    SourceOf.clear();
    // A pass's position map, composed with those of the passes before it.
    auto runPass = [&](const std::vector<const TDictionary*>& dictionaries) {
        try {
            ReplaceRuns(dictionaries);
        } catch (ERegExpParser& e) {
            // SourceOf still maps only the earlier passes, so a fault in this pass's input (the
            // synonym result, for the fuzzy pass) is carried back to the typed text.
            e.TypedPos = TypedPosition(e.FaultPos);
            throw;
        }
        // Composes the maps: if fuzzy output byte 7 came from synonym output byte 5, which came
        // from typed byte 3, the entry for byte 7 becomes 3.
        for (int32_t& source : PassSource) source = TypedPosition(source);
        SourceOf.swap(PassSource);
    };
    if (UseSynonymDic) {
        runPass(SynonymDicList);
        Scanner.SetText(Processed);  // the fuzzy pass works on the synonym result
        // The synonym result is pattern syntax, so it is read with Literal off; otherwise its
        // parentheses and backslashes would be read as plain characters.
        TRegExpOptions syntaxOnly;
        syntaxOnly.Syntax = Syntax;
        Scanner.SetOptions(syntaxOnly);
    }
    if (UseFuzzyCharDic) runPass(FuzzyCharDicList);
}

int32_t TREPreProcessor::TypedPosition(int32_t processedPos) const {
    if (SourceOf.empty()) return processedPos;
    auto last = static_cast<int32_t>(SourceOf.size());
    // SourceOf holds one entry per processed byte plus one for the end, so the processed end
    // (length + 1) maps to the typed end, and positions outside 1..size are clamped.
    return SourceOf[static_cast<size_t>(std::clamp(processedPos, int32_t{1}, last) - 1)];
}

void TREPreProcessor::AppendSlice(const RE_TokenInfo_t& token) {
    std::string slice = Slice(token);
    // In a literal text a single-byte metacharacter gets a backslash, mapped to the token's first
    // byte, so the pass writes pattern syntax.
    if (Scanner.Options().Literal && token.Token == tkChar && slice.size() == 1 &&
        std::find(std::begin(MetaChars), std::end(MetaChars), token.CharCode) !=
            std::end(MetaChars)) {
        Processed += '\\';
        PassSource.push_back(token.StartPos);
    }
    Processed += slice;
    for (size_t k = 0; k < slice.size(); ++k)
        PassSource.push_back(token.StartPos + static_cast<int32_t>(k));
}

void TREPreProcessor::MakeTokenList() {
    // Each token starts where the previous one ended, so the slices cover the scanned text without
    // gaps; the default tkEnd token closes the list and stops every run of tkChar.
    int32_t previousEnd = Scanner.Position();
    Tokens.clear();
    while (Scanner.GetToken() != tkEnd) {
        Tokens.push_back(RE_TokenInfo_t{Scanner.Token(), Scanner.CharCode(), Scanner.CharCodeHigh(),
                                        previousEnd, Scanner.Position()});
        previousEnd = Scanner.Position();
    }
    Tokens.push_back(RE_TokenInfo_t{});
}

std::string TREPreProcessor::Slice(const RE_TokenInfo_t& token) const {
    // The sentinel's StartPos is 0 and has no bytes; for other tokens StartPos is 1-based, so a
    // token from 3 to 5 yields the string's bytes at indexes 2 and 3.
    if (token.Token == tkEnd) return std::string();
    return Scanner.Text().substr(static_cast<size_t>(token.StartPos - 1),
                                 static_cast<size_t>(token.EndPos - token.StartPos));
}

void TREPreProcessor::IndexEntries(const std::vector<const TDictionary*>& dictionaries) {
    EntriesByFirstCode.clear();
    UnreadableEntries.clear();
    uint32_t order = 0;
    for (const TDictionary* dictionary : dictionaries) {
        for (const TDicGroup& group : *dictionary) {
            for (const std::string& entry : group) {
                // Order counts every entry, empty ones too, so each list of the index and
                // UnreadableEntries is sorted by Order, which the merge in MatchDics relies on.
                EntryRef ref{&group, &entry, order++};
                if (entry.empty()) continue;
                try {
                    int32_t index = 1;
                    EntriesByFirstCode[GetWChar(entry, index)].push_back(ref);
                } catch (const ERegExpParser&) {
                    UnreadableEntries.push_back(ref);
                }
            }
        }
    }
}

void TREPreProcessor::ReplaceRuns(const std::vector<const TDictionary*>& dictionaries) {
    Processed.clear();
    PassSource.clear();
    MakeTokenList();
    IndexEntries(dictionaries);
    bool inBracket = false;
    const int count = static_cast<int>(Tokens.size());
    int i = 0;
    while (i < count) {
        const RE_TokenInfo_t& r = Tokens[static_cast<size_t>(i)];
        // The flag is set and cleared before the test, so the brackets and all tokens between them
        // are copied one by one and never looked up in the dictionaries.
        if (r.Token == tkLBracket || r.Token == tkNegLBracket) inBracket = true;
        if (r.Token == tkRBracket) inBracket = false;
        if (r.Token != tkChar || inBracket) {
            AppendSlice(r);
            ++i;
            continue;
        }
        // A run of plain characters: [i, j).
        int j = i + 1;
        while (Tokens[static_cast<size_t>(j)].Token == tkChar) ++j;
        // Example: run "abc" and group {"bc","BC"} in the Own syntax: "a" is copied, then "bc"
        // matches, "(bc|BC)" is written and i jumps past "c".
        while (i < j) {
            int k = MatchDics(i, j);
            if (k != -1) {
                Processed += Replacement;
                PassSource.insert(PassSource.end(), Replacement.size(),
                                  Tokens[static_cast<size_t>(i)].StartPos);
                i = k;
            } else {
                AppendSlice(Tokens[static_cast<size_t>(i)]);
                ++i;
            }
        }
    }
    PassSource.push_back(static_cast<int32_t>(Scanner.Text().size()) + 1);
}

// The first entry, in the order dictionary, group, entry, that matches at token i of the run
// that ends before token j: only the entries that begin with token i's code can.
int TREPreProcessor::MatchDics(int i, int j) {
    // Lets the merge below still walk the unreadable entries when no entry starts with this code.
    static const std::vector<EntryRef> none;
    auto found = EntriesByFirstCode.find(Tokens[static_cast<size_t>(i)].CharCode);
    const std::vector<EntryRef>& candidates =
        found != EntriesByFirstCode.end() ? found->second : none;
    auto next = candidates.begin();
    auto unreadable = UnreadableEntries.begin();
    while (next != candidates.end() || unreadable != UnreadableEntries.end()) {
        // Taking the lower Order first tries entries in the same order as a scan of all of them
        // would; an unreadable entry throws again when MatchEntry reads it.
        bool takeUnreadable = next == candidates.end() || (unreadable != UnreadableEntries.end() &&
                                                           unreadable->Order < next->Order);
        const EntryRef& ref = takeUnreadable ? *unreadable++ : *next++;
        int k = MatchEntry(*ref.Entry, i, j);
        if (k == -1) continue;
        MakeReplacement(*ref.Group);
        return k;
    }
    return -1;
}

namespace {

// An entry as grep's basic syntax reads it: only . [ ] * ^ $ and the backslash are quoted there
// (a backslash before ( | + ? { would make it an operator).
std::string QuoteForBasic(const std::string& text) {
    std::string result;
    int32_t index = 1;
    // GetWChar returns 0 at the end of the text. Example: "a.b" becomes "a\.b".
    while (uint16_t c = GetWChar(text, index)) {
        if (c < 0x80 && std::string(".[]*^$\\").find(static_cast<char>(c)) != std::string::npos)
            result += '\\';
        result += WCharToStr(c);
    }
    return result;
}

}  // namespace

// Every entry of the group, the matched one included, in the group's order.
void TREPreProcessor::MakeReplacement(const TDicGroup& group) {
    // Example: group {"x","y"} gives "\(x\|y\)" in the basic syntax and "(x|y)" otherwise;
    // group.front() exists because the matched entry belongs to the group.
    const bool basic = Syntax == TRegExpSyntax::Basic;
    auto quote = [&](const std::string& entry) {
        return basic ? QuoteForBasic(entry) : QuoteMetaChars(entry);
    };
    Replacement = (basic ? "\\(" : "(") + quote(group.front());
    for (size_t e = 1; e < group.size(); ++e)
        Replacement += (basic ? "\\|" : "|") + quote(group[e]);
    Replacement += basic ? "\\)" : ")";
}

int TREPreProcessor::MatchEntry(const std::string& entry, int i, int j) const {
    // Returning i for an empty entry would leave ReplaceRuns at the same token forever.
    if (entry.empty()) return -1;
    int k = i;
    int32_t index = 1;
    while (uint16_t c = GetWChar(entry, index)) {
        if (k >= j) return -1;  // the run ended before the entry
        if (c != Tokens[static_cast<size_t>(k)].CharCode) return -1;
        ++k;
    }
    // Example: entry "ab" against tokens a, b, c from 0 returns 2, the token just past the match.
    return k;
}
