// Dictionary preprocessing of patterns.
#include "regex/PreProcessor.h"

#include "regex/RegExpError.h"
#include "regex/WChar.h"

TREPreProcessor::TREPreProcessor(const std::string& text) : Scanner(text) {}

void TREPreProcessor::SetText(const std::string& text) {
    Scanner.SetText(text);
}

void TREPreProcessor::Process() {
    Processed = Scanner.Text();
    if (UseSynonymDic) {
        ReplaceRuns(SynonymDicList);
        Scanner.SetText(Processed);  // the fuzzy pass works on the synonym result
    }
    if (UseFuzzyCharDic) ReplaceRuns(FuzzyCharDicList);
}

void TREPreProcessor::MakeTokenList() {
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
    MakeTokenList();
    IndexEntries(dictionaries);
    bool inBracket = false;
    const int count = static_cast<int>(Tokens.size());
    int i = 0;
    while (i < count) {
        const RE_TokenInfo_t& r = Tokens[static_cast<size_t>(i)];
        if (r.Token == tkLBracket || r.Token == tkNegLBracket) inBracket = true;
        if (r.Token == tkRBracket) inBracket = false;
        if (r.Token != tkChar || inBracket) {
            Processed += Slice(r);
            ++i;
            continue;
        }
        // A run of plain characters: [i, j).
        int j = i + 1;
        while (Tokens[static_cast<size_t>(j)].Token == tkChar) ++j;
        while (i < j) {
            int k = MatchDics(i, j);
            if (k != -1) {
                Processed += Replacement;
                i = k;
            } else {
                Processed += Slice(Tokens[static_cast<size_t>(i)]);
                ++i;
            }
        }
    }
}

// The first entry, in the order dictionary, group, entry, that matches at token i of the run
// that ends before token j: only the entries that begin with token i's code can.
int TREPreProcessor::MatchDics(int i, int j) {
    static const std::vector<EntryRef> none;
    auto found = EntriesByFirstCode.find(Tokens[static_cast<size_t>(i)].CharCode);
    const std::vector<EntryRef>& candidates =
        found != EntriesByFirstCode.end() ? found->second : none;
    auto next = candidates.begin();
    auto unreadable = UnreadableEntries.begin();
    while (next != candidates.end() || unreadable != UnreadableEntries.end()) {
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

// Every entry of the group, the matched one included, in the group's order.
void TREPreProcessor::MakeReplacement(const TDicGroup& group) {
    Replacement = "(" + QuoteMetaChars(group.front());
    for (size_t e = 1; e < group.size(); ++e) Replacement += "|" + QuoteMetaChars(group[e]);
    Replacement += ")";
}

int TREPreProcessor::MatchEntry(const std::string& entry, int i, int j) const {
    if (entry.empty()) return -1;
    int k = i;
    int32_t index = 1;
    while (uint16_t c = GetWChar(entry, index)) {
        if (k >= j) return -1;  // the run ended before the entry
        if (c != Tokens[static_cast<size_t>(k)].CharCode) return -1;
        ++k;
    }
    return k;
}
