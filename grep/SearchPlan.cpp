// The choice of the fast search's strategy for a compiled pattern; see SearchPlan.h.
#include "grep/SearchPlan.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "grep/RequiredLiterals.h"

namespace {

// A prefilter pays when its literals turn up rarely: below this share of positions (by the
// rough byte frequencies of ByteScan) the automaton runs over few lines.
constexpr double PrefilterLimit = 0.002;

// Skipping from the idle state pays while the bytes that stop it are rarer than this share.
constexpr double AccelerateLimit = 0.06;

// Whether the automaton's skip from the idle state to the next byte that can start an attempt
// pays: it does while such bytes are rare (by ByteScan's byte frequencies).
bool IdleSkipPays(const ByteScan::TCharStarts& escapes) {
    auto share = [](const ByteScan::TByteSet& set) {
        double sum = 0;
        for (int b = 0; b < 256; ++b) {
            if (set.Has(static_cast<unsigned char>(b)))
                sum += ByteScan::ByteFrequency(static_cast<unsigned char>(b));
        }
        return sum;
    };
    double stops = share(escapes.Always) +
                   share(escapes.Singles) * std::min(1.0, 4 * share(escapes.SingleNexts)) +
                   share(escapes.Leads) * std::min(1.0, 4 * share(escapes.Trails));
    return stops < AccelerateLimit;
}

}  // namespace

TSearchPlan::TSearchPlan(const TRE_DFA& dfa) : PatternFacts(dfa) {
    int head = PatternFacts.AfterLineHead();
    if (head != TPatternFacts::None && PatternFacts.Accepting(head)) {
        Chosen = TStrategy::EveryLine;
        return;
    }
    if (!PatternFacts.LineLocal()) {
        Chosen = TStrategy::Reference;
        return;
    }
    if (dfa.IsLiteral) {
        std::vector<uint16_t> codes = dfa.LiteralCodes;
        EndsLine = !codes.empty() && codes.back() == '\n';
        if (EndsLine) codes.pop_back();
        std::string bytes;
        for (uint16_t code : codes) {
            std::string spelling = RawSpelling(code);
            if (spelling.empty()) {
                bytes.clear();
                break;
            }
            bytes += spelling;
        }
        if (!bytes.empty()) {
            Chosen = TStrategy::Literal;
            Needles.emplace_back(bytes);
            return;
        }
        EndsLine = false;
    }

    // The literal search needs no automaton; every other strategy from here on runs it.
    Bytes = std::make_unique<const TByteDfa>(PatternFacts);
    SkipFromIdle = IdleSkipPays(Bytes->IdleEscapes());

    const std::vector<std::string>* best = nullptr;
    double bestShare = std::numeric_limits<double>::max();
    LiteralSets = RequiredLiteralSets(PatternFacts);
    for (const std::vector<std::string>& set : LiteralSets) {
        double share = 0;
        for (const std::string& literal : set) share += ByteScan::LiteralFrequency(literal);
        if (share < bestShare) {
            bestShare = share;
            best = &set;
        }
    }
    if (best != nullptr && bestShare < PrefilterLimit) {
        Chosen = TStrategy::Prefilter;
        for (const std::string& literal : *best) Needles.emplace_back(literal);
    } else {
        Chosen = TStrategy::Automaton;
    }
}

std::string TSearchPlan::Describe() const {
    switch (Chosen) {
        case TStrategy::Reference:
            return "reference (a match can read past a line end)";
        case TStrategy::EveryLine:
            return "every line";
        case TStrategy::Automaton:
            return "automaton";
        case TStrategy::Literal:
            return "literal [" + Needles.front().Needle() + (EndsLine ? "] at line ends" : "]");
        case TStrategy::Prefilter: {
            std::string text = "prefilter";
            for (const ByteScan::TLiteralFinder& n : Needles) text += " [" + n.Needle() + "]";
            return text;
        }
    }
    return std::string();
}

std::string TSearchPlan::Dump() const {
    std::string out = "strategy: " + Describe() + "\n";
    out += "dfa states: " + std::to_string(PatternFacts.StateCount()) +
           ", line-local: " + (PatternFacts.LineLocal() ? "yes" : "no") + "\n";
    if (Bytes) out += std::string("skips from idle: ") + (SkipFromIdle ? "yes" : "no") + "\n";
    out += "required literal sets: " + std::to_string(LiteralSets.size()) + "\n";
    for (const std::vector<std::string>& set : LiteralSets) {
        double share = 0;
        for (const std::string& literal : set) share += ByteScan::LiteralFrequency(literal);
        char figure[32];
        std::snprintf(figure, sizeof figure, "  %.6f", share);
        out += figure;
        for (const std::string& literal : set) out += " [" + literal + "]";
        const bool chosen = Chosen == TStrategy::Prefilter && set.size() == Needles.size() &&
                            std::equal(set.begin(), set.end(), Needles.begin(),
                                       [](const std::string& a, const ByteScan::TLiteralFinder& b) {
                                           return a == b.Needle();
                                       });
        out += chosen ? " (chosen)\n" : "\n";
    }
    if (Bytes) {
        out += "byte classes: " + std::to_string(Bytes->ClassCount()) + "\n";
        out += Bytes->DescribeClasses();
    }
    return out;
}
