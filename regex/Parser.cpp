// The pattern parser.
#include "regex/Parser.h"

#include <algorithm>
#include <map>
#include <vector>

#include "regex/CharClasses.h"
#include "regex/Limits.h"
#include "regex/Messages.h"
#include "regex/RegExpError.h"

namespace {

// What is left of the any-character set while a negated class's members are taken out of it:
// disjoint pieces in the order in which a list of them would hold them if every piece that a
// member cuts were removed and what remains of it below and above the member appended, in that
// order. A second index by range finds the pieces a member cuts, so that a class of many
// members does not rescan every piece for each of them.
class Complement {
  public:
    explicit Complement(const TREParseTree::NodeList_t& anyCharacter) {
        for (const RE_Node_t* leaf : anyCharacter) Append(leaf->Low, leaf->High);
    }

    void Subtract(const RE_Node_t& member) {
        // The pieces are disjoint, so in the order of their Low they are in the order of their
        // High too: those that share a code with the member are a run that ends at the last
        // piece starting at or below the member's High.
        std::vector<uint64_t> cut;
        for (auto it = ByLow.upper_bound(member.High); it != ByLow.begin();) {
            --it;
            if (Pieces.at(it->second).High < member.Low) break;
            cut.push_back(it->second);
        }
        std::sort(cut.begin(), cut.end());
        for (uint64_t order : cut) {
            const Range piece = Pieces.at(order);
            Pieces.erase(order);
            ByLow.erase(piece.Low);
            if (member.Low > piece.Low) Append(piece.Low, member.Low - 1);
            if (member.High < piece.High) Append(member.High + 1, piece.High);
        }
    }

    // f(low, high) for every piece, in list order.
    template <typename F>
    void ForEach(F f) const {
        for (const auto& [order, piece] : Pieces) f(piece.Low, piece.High);
    }

  private:
    struct Range {
        uint16_t Low, High;
    };
    void Append(int32_t low, int32_t high) {
        Pieces.emplace(NextOrder, Range{static_cast<uint16_t>(low), static_cast<uint16_t>(high)});
        ByLow.emplace(static_cast<uint16_t>(low), NextOrder);
        ++NextOrder;
    }

    std::map<uint64_t, Range> Pieces;    // by the order of appending: the list order
    std::map<uint16_t, uint64_t> ByLow;  // a piece's Low to its order
    uint64_t NextOrder = 0;
};

}  // namespace

// One "(" not closed yet, or the pattern's top level: the alternation of the sequences ended
// so far in it, and the sequence being read (null before its first item).
struct TREParser::Group {
    RE_Node_t* Alternation = nullptr;
    RE_Node_t* Sequence = nullptr;
};

TREParser::TREParser(const std::string& text, const TRegExpOptions& options)
    : Scan(text, options) {}

void TREParser::Error(const char* message) {
    // The token read last is the one that does not fit (tkEnd: the pattern's end).
    throw ERegExpParser(message, Scan.Position(), Scan.TokenStart());
}

void TREParser::LimitError(const char* message, int32_t position, TRegExpLimit limit) {
    throw ERegExpTooLarge(message, position, limit);
}

void TREParser::Run() {
    Tree.Clear();
    Scan.GetToken();
    Tree.TopNode = ParseAlternation();
    if (Scan.Token() != tkEnd) Error(msg::ExtraCharacters);
    if (Scan.Options().WholeLine) Tree.TopNode = WholeLine(Tree.TopNode);
    if (!Tree.MakeLeavesDisjoint())
        LimitError(msg::PatternTooComplex, Scan.Position(), TRegExpLimit::LeafSplitSteps);
    if (CountVisits(Tree.TopNode) > relimits::MaxTreeVisits)
        LimitError(msg::PatternTooComplex, Scan.Position(), TRegExpLimit::TreeVisits);
}

// The alternation, sequence and group rules. A "(" opens a group on the stack and its ")" closes
// it into one primary of the enclosing sequence. Returns the top level's alternation with the
// current token tkEnd, or an unmatched ")" that the caller rejects.
RE_Node_t* TREParser::ParseAlternation() {
    std::vector<Group> open(1);
    auto append = [&](RE_Node_t* item) {
        Group& group = open.back();
        group.Sequence =
            group.Sequence ? Tree.MakeInternalNode(nkConcat, group.Sequence, item) : item;
    };
    while (true) {
        switch (Scan.Token()) {
            case tkNewline:
                if (open.size() > 1) Error(msg::RightParenNeeded);
                [[fallthrough]];
            case tkUnion:
                EndSequence(open.back());
                Scan.GetToken();
                break;
            case tkRPar:
            case tkEnd: {
                EndSequence(open.back());
                RE_Node_t* p = open.back().Alternation;
                if (open.size() == 1) return p;
                if (Scan.Token() != tkRPar) Error(msg::RightParenNeeded);
                open.pop_back();
                Scan.GetToken();  // a group makes no node of its own
                append(ParsePostfix(p));
                break;
            }
            case tkLPar:
                Scan.GetToken();
                open.emplace_back();
                break;
            default:
                append(ParsePostfix(ParsePrimary()));
                break;
        }
        CheckTreeSize(Tree);
    }
}

// A sequence ends at "|", ")" or the end: with no item it is the empty string. It joins the
// group's alternation, which groups to the left: a|b|c is union(union(a, b), c).
void TREParser::EndSequence(Group& group) {
    RE_Node_t* sequence =
        group.Sequence ? group.Sequence : Tree.MakeInternalNode(nkEmpty, nullptr, nullptr);
    group.Alternation =
        group.Alternation ? Tree.MakeInternalNode(nkUnion, group.Alternation, sequence) : sequence;
    group.Sequence = nullptr;
}

RE_Node_t* TREParser::ParsePostfix(RE_Node_t* e) {
    // The own syntax takes one operator; grep's take any number ("a+?", "a{2}*").
    const bool several = Scan.Options().Syntax != TRegExpSyntax::Own;
    RE_Node_t* result;
    switch (Scan.Token()) {
        case tkInterval:
            result = Repeat(e, Scan.CharCode(), Scan.CharCodeHigh());
            break;
        case tkStar:
            result = Tree.MakeInternalNode(nkStar, e, nullptr);
            break;
        case tkPlus: {
            RE_Node_t* star = Tree.MakeInternalNode(nkStar, e, nullptr);
            result = Tree.MakeInternalNode(nkConcat, e, star);  // e shared, not copied
            break;
        }
        case tkQMark: {
            RE_Node_t* empty = Tree.MakeInternalNode(nkEmpty, nullptr, nullptr);
            result = Tree.MakeInternalNode(nkUnion, e, empty);
            break;
        }
        default:
            return e;
    }
    Scan.GetToken();
    return several ? ParsePostfix(result) : result;
}

// e{low,high}: low copies of e, then high - low nested optional ones (e(e(e)?)?)?, or e* when
// high is IntervalOpen. e is shared, as "+" shares it.
RE_Node_t* TREParser::Repeat(RE_Node_t* e, uint16_t low, uint16_t high) {
    RE_Node_t* tail = nullptr;
    if (high == IntervalOpen) {
        tail = Tree.MakeInternalNode(nkStar, e, nullptr);
    } else {
        for (int32_t k = high - low; k > 0; --k) {
            RE_Node_t* more = tail ? Tree.MakeInternalNode(nkConcat, e, tail) : e;
            tail = Tree.MakeInternalNode(nkUnion, more,
                                         Tree.MakeInternalNode(nkEmpty, nullptr, nullptr));
            CheckTreeSize(Tree);
        }
    }
    RE_Node_t* result = tail;
    for (int32_t k = 0; k < low; ++k) {
        result = result ? Tree.MakeInternalNode(nkConcat, e, result) : e;
        CheckTreeSize(Tree);
    }
    return result ? result : Tree.MakeInternalNode(nkEmpty, nullptr, nullptr);
}

// Every primary but a group.
RE_Node_t* TREParser::ParsePrimary() {
    RE_Node_t* p;
    switch (Scan.Token()) {
        case tkChar:
            p = CharLeaf(Tree, Scan.CharCode(), Scan.CharCode());
            break;
        case tkLBracket:
        case tkNegLBracket:
            p = Scan.Token() == tkLBracket ? ParseCharClass(Tree) : ParseNegCharClass();
            if (Scan.Token() != tkRBracket) Error(msg::RightBracketNeeded);
            break;
        case tkDot:
            p = Tree.MakeAnyCharNode();
            break;
        case tkClassEscape:
            p = ClassEscape();
            break;
        case tkLineHead:
            p = Tree.MakeLineHeadNode(Scan.CharCode());
            break;
        case tkLineTail:
            p = Tree.MakeLineTailNode(Scan.CharCode());
            break;
        default:
            Error(msg::CharOrLeftParenNeeded);
    }
    Scan.GetToken();
    return p;
}

RE_Node_t* TREParser::ClassMemberLeaf(TREParseTree& tree) {
    if (Scan.Token() == tkNamedClass) return NamedClass(tree);
    if (Scan.Token() == tkCharRange) return CharLeaf(tree, Scan.CharCode(), Scan.CharCodeHigh());
    return CharLeaf(tree, Scan.CharCode(), Scan.CharCode());
}

namespace {

// The letters that have two cases in CP932, as runs of capitals and where their small letters
// start. The Cyrillic small letters skip 0x847F (no character), so they are two runs.
struct CaseRun {
    uint16_t UpperLow, UpperHigh, LowerLow;
};
constexpr CaseRun CaseRuns[] = {
    {'A', 'Z', 'a'},           // ASCII
    {0x8260, 0x8279, 0x8281},  // full-width Latin
    {0x839F, 0x83B6, 0x83BF},  // Greek
    {0x8440, 0x844E, 0x8470},  // Cyrillic А..Н
    {0x844F, 0x8460, 0x8480},  // Cyrillic О..Я
};

}  // namespace

// The leaf of low..high, with ignored case also the leaves of the other case of the letters in
// it (they overlap the range or each other at most, which the split into disjoint leaves sorts
// out).
RE_Node_t* TREParser::CharLeaf(TREParseTree& tree, uint16_t low, uint16_t high) {
    RE_Node_t* leaf = tree.MakeLeaf(low, high);
    if (!Scan.Options().IgnoreCase) return leaf;
    auto add = [&](int32_t from, int32_t to, int32_t runLow, int32_t shift) {
        int32_t a = std::max<int32_t>(from, low), b = std::min<int32_t>(to, high);
        if (a > b) return;
        RE_Node_t* other = tree.MakeLeaf(static_cast<uint16_t>(a - runLow + shift),
                                         static_cast<uint16_t>(b - runLow + shift));
        if (other != leaf) leaf = tree.MakeInternalNode(nkUnion, leaf, other);
    };
    for (const CaseRun& run : CaseRuns) {
        const int32_t length = run.UpperHigh - run.UpperLow;
        add(run.UpperLow, run.UpperHigh, run.UpperLow, run.LowerLow);
        add(run.LowerLow, run.LowerLow + length, run.LowerLow, run.UpperLow);
    }
    return leaf;
}

// The leaves of a "[:name:]" member, in the tree of the class being read.
RE_Node_t* TREParser::NamedClass(TREParseTree& tree) {
    std::vector<TCodeRange> ranges;
    if (!NamedClassRanges(Scan.ClassName(), ranges)) Error(msg::BadClassName);
    RE_Node_t* p = nullptr;
    for (const TCodeRange& r : ranges) {
        RE_Node_t* leaf = CharLeaf(tree, r.Low, r.High);
        p = p ? tree.MakeInternalNode(nkUnion, p, leaf) : leaf;
    }
    return p;
}

// \w \s, and \W \S: every character that "." matches but those.
RE_Node_t* TREParser::ClassEscape() {
    const uint16_t letter = Scan.CharCode();
    const auto& ranges = letter == 'w' || letter == 'W' ? WordCharRanges() : SpaceCharRanges();
    if (letter == 'w' || letter == 's') {
        RE_Node_t* p = nullptr;
        for (const TCodeRange& r : ranges) {
            RE_Node_t* leaf = CharLeaf(Tree, r.Low, r.High);
            p = p ? Tree.MakeInternalNode(nkUnion, p, leaf) : leaf;
        }
        return p;
    }
    TREParseTree anyCharacter;
    anyCharacter.MakeAnyCharNode();
    Complement left(anyCharacter.LeafList());
    for (const TCodeRange& r : ranges) {
        RE_Node_t member;
        member.Low = r.Low;
        member.High = r.High;
        left.Subtract(member);
    }
    RE_Node_t* p = nullptr;
    left.ForEach([&](uint16_t low, uint16_t high) {
        RE_Node_t* piece = Tree.MakeLeaf(low, high);
        p = p ? Tree.MakeInternalNode(nkUnion, p, piece) : piece;
    });
    return p ? p : Tree.MakeInternalNode(nkNone, nullptr, nullptr);
}

// "^" top "$" for whole-line matching. The user's "^" that already stands where a match starts
// (reached from the top through the left of sequences and either side of alternatives, as the
// automaton's entry is) and "$" where it ends become empty: the added ones take their place.
RE_Node_t* TREParser::WholeLine(RE_Node_t* top) {
    auto clearAnchors = [](RE_Node_t* from, RE_NodeKind_t anchor, bool atStart) {
        std::vector<RE_Node_t*> pending{from};
        while (!pending.empty()) {
            RE_Node_t* node = pending.back();
            pending.pop_back();
            if (node->Kind == anchor) {
                node->Kind = nkEmpty;
            } else if (node->Kind == nkUnion) {
                pending.push_back(node->Left);
                pending.push_back(node->Right);
            } else if (node->Kind == nkConcat) {
                pending.push_back(atStart ? node->Left : node->Right);
            }
        }
    };
    clearAnchors(top, nkLineHead, true);
    clearAnchors(top, nkLineTail, false);
    RE_Node_t* head = Tree.MakeLineHeadNode('^');
    RE_Node_t* tail = Tree.MakeLineTailNode('$');
    return Tree.MakeInternalNode(nkConcat, Tree.MakeInternalNode(nkConcat, head, top), tail);
}

RE_Node_t* TREParser::ParseCharClass(TREParseTree& tree) {
    Scan.GetToken();
    if (Scan.Token() == tkRBracket) Error(msg::BadCharClass);
    RE_Node_t* p = ClassMemberLeaf(tree);
    Scan.GetToken();
    while (Scan.Token() != tkRBracket) {
        RE_Node_t* q = ClassMemberLeaf(tree);
        p = tree.MakeInternalNode(nkUnion, p, q);
        CheckTreeSize(tree);
        Scan.GetToken();
    }
    return p;
}

RE_Node_t* TREParser::ParseNegCharClass() {
    // The member tree goes when this rule ends, normally or by an error.
    TREParseTree members;
    members.TopNode = ParseCharClass(members);
    if (!members.MakeLeavesDisjoint())
        LimitError(msg::PatternTooComplex, Scan.Position(), TRegExpLimit::LeafSplitSteps);
    TREParseTree anyCharacter;
    anyCharacter.MakeAnyCharNode();
    Complement left(anyCharacter.LeafList());
    for (const RE_Node_t* member : members.LeafList()) left.Subtract(*member);

    RE_Node_t* r = nullptr;
    left.ForEach([&](uint16_t low, uint16_t high) {
        RE_Node_t* piece = Tree.MakeLeaf(low, high);
        r = r ? Tree.MakeInternalNode(nkUnion, r, piece) : piece;
    });
    return r ? r : Tree.MakeInternalNode(nkNone, nullptr, nullptr);
}

void TREParser::CheckTreeSize(const TREParseTree& tree) {
    if (tree.NodeCount() > relimits::MaxTreeNodes)
        LimitError(msg::PatternTooLong, Scan.Position(), TRegExpLimit::TreeNodes);
}

// How many nodes a walk from top visits when it enters a shared subtree at every place that
// refers to it, as the NFA construction and the tree dump do. Counted bottom-up with one entry
// per node, and capped just above the limit so that the sums cannot overflow.
uint64_t TREParser::CountVisits(const RE_Node_t* top) const {
    const uint32_t cap = static_cast<uint32_t>(relimits::MaxTreeVisits + 1);
    std::vector<uint32_t> visits(Tree.NodeCount(), 0);  // 0: not counted yet
    auto children = [](const RE_Node_t* node) {
        bool inner = node->Kind == nkConcat || node->Kind == nkUnion || node->Kind == nkStar;
        return inner ? std::pair(node->Left, node->Right) : std::pair<RE_Node_t*, RE_Node_t*>();
    };
    std::vector<const RE_Node_t*> pending{top};
    while (!pending.empty()) {
        const RE_Node_t* node = pending.back();
        if (visits[node->Serial] != 0) {
            pending.pop_back();
            continue;
        }
        auto [left, right] = children(node);
        bool ready = true;
        for (const RE_Node_t* child : {left, right}) {
            if (child != nullptr && visits[child->Serial] == 0) {
                pending.push_back(child);
                ready = false;
            }
        }
        if (!ready) continue;
        uint64_t count = 1;
        for (const RE_Node_t* child : {left, right}) {
            if (child != nullptr) count += visits[child->Serial];
        }
        visits[node->Serial] = static_cast<uint32_t>(std::min<uint64_t>(count, cap));
        pending.pop_back();
    }
    return visits[top->Serial];
}
