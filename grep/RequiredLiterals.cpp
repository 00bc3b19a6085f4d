// Required literals of a pattern, from its DFA; see RequiredLiterals.h.
#include "grep/RequiredLiterals.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "grep/ByteScan.h"

namespace {

using Codes = std::vector<uint16_t>;

// Suffixes longer than this are cut: a longer literal hardly searches faster.
constexpr size_t MaxCodes = 16;
// Larger graphs are not analysed (the dominator sets grow with the square of the states).
constexpr int MaxStates = 3000;
// Sets with more alternatives than this cost more to search for than they save.
constexpr size_t MaxAlternatives = 8;

// An edge of the attempt graph, kept in the list of its target node: From is the node it leaves,
// and Low..High are the codes it reads. Only an edge with Low equal to High reads one known code;
// the edges into Sink are given 0..1 and stand for no code at all.
struct TEdge {
    int From;  // a node: a state, or Source
    uint16_t Low, High;
};

// Counts equal codes from the back of both strings. For example, {a,b,c} and {x,b,c} give {b,c},
// and an empty string on either side gives an empty result.
Codes CommonSuffix(const Codes& a, const Codes& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return Codes(a.end() - static_cast<ptrdiff_t>(n), a.end());
}

// The cut drops the oldest code from the front, so a suffix already 16 codes long, plus one more
// code, keeps its last 16.
Codes Append(const Codes& codes, uint16_t code) {
    Codes result = codes;
    result.push_back(code);
    if (result.size() > MaxCodes) result.erase(result.begin());
    return result;
}

// The best piece of a code string that a file spells exactly, as bytes; empty when none.
std::string BestRawPiece(const Codes& codes) {
    // The codes are split at each code that RawSpelling gives no bytes for. consider closes the
    // run read so far and keeps it when best is empty or the run has a lower LiteralFrequency; on
    // equal frequency the earlier run stays.
    std::string best, piece;
    auto consider = [&] {
        if (!piece.empty() &&
            (best.empty() || ByteScan::LiteralFrequency(piece) < ByteScan::LiteralFrequency(best)))
            best = piece;
        piece.clear();
    };
    for (uint16_t code : codes) {
        std::string bytes = RawSpelling(code);
        if (bytes.empty()) {
            consider();
        } else {
            piece += bytes;
        }
    }
    // The run after the last unspellable code is weighed too.
    consider();
    return best;
}

class TAnalysis {
  public:
    // Nodes 0..StateCount-1 are the states, then Source and Sink. The initial state's edges are
    // charged to Source, so an attempt's first code is always an edge out of Source. An accepting
    // state gets only an edge to Sink and none of its own edges, because an attempt ends at its
    // first accepting state.
    explicit TAnalysis(const TPatternFacts& facts)
        : Facts(facts),
          Source(facts.StateCount()),
          Sink(facts.StateCount() + 1),
          Incoming(static_cast<size_t>(facts.StateCount() + 2)) {
        for (const auto& s : facts.Segments(facts.Initial()))
            Incoming[static_cast<size_t>(s.Target)].push_back(TEdge{Source, s.Low, s.High});
        for (int state : facts.Reached()) {
            if (facts.Accepting(state)) {
                Incoming[static_cast<size_t>(Sink)].push_back(TEdge{state, 0, 1});  // no code
                continue;
            }
            for (const auto& s : facts.Segments(state))
                Incoming[static_cast<size_t>(s.Target)].push_back(TEdge{state, s.Low, s.High});
        }
    }

    std::vector<std::vector<std::string>> Sets() {
        std::vector<std::vector<std::string>> sets;
        // With no reached state no attempt reads a code, so there is nothing to require.
        if (Facts.Reached().empty()) return sets;
        ComputeSuffixes();
        // For each dominator d, each incoming edge gives one alternative: Suffix(From) plus the
        // edge's code, or Suffix(From) alone into Sink. Suffix(d) by itself is also a set of one,
        // because every path into d ends with it.
        for (int d : SinkDominators()) {
            std::vector<Codes> alternatives;
            bool usable = true;
            for (const TEdge& e : Incoming[static_cast<size_t>(d)]) {
                // A range edge cannot be spelled as one code, so the whole set of alternatives for
                // d is dropped.
                if (d != Sink && e.Low != e.High) usable = false;
                if (!usable) break;
                const Codes& before = *Suffix[static_cast<size_t>(e.From)];
                alternatives.push_back(d == Sink ? before : Append(before, e.Low));
            }
            if (usable) AddSet(sets, alternatives);
            if (d != Sink) AddSet(sets, {*Suffix[static_cast<size_t>(d)]});
        }
        return sets;
    }

  private:
    // Suffix(v) for every node, from Suffix(Source) = the empty string.
    void ComputeSuffixes() {
        // nullopt means that no path to the node has been found yet, and joins skip it. The passes
        // repeat until no suffix changes.
        Suffix.assign(static_cast<size_t>(Sink + 1), std::nullopt);
        Suffix[static_cast<size_t>(Source)] = Codes();
        std::vector<int> order = Facts.Reached();
        order.push_back(Sink);
        for (bool changed = true; changed;) {
            changed = false;
            for (int v : order) {
                std::optional<Codes> joined;
                for (const TEdge& e : Incoming[static_cast<size_t>(v)]) {
                    const std::optional<Codes>& before = Suffix[static_cast<size_t>(e.From)];
                    if (!before) continue;
                    // Into Sink nothing is read; over one code 'x' from a node whose suffix is
                    // "ab", the path is "abx"; over a range the string breaks and the path is
                    // empty.
                    Codes path = v == Sink         ? *before
                                 : e.Low == e.High ? Append(*before, e.Low)
                                                   : Codes();
                    joined = joined ? CommonSuffix(*joined, path) : path;
                }
                if (joined && joined != Suffix[static_cast<size_t>(v)]) {
                    Suffix[static_cast<size_t>(v)] = joined;
                    changed = true;
                }
            }
        }
    }

    // The states (and Sink) that every path from Source to Sink passes: the classic iterative
    // data flow Dom(v) = {v} + the intersection of Dom(p) over v's predecessors p.
    std::vector<int> SinkDominators() {
        // Each node's set is a bitset of 64-bit words. With 100 states there are 102 nodes and 2
        // words. Every set but Source's starts full, and the intersections narrow the sets pass by
        // pass.
        const size_t nodes = static_cast<size_t>(Sink + 1), words = (nodes + 63) / 64;
        std::vector<std::vector<uint64_t>> dom(nodes, std::vector<uint64_t>(words, ~uint64_t{0}));
        auto only = [&](int v) {
            std::vector<uint64_t> set(words, 0);
            set[static_cast<size_t>(v) / 64] |= uint64_t{1} << (v % 64);
            return set;
        };
        dom[static_cast<size_t>(Source)] = only(Source);
        std::vector<int> order = Facts.Reached();
        order.push_back(Sink);
        for (bool changed = true; changed;) {
            changed = false;
            for (int v : order) {
                std::vector<uint64_t> set(words, ~uint64_t{0});
                for (const TEdge& e : Incoming[static_cast<size_t>(v)]) {
                    for (size_t w = 0; w < words; ++w)
                        set[w] &= dom[static_cast<size_t>(e.From)][w];
                }
                // A node always dominates itself; its bit is set after the intersection.
                set[static_cast<size_t>(v) / 64] |= uint64_t{1} << (v % 64);
                if (set != dom[static_cast<size_t>(v)]) {
                    dom[static_cast<size_t>(v)] = std::move(set);
                    changed = true;
                }
            }
        }
        std::vector<int> result;
        for (int v : order) {
            // Source is not in order, so it never appears in the result. Sink always does, from
            // its own bit.
            if ((dom[static_cast<size_t>(Sink)][static_cast<size_t>(v) / 64] >> (v % 64)) & 1)
                result.push_back(v);
        }
        return result;
    }

    // One alternative with no raw piece drops the whole set, since a match could then pass through
    // that alternative without holding any listed string. Equal pieces are merged, and a set with
    // more than MaxAlternatives pieces is dropped. The pieces are sorted so that the same set,
    // found from two nodes, is added only once.
    static void AddSet(std::vector<std::vector<std::string>>& sets,
                       const std::vector<Codes>& alternatives) {
        std::vector<std::string> set;
        for (const Codes& codes : alternatives) {
            std::string piece = BestRawPiece(codes);
            if (piece.empty()) return;  // an alternative the file cannot be searched for
            if (std::find(set.begin(), set.end(), piece) == set.end()) set.push_back(piece);
        }
        if (set.empty() || set.size() > MaxAlternatives) return;
        std::sort(set.begin(), set.end());
        if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    }

    const TPatternFacts& Facts;
    const int Source, Sink;
    std::vector<std::vector<TEdge>> Incoming;  // by node
    std::vector<std::optional<Codes>> Suffix;
};

}  // namespace

// NUL and blank are excluded because a NUL of the file reads as a blank, and CR and LF because
// line ends are read as one code. A lead byte alone is excluded because in a file it starts a
// two-byte character. A two-byte code needs a lead byte as its high byte and a plain trail byte.
std::string RawSpelling(uint16_t code) {
    auto plain = [](unsigned char b) { return b != 0 && b != '\n' && b != '\r' && b != ' '; };
    if (code <= 0xFF) {
        auto b = static_cast<unsigned char>(code);
        return plain(b) && !ByteScan::IsLead(b) ? std::string(1, static_cast<char>(b))
                                                : std::string();
    }
    auto lead = static_cast<unsigned char>(code >> 8), trail = static_cast<unsigned char>(code);
    if (!ByteScan::IsLead(lead) || !plain(trail)) return std::string();
    return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

std::vector<std::vector<std::string>> RequiredLiteralSets(const TPatternFacts& facts) {
    // Above MaxStates no sets at all are given.
    if (facts.StateCount() > MaxStates) return {};
    return TAnalysis(facts).Sets();
}
