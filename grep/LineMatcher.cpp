// Matches inside a line, leftmost-longest, with the compiled pattern's DFA.
#include "grep/LineMatcher.h"

#include <algorithm>

#include "grep/SearchPlan.h"
#include "platform/Cp932.h"
#include "regex/LazyDfa.h"

namespace {

constexpr uint16_t LF = 10;

bool Within(uint16_t code, uint16_t low, uint16_t high) {
    return code >= low && code <= high;
}

}  // namespace

bool IsWordCode(uint16_t code) {
    if (code < 0x80) {
        return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
               (code >= 'a' && code <= 'z') || code == '_';
    }
    if (code < 0x100) return Within(code, 0xA6, 0xDF);  // half-width katakana
    return Within(code, 0x824F, 0x8258)                 // full-width digits
           || Within(code, 0x8260, 0x8279)              // full-width capitals
           || Within(code, 0x8281, 0x829A)              // full-width small letters
           || Within(code, 0x829F, 0x82F1)              // hiragana
           || Within(code, 0x8340, 0x8396)              // katakana
           || Within(code, 0x8152, 0x8155)              // ヽヾゝゞ
           || Within(code, 0x8158, 0x815B)              // 々〆〇ー
           || Within(code, 0x889F, 0x9FFC)              // kanji, level 1 and the start of 2
           || Within(code, 0xE040, 0xEAA4)              // kanji, level 2
           || Within(code, 0xED40, 0xEEEC)              // vendor kanji
           || Within(code, 0xFA5C, 0xFC4B);             // vendor kanji
}

TLineMatcher::TLineMatcher(std::shared_ptr<const TRE_DFA> dfa, bool wordsOnly)
    : Dfa(std::move(dfa)), WordsOnly(wordsOnly) {
    if (Dfa->Lazy) Lazy = std::make_unique<TLazyDfa>(Dfa->Lazy);
    if (const TSearchPlan* plan = TSearchPlan::Of(*Dfa)) Facts = &plan->Facts();
}

TLineMatcher::~TLineMatcher() = default;

void TLineMatcher::Decode(std::string_view line, uint8_t entryLead) {
    Codes.clear();
    Offsets.clear();
    EndLead = 0;
    Codes.push_back(entryLead != 0 ? static_cast<uint16_t>(entryLead << 8 | LF) : LF);
    Offsets.push_back(0);
    for (size_t i = 0; i < line.size();) {
        auto b = static_cast<unsigned char>(line[i]);
        Offsets.push_back(i);
        if (IsDBCSLeadByte(b) && i + 1 < line.size()) {
            Codes.push_back(
                static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(line[i + 1])));
            i += 2;
        } else if (IsDBCSLeadByte(b)) {
            // The line's last byte takes the line end as its second byte: no LF follows.
            Codes.push_back(static_cast<uint16_t>(b << 8 | LF));
            Offsets.push_back(line.size());  // past the last code
            EndLead = b;
            return;
        } else {
            Codes.push_back(b == 0 ? ' ' : b);
            i += 1;
        }
    }
    Codes.push_back(LF);
    Offsets.push_back(line.size());
    Offsets.push_back(line.size());  // past the last code
}

// A match from start to end (code indexes, end exclusive) is bounded when the codes just outside
// it are no word characters; the LFs around the line are none.
bool TLineMatcher::BoundedAt(size_t start, size_t end) const {
    if (start > 0 && IsWordCode(Codes[start - 1])) return false;
    return end >= Codes.size() || !IsWordCode(Codes[end]);
}

// A lead byte that ends the line reads the line end as its second byte: LF, or CR when the line
// ends in CR (LF) - the record does not say which, so both are walked.
long TLineMatcher::LongestFrom(size_t start) {
    long best = LongestOnceFrom(start);
    if (EndLead != 0 && start < Codes.size()) {
        Codes.back() = static_cast<uint16_t>(EndLead << 8 | '\r');
        best = std::max(best, LongestOnceFrom(start));
        Codes.back() = static_cast<uint16_t>(EndLead << 8 | LF);
    }
    return best;
}

long TLineMatcher::LongestOnceFrom(size_t start) {
    if (Lazy) return LongestLazilyFrom(start);
    long best = -1;
    const RE_DFAState_t* state = Dfa->InitialState;
    for (size_t i = start; i < Codes.size(); ++i) {
        state = TRE_DFA::NextState(state, Codes[i]);
        if (state == nullptr) break;
        if (state->Accepting && (!WordsOnly || BoundedAt(start, i + 1)))
            best = static_cast<long>(i + 1);
    }
    if (state != nullptr && StartsInLine(start) && (Facts == nullptr || Facts->Live(state)))
        best = static_cast<long>(Codes.size());  // reads on past the line: see LineMatcher.h
    return best;
}

// The same walk over the automaton made lazily for a pattern whose complete DFA was over budget
// (the search walks one of its own, LazyDfa.h). A step may empty the cache, which keeps only the
// state in hand valid: that is all this walk holds.
long TLineMatcher::LongestLazilyFrom(size_t start) {
    TLazyDfa& lazy = *Lazy;
    long best = -1;
    int32_t state = lazy.Initial();
    for (size_t i = start; i < Codes.size(); ++i) {
        state = lazy.Next(state, Codes[i]);
        if (state == TLazyDfa::None) break;
        if (lazy.Accepting(state) && (!WordsOnly || BoundedAt(start, i + 1)))
            best = static_cast<long>(i + 1);
    }
    if (state != TLazyDfa::None && StartsInLine(start))
        best = static_cast<long>(Codes.size());  // only live states: see LineMatcher.h
    return best;
}

const std::vector<TMatchSpan>& TLineMatcher::Spans(std::string_view line) {
    RE_LineInfo_t info;
    info.Line = std::string(line);
    return Spans(info);
}

bool TLineMatcher::HasMatch(std::string_view line) {
    RE_LineInfo_t info;
    info.Line = std::string(line);
    return HasMatch(info);
}

const std::vector<TMatchSpan>& TLineMatcher::Spans(const RE_LineInfo_t& info) {
    const std::string& line = info.Line;
    Decode(line, info.EntryLead);
    Found.clear();
    for (size_t start = 0; start < Codes.size();) {
        long end = LongestFrom(start);
        if (end < 0) {
            ++start;
            continue;
        }
        // The codes around the line (the LFs, an entry lead's) belong to no span.
        size_t from = start == 0 ? 0 : Offsets[start];
        size_t to = Offsets[static_cast<size_t>(end)];
        if (to > from) Found.push_back({from, to});
        start = static_cast<size_t>(end) > start ? static_cast<size_t>(end) : start + 1;
    }
    return Found;
}

bool TLineMatcher::HasMatch(const RE_LineInfo_t& info) {
    Decode(info.Line, info.EntryLead);
    for (size_t start = 0; start < Codes.size(); ++start)
        if (LongestFrom(start) >= 0) return true;
    return false;
}
