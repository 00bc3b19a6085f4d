// Dictionary preprocessing of patterns.
#include "regex/PreProcessor.h"

#include "regex/WChar.h"

TREPreProcessor::TREPreProcessor(const std::string& text) : Scanner(text) {}

void TREPreProcessor::SetText(const std::string& text) {
    Scanner.SetText(text);
}

void TREPreProcessor::Process() {
    Processed = Scanner.Text();
    if (UseSynonymDic) {
        ReplaceRuns(&TREPreProcessor::MatchSynonymDics);
        Scanner.SetText(Processed);  // the fuzzy pass works on the synonym result
    }
    if (UseFuzzyCharDic) ReplaceRuns(&TREPreProcessor::MatchFuzzyCharDics);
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

void TREPreProcessor::ReplaceRuns(MatchRoutine match) {
    Processed.clear();
    MakeTokenList();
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
            int k = (this->*match)(i, j);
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

int TREPreProcessor::MatchSynonymDics(int i, int j) {
    return MatchDics(SynonymDicList, i, j);
}

int TREPreProcessor::MatchFuzzyCharDics(int i, int j) {
    return MatchDics(FuzzyCharDicList, i, j);
}

int TREPreProcessor::MatchDics(const std::vector<const TDictionary*>& dictionaries, int i, int j) {
    for (const TDictionary* dictionary : dictionaries) {
        int k = MatchDic(i, j, *dictionary);
        if (k != -1) return k;
    }
    return -1;
}

int TREPreProcessor::MatchDic(int i, int j, const TDictionary& dictionary) {
    for (const TDicGroup& group : dictionary) {
        for (const std::string& entry : group) {
            int k = MatchEntry(entry, i, j);
            if (k == -1) continue;
            // Every entry of the group, the matched one included, in the group's order.
            Replacement = "(" + QuoteMetaChars(group.front());
            for (size_t e = 1; e < group.size(); ++e) Replacement += "|" + QuoteMetaChars(group[e]);
            Replacement += ")";
            return k;
        }
    }
    return -1;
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
