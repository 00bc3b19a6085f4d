// The regular-expression component: preprocessing, the cache of compiled patterns, compiling.
#include "regex/RegularExpression.h"

#include "regex/LazyDfa.h"
#include "regex/Nfa.h"
#include "regex/Parser.h"
#include "regex/RegExpError.h"

TRegularExpression::TRegularExpression(TComponent* owner) : TComponent(owner) {
    // Slot 0 keeps the empty pattern: eviction pops the last entry and new entries go in at 1, so
    // it stays in place.
    PatternCache.push_back(CacheItem{std::string(), nullptr, TRegExpOptions()});
    CurrentIndex = 0;
    Compile(PatternCache[0].Key);  // the empty pattern has no "^" or "$": the codes do not matter
}

TRegularExpression::~TRegularExpression() = default;

int TRegularExpression::FindInCache(const std::string& key, const TRegExpOptions& options) const {
    // The same text under other options is a different entry; the search is linear over at most 30
    // entries.
    for (size_t i = 0; i < PatternCache.size(); ++i) {
        if (PatternCache[i].Key == key && PatternCache[i].Options == options)
            return static_cast<int>(i);
    }
    return -1;
}

void TRegularExpression::SetRegExp(const std::string& text) {
    // A preprocessor error leaves the current pattern, the cache and RegExp as they were.
    PreProcessor.Literal = Options.Literal;
    PreProcessor.Syntax = Options.Syntax;
    PreProcessor.SetText(text);
    PreProcessor.Process();
    const std::string key = PreProcessor.ProcessedRegExp();
    // A dictionary pass has already turned a literal text into pattern syntax.
    CompileOptions = Options;
    CompileOptions.Literal = PreProcessor.ProcessedIsLiteral();
    try {
        CurrentIndex = FindInCache(key, CompileOptions);
        if (CurrentIndex == -1) {
            // Makes room for the new entry at 1 by dropping the oldest one, the last, so the cache
            // never holds more than 30.
            if (PatternCache.size() >= static_cast<size_t>(PatternCacheMax))
                PatternCache.pop_back();
            // The entry goes in before compiling because Compile fills the entry at CurrentIndex
            // and erases it if compiling fails.
            PatternCache.insert(PatternCache.begin() + 1, CacheItem{key, nullptr, CompileOptions});
            CurrentIndex = 1;
            try {
                Compile(key);
            } catch (ERegExpParser& e) {
                e.TypedPos = PreProcessor.TypedPosition(e.FaultPos);  // in the text as assigned
                throw;
            }
        }
        // Reached on a cache hit and after a successful compile; any error instead leaves RegExp
        // empty and the empty pattern current.
        Pattern = text;
    } catch (...) {
        CurrentIndex = 0;
        Pattern.clear();
        throw;
    }
}

void TRegularExpression::UseCompiledOf(const TRegularExpression& other) {
    const CacheItem& theirs = other.PatternCache[static_cast<size_t>(other.CurrentIndex)];
    CurrentIndex = FindInCache(theirs.Key, theirs.Options);
    if (CurrentIndex == -1) {
        if (PatternCache.size() >= static_cast<size_t>(PatternCacheMax)) PatternCache.pop_back();
        PatternCache.insert(PatternCache.begin() + 1, theirs);
        CurrentIndex = 1;
    } else {
        // An entry with the same key and options takes their compiled expression, so both
        // components share one object.
        PatternCache[static_cast<size_t>(CurrentIndex)].Dfa = theirs.Dfa;
    }
    Pattern = other.Pattern;
    CompileOptions = other.CompileOptions;
}

void TRegularExpression::Compile(const std::string& processed) {
    try {
        TREParser parser(processed, CompileOptions);
        parser.Run();
        TRE_NFA nfa(parser, LineHeadCode(), LineTailCode());
        nfa.Run();
        auto dfa = std::make_shared<TRE_DFA>(nfa, DfaBudget);
        // Only Run's too-large error is caught here; errors raised before Run go straight to the
        // outer handler.
        try {
            dfa->Run();
        } catch (const ERegExpTooLarge&) {
            if (!SearchLazilyWhenTooLarge) throw;
            dfa = std::make_shared<TRE_DFA>(nfa, DfaBudget);  // never run: no states
            dfa->Lazy = std::make_shared<const TLazyProgram>(nfa);
        }
        Finish(*dfa);
        PatternCache[static_cast<size_t>(CurrentIndex)].Dfa = std::move(dfa);
    } catch (...) {
        // Removes the entry being compiled, so no entry is left in the cache without a compiled
        // expression.
        PatternCache.erase(PatternCache.begin() + CurrentIndex);
        CurrentIndex = 0;
        throw;
    }
}
