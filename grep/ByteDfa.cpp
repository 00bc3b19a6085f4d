// The lazily built byte-level automaton; see ByteDfa.h.
#include "grep/ByteDfa.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';

}  // namespace

TByteDfa::TByteDfa(const TPatternFacts& facts) : Facts(facts) {
    MakeClasses();
    int head = Facts.AfterLineHead();
    if (head != TPatternFacts::None) LineStartSet.push_back(head);
    MakeFixedStates();

    // The characters that leave Idle: from the initial state's ranges (see IdleEscapes).
    for (const TPatternFacts::TSegment& s : Facts.Segments(Facts.Initial())) {
        bool alone = false;
        for (int code = s.Low; code <= std::min<int>(s.High, 0xFF); ++code) {
            auto b = static_cast<unsigned char>(code);
            if (!ReadsAlone(b)) continue;
            AddByte(Facts.Accepting(s.Target) ? Escapes.Always : Escapes.Singles, b);
            alone = true;
        }
        if (alone && !Facts.Accepting(s.Target)) AddFirstBytes(Escapes.SingleNexts, s.Target);
        if (s.High <= 0xFF) continue;
        const int firstLead = std::max<int>(s.Low, 0x100) >> 8, lastLead = s.High >> 8;
        for (int lead = firstLead; lead <= lastLead; ++lead) {
            if (ByteScan::IsLead(static_cast<unsigned char>(lead)))
                Escapes.Leads.Add(static_cast<unsigned char>(lead));
        }
        // Second bytes: the range's own under one lead, any under several.
        const int low = firstLead == lastLead ? std::max<int>(s.Low, 0x100) & 0xFF : 0;
        const int high = firstLead == lastLead ? s.High & 0xFF : 0xFF;
        for (int trail = low; trail <= high; ++trail)
            AddByte(Escapes.Trails, static_cast<unsigned char>(trail));
    }
    if (!LineStartSet.empty()) {
        Escapes.Always.Add(LF);
        Escapes.Always.Add(CR);
    }
}

// A code below 256 that a file can hold as a character of its own: no lead byte (which takes
// the next byte), no line end (which reads as 10), no 0 (a NUL reads as a blank).
bool TByteDfa::ReadsAlone(unsigned char b) {
    return !ByteScan::IsLead(b) && !ByteScan::IsLineEnd(b) && b != 0;
}

// A byte of a character code, as the raw bytes that read as it: a blank is also a NUL, a line
// end (10) is an LF or a CR, and the main cursor reads a lead before a CR as the lead with an LF.
void TByteDfa::AddByte(ByteScan::TByteSet& set, unsigned char b) {
    set.Add(b);
    if (b == ' ') set.Add(0);
    if (b == LF || b == CR) {
        set.Add(LF);
        set.Add(CR);
    }
}

// The first bytes of the characters that lead on from a state.
void TByteDfa::AddFirstBytes(ByteScan::TByteSet& set, int state) const {
    for (const TPatternFacts::TSegment& s : Facts.Segments(state)) {
        for (int code = s.Low; code <= std::min<int>(s.High, 0xFF); ++code) {
            auto b = static_cast<unsigned char>(code);
            if (ReadsAlone(b) || b == LF) AddByte(set, b);
        }
        for (int lead = std::max<int>(s.Low, 0x100) >> 8; lead <= s.High >> 8; ++lead) {
            if (ByteScan::IsLead(static_cast<unsigned char>(lead)))
                set.Add(static_cast<unsigned char>(lead));
        }
    }
}

// Classes are the intervals between the codes' boundaries, taken alike for a byte alone, a lead
// byte and a second byte: a range a..b of two-byte codes treats the leads a>>8 and b>>8 apart
// from the leads between them, and cuts the second bytes at a's and just after b's.
void TByteDfa::MakeClasses() {
    std::set<int> cuts = {0, 1, LF, LF + 1, CR, CR + 1, ' ', ' ' + 1, 0x81, 0xA0, 0xE0, 0xFD, 256};
    for (int state = 0; state < Facts.StateCount(); ++state) {
        for (const TPatternFacts::TSegment& s : Facts.Segments(state)) {
            if (s.Low <= 0xFF) {
                cuts.insert(s.Low);
                cuts.insert(std::min<int>(s.High, 0xFF) + 1);
            }
            if (s.High > 0xFF) {
                int low = std::max<int>(s.Low, 0x100);
                cuts.insert({low >> 8, (low >> 8) + 1, s.High >> 8, (s.High >> 8) + 1});
                cuts.insert({low & 0xFF, (s.High & 0xFF) + 1});
            }
        }
    }
    std::vector<int> starts(cuts.begin(), cuts.end());
    starts.pop_back();  // 256
    int cls = -1;
    for (int b = 0, next = 0; b < 256; ++b) {
        if (next < static_cast<int>(starts.size()) && starts[static_cast<size_t>(next)] == b) {
            ++next;
            if (b != 1) ++cls;  // the NUL's interval [0, 1) joins the blank's class below
            if (b != 0) Representative.push_back(static_cast<uint8_t>(b));
        }
        ClassOf[static_cast<size_t>(b)] = static_cast<uint8_t>(std::max(cls, 0));
    }
    // Byte 0 opened class 0 alone and byte 1 continued it; give the NUL the blank's class.
    ClassOf[0] = ClassOf[' '];
    Width = static_cast<int32_t>(Representative.size());
}

void TByteDfa::MakeFixedStates() {
    States.clear();
    RowByKey.clear();
    Rows.clear();
    RowOf(TState{LineStartSet, -1, false});              // row 0: LineStart
    AfterCrRow = RowOf(TState{LineStartSet, -1, true});  // row 1: LineStart just after a CR
    IdleRow = LineStartSet.empty() ? 0 : RowOf(TState{{}, -1, false});
}

int32_t TByteDfa::RowOf(TState state) {
    std::string key;
    key += static_cast<char>(state.PendingLead + 1);
    key += static_cast<char>(state.AfterCr);
    key.append(reinterpret_cast<const char*>(state.Set.data()), state.Set.size() * sizeof(int));
    auto found = RowByKey.find(key);
    if (found != RowByKey.end()) return found->second;
    auto row = static_cast<int32_t>(States.size()) * Width;
    States.push_back(std::move(state));
    RowByKey.emplace(std::move(key), row);
    Rows.resize(Rows.size() + static_cast<size_t>(Width), Unknown);
    return row;
}

int32_t TByteDfa::Advance(const std::vector<int>& set, uint16_t code) {
    std::vector<int> next;
    auto step = [&](int state) {
        int target = Facts.Step(state, code);
        if (target == TPatternFacts::None) return true;
        if (Facts.Accepting(target)) return false;
        next.push_back(target);
        return true;
    };
    if (!step(Facts.Initial())) return Match;
    for (int state : set) {
        if (!step(state)) return Match;
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    return RowOf(TState{std::move(next), -1, false});
}

int32_t TByteDfa::Fill(int32_t from, unsigned char byte) {
    const int32_t cls = ClassOf[byte];
    if (Rows.size() + static_cast<size_t>(Width) > Budget && Rows.size() > 3 * size_t(Width)) {
        // Forget everything but the fixed states and the one we stand in.
        TState keep = States[static_cast<size_t>(from / Width)];
        MakeFixedStates();
        from = RowOf(std::move(keep));
        ++RebuildCount;
    }
    const TState state = States[static_cast<size_t>(from / Width)];
    int32_t target;
    if (ByteScan::IsLineEnd(byte)) {
        if (state.PendingLead >= 0) {
            target = Odd;
        } else if (byte == LF && state.AfterCr) {
            target = LineStart();  // the LF of a CR LF
        } else {
            target = byte == CR ? AfterCrRow : LineStart();
            for (int s : state.Set) {
                int next = Facts.Step(s, LF);
                if (next != TPatternFacts::None && Facts.Accepting(next)) target = Match;
            }
        }
    } else if (state.PendingLead >= 0) {
        auto lead = Representative[static_cast<size_t>(state.PendingLead)];
        target = Advance(
            state.Set, static_cast<uint16_t>(lead << 8 | Representative[static_cast<size_t>(cls)]));
    } else if (ByteScan::IsLead(byte)) {
        target = RowOf(TState{state.Set, static_cast<int16_t>(cls), false});
    } else {
        target = Advance(state.Set, Representative[static_cast<size_t>(cls)]);
    }
    Rows[static_cast<size_t>(from + cls)] = target;
    return target;
}

void TByteDfa::Validate() const {
    auto fail = [](const std::string& what) { throw std::logic_error("byte automaton: " + what); };
    if (Width <= 0) fail("no class");
    for (int b = 0; b < 256; ++b) {
        if (ClassOf[static_cast<size_t>(b)] >= Width) fail("a byte's class is out of range");
    }
    if (Representative.size() != static_cast<size_t>(Width)) fail("a class has no representative");
    for (int32_t c = 0; c < Width; ++c) {
        if (ClassOf[Representative[static_cast<size_t>(c)]] != c)
            fail("a representative is not of its class");
    }
    if (Rows.size() != States.size() * static_cast<size_t>(Width))
        fail("rows and states differ in number");
    if (States.size() < 2 || States[0].Set != LineStartSet || States[0].AfterCr ||
        States[1].Set != LineStartSet || !States[1].AfterCr)
        fail("the fixed rows are not in place");
    if (IdleRow % Width != 0 || static_cast<size_t>(IdleRow) >= Rows.size())
        fail("the idle row is no row");
    for (int32_t entry : Rows) {
        if (entry == Unknown || entry == Match || entry == Odd) continue;
        if (entry < 0 || entry % Width != 0 || static_cast<size_t>(entry) >= Rows.size())
            fail("an entry is no row offset");
    }
    for (const TState& state : States) {
        for (size_t k = 0; k < state.Set.size(); ++k) {
            if (state.Set[k] < 0 || state.Set[k] >= Facts.StateCount())
                fail("a set holds no state of the pattern");
            if (k > 0 && state.Set[k - 1] >= state.Set[k]) fail("a set is not ascending");
        }
        if (state.PendingLead >= Width) fail("a pending lead's class is out of range");
    }
}

std::string TByteDfa::DescribeClasses() const {
    std::string out;
    char hex[16];
    for (int32_t c = 0; c < Width; ++c) {
        std::snprintf(hex, sizeof hex, "%3d:", c);
        out += hex;
        for (int b = 0; b < 256; ++b) {
            if (ClassOf[static_cast<size_t>(b)] != c) continue;
            if (b > 0 && ClassOf[static_cast<size_t>(b - 1)] == c) continue;  // inside a range
            int last = b;
            while (last < 255 && ClassOf[static_cast<size_t>(last + 1)] == c) ++last;
            if (last == b) {
                std::snprintf(hex, sizeof hex, " %02X", b);
            } else {
                std::snprintf(hex, sizeof hex, " %02X-%02X", b, last);
            }
            out += hex;
        }
        out += "\n";
    }
    return out;
}
