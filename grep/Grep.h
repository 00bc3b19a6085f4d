// TGrep searches a text file for the current pattern and calls OnMatch once for every line
// that holds a match, in file order. It is the regular-expression component with a search:
// "^" and "$" stand for LF (the reader supplies one before the first line and after the last),
// and each pattern assignment picks the search routine - a plain comparison of codes when the
// pattern is a fixed string, a walk of the DFA otherwise.
//
// Both routines start an attempt at every character: the first character through the reader's
// main cursor, the rest through its look-ahead cursor. A successful attempt completes the line
// (ReadLine), reports it, and the next attempt starts at that line's end, so each line is
// reported at most once. An attempt reads at least one character, and it ends once the
// look-ahead cursor has passed the end of the data (no pattern can read zeros there forever).
//
// Grep itself runs the fast search (FastSearch.h), which reports the same lines, numbers and
// texts as the two routines; they stay as its reference, and Grep calls them for the patterns
// the fast search leaves to them (SearchPlan.h). A pattern whose complete DFA is over its
// budget is not refused: it compiles into a lazily made automaton, which GrepLazy walks.
//
// The compiled pattern (with its search plan, made when it compiles) never changes afterwards
// and may be shared by the greps of several threads (UseCompiledOf); what grows while a grep
// reads - the byte automaton's rows, the lazily made states - is in the grep's own search
// cache, kept for the current pattern across searches. Tested by grep_test and grep_fast_test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grep/LineInfo.h"
#include "regex/RegularExpression.h"

class TByteDfa;
class TFastSearch;
class TGrep;
class TLazyDfa;
class TTxtFile;
class TSearchInput;

using TGrepOnMatch = std::function<void(TGrep& sender, const RE_LineInfo_t& lineInfo)>;

class TGrep : public TRegularExpression {
  public:
    // Compiles the empty pattern and adds the built-in fuzzy character dictionary (referenced,
    // never owned) to FuzzyCharDicList.
    explicit TGrep(TComponent* owner);

    // The assignment of the component; on success picks GrepLiteral or GrepAutomaton. On an
    // error the routine stays as it was.
    void SetRegExp(const std::string& text) override;
    // Searches with other's current compiled pattern from now on, shared and not compiled
    // again; this grep keeps a search cache of its own (so each thread needs its own grep).
    void UseCompiledOf(const TGrep& other);

    // What this grep grows while it searches one compiled pattern: a copy of the plan's byte
    // automaton and the lazily made states. Only this grep's searches touch it.
    struct TSearchCache {
        std::shared_ptr<const TRE_DFA> Pattern;
        std::unique_ptr<TByteDfa> Bytes;  // with a plan that has an automaton
        std::unique_ptr<TLazyDfa> Lazy;   // with a lazily searched pattern
        TSearchCache();
        ~TSearchCache();
    };
    // The cache of the current pattern, made when the pattern changed since the last search.
    TSearchCache& CurrentCache() { return *CacheOfCurrent(); }
    uint16_t LineHeadCode() const override { return 10; }
    uint16_t LineTailCode() const override { return 10; }

    bool UseFuzzyCharDic() const { return PreProcessor.UseFuzzyCharDic; }
    bool UseSynonymDic() const { return PreProcessor.UseSynonymDic; }
    // Set the switch, then assign the stored pattern again under the new setting.
    void SetUseFuzzyCharDic(bool value);
    void SetUseSynonymDic(bool value);

    // Searches the file: the fast search, or the chosen routine. Raises EFileNotFound,
    // EGrepCancel, I/O errors and whatever OnMatch raises; the end of the file is a normal return,
    // and so is a handler's StopSearch (or, as before, EEndOfFile raised by a handler).
    void Grep(const std::string& fileName);
    void GrepLiteral(const std::string& fileName);
    void GrepAutomaton(const std::string& fileName);
    // The same over an input the caller opened (and closes).
    void Grep(TSearchInput& input);
    void GrepLiteral(TSearchInput& input);
    void GrepAutomaton(TSearchInput& input);
    // GrepAutomaton's walk over the lazily made automaton of a pattern whose complete one was
    // over budget (LazyDfa.h): the same attempts, states made as the text reaches them.
    void GrepLazy(TSearchInput& input);
    bool UsesLiteralSearch() const {
        return Routine == static_cast<void (TGrep::*)(TSearchInput&)>(&TGrep::GrepLiteral);
    }

    // The reader of the running search, or null between searches and during a fast search.
    const TTxtFile* Reader() const { return ActiveReader; }
    // Bytes of the running search's file read so far, 0 between searches: for progress displays.
    uint64_t BytesRead() const;

    TGrepOnMatch OnMatch;
    // When set, called with every line that OnMatch is not called with, in file order among the
    // matches, so that the two together see every line once (for inversion and context).
    TGrepOnMatch OnOtherLine;
    // Which of those lines are wanted: the fast search then hands over those (and perhaps a few
    // more) instead of every one; the reference routines hand over every one regardless.
    TOtherLines OtherLinesWanted;
    // Cleared when a search starts; set it during a search (from a handler that runs while the
    // reader lets messages through) to stop that search with EGrepCancel.
    bool Cancel = false;
    // A handler's way to say it has seen enough: no handler is called again, and the running
    // search returns normally soon after (the fast search once its window is done). Call it
    // last in the handler: a search started from the handler clears it.
    void StopSearch() { StopRequested = true; }
    // The bytes the fast search asks for with each block read: the line reader's block, so
    // that messages and the cancel flag are seen as often (tests make it small, so that lines
    // cross blocks).
    size_t SearchBlockSize;
    // For handlers that look at no line's text (a count, a list, a binary file's notice): a
    // line longer than this many bytes is searched by the fast search as its bytes arrive,
    // never held whole, and comes to the handlers with only its first bytes. SIZE_MAX (the
    // default): every line comes whole. The reference routines and the lazy walk hold every
    // line whole.
    size_t LinesCutAfter = SIZE_MAX;
    // GrepLazy screens lines (LazyScreen.h) once its plain attempts walk this many codes on
    // average: below, the screen's pass costs more than the walks it saves (tests make it 0,
    // so that every line is screened).
    double LazyScreenWalk = 4;

  protected:
    void Finish(TRE_DFA& dfa) override;

  private:
    template <typename Attempt>
    void Search(TSearchInput& input, Attempt attempt);
    void PickRoutine();
    // Shared: a search holds its cache while a handler may assign another pattern and search.
    std::shared_ptr<TSearchCache> CacheOfCurrent();
    std::shared_ptr<TSearchCache> Cache;

    // The empty pattern, compiled by the constructor, is a literal.
    void (TGrep::*Routine)(TSearchInput&) = &TGrep::GrepLiteral;
    bool StopRequested = false;
    const TTxtFile* ActiveReader = nullptr;
    const TFastSearch* ActiveSearch = nullptr;
};

// Sets a grep's OnMatch for one search and clears it however the search ends: a handler
// usually refers to the locals of the search that installed it.
class TScopedMatchHandler {
  public:
    TScopedMatchHandler(TGrep& grep, TGrepOnMatch handler) : Grep(grep) {
        Grep.OnMatch = std::move(handler);
    }
    ~TScopedMatchHandler() { Grep.OnMatch = nullptr; }
    TScopedMatchHandler(const TScopedMatchHandler&) = delete;
    TScopedMatchHandler& operator=(const TScopedMatchHandler&) = delete;

  private:
    TGrep& Grep;
};

// Writes the codes of the text, read with GetWChar from index 1, into array followed by a 0,
// and returns how many codes came before the 0.
int StrToWCharArray(const std::string& text, std::vector<uint16_t>& array);
