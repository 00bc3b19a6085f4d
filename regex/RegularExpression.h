// TRegularExpression is the engine's front: assign a pattern text through RegExp and it becomes
// the current compiled expression. The text goes through the preprocessor; the result is the
// key of a cache of at most 30 compiled patterns (index 0 always the empty pattern, new entries
// at index 1, so the last entry is the oldest and the one evicted); only a miss compiles:
// parser -> NFA -> DFA. A failed compilation makes the empty pattern current, empties RegExp
// and lets the error through.
//
// Compiled expressions are shared: a search that walks one keeps it alive even when a pattern
// assigned meanwhile evicts it from the cache.
// Tested by regex_automata_test and regex_options_test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "regex/CompileOptions.h"
#include "regex/Dfa.h"
#include "regex/Dictionary.h"
#include "regex/PreProcessor.h"

class TRegularExpression : public TComponent {
  public:
    static constexpr int PatternCacheMax = 30;

    explicit TRegularExpression(TComponent* owner);
    ~TRegularExpression() override;

    // The text last assigned successfully (not preprocessed); empty after a failure.
    const std::string& RegExp() const { return Pattern; }
    // Preprocesses, finds in the cache or compiles, and makes the pattern current. Raises
    // ERegExpParser (the position is in the preprocessed text) and the engine's other errors.
    virtual void SetRegExp(const std::string& text);
    // Compiles the preprocessed text into the cache entry at CurrentIndex, under its options.
    virtual void Compile(const std::string& processed);
    // Makes other's current compiled expression this one's current one, shared and not
    // compiled again (a compiled expression is never changed after Finish, so threads may
    // share it). The preprocessor's settings are not copied: RegExp is other's text.
    void UseCompiledOf(const TRegularExpression& other);
    // What "^" at the start and "$" at the end of a pattern match.
    virtual uint16_t LineHeadCode() const { return 0xFFFD; }
    virtual uint16_t LineTailCode() const { return 0xFFFE; }

    const TRE_DFA& CurrentDFA() const {
        return *PatternCache[static_cast<size_t>(CurrentIndex)].Dfa;
    }
    // The current compiled expression, shared with the cache.
    std::shared_ptr<const TRE_DFA> CurrentDFAShared() const {
        return PatternCache[static_cast<size_t>(CurrentIndex)].Dfa;
    }
    bool IsLiteral() const { return CurrentDFA().IsLiteral; }
    std::string LiteralText() const { return CurrentDFA().LiteralText; }
    static const RE_DFAState_t* NextState(const RE_DFAState_t* state, uint16_t code) {
        return TRE_DFA::NextState(state, code);
    }
    std::vector<const TDictionary*>& FuzzyCharDicList() { return PreProcessor.FuzzyCharDicList; }
    std::vector<const TDictionary*>& SynonymDicList() { return PreProcessor.SynonymDicList; }

    // The budget of the complete automaton. A pattern over it raises ERegExpTooLarge, unless
    // SearchLazilyWhenTooLarge: then it compiles into a lazily made automaton instead (the
    // entry's Lazy, Dfa.h). Both apply to patterns compiled after they are set.
    TDfaBudget DfaBudget;
    bool SearchLazilyWhenTooLarge = false;
    // How the texts assigned from now on are read (CompileOptions.h): a compiled pattern is
    // cached under its text and these together.
    TRegExpOptions Options;

    // The cache as it stands, for tests and diagnostics.
    size_t CacheCount() const { return PatternCache.size(); }
    const std::string& CacheKey(size_t index) const { return PatternCache[index].Key; }
    int CurrentCacheIndex() const { return CurrentIndex; }
    const TRE_DFA* CacheEntry(size_t index) const { return PatternCache[index].Dfa.get(); }

  protected:
    // Called with each newly compiled expression before it is stored and shared: the last
    // moment it may be changed (the grep attaches its search plan here).
    virtual void Finish(TRE_DFA& /*dfa*/) {}
    // Finish for the empty pattern, which the constructor compiled before a derived class's
    // Finish could run; a derived constructor calls it.
    void FinishEmptyPattern() { Finish(*PatternCache[0].Dfa); }

    TREPreProcessor PreProcessor;

  private:
    struct CacheItem {
        std::string Key;
        std::shared_ptr<TRE_DFA> Dfa;
        TRegExpOptions Options;  // as the parser read Key
    };
    int FindInCache(const std::string& key, const TRegExpOptions& options) const;
    TRegExpOptions CompileOptions;  // those of the text being compiled

    std::string Pattern;
    std::vector<CacheItem> PatternCache;
    int CurrentIndex = 0;
};
