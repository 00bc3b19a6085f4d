// The pattern parser.
#include "regex/Parser.h"

#include <algorithm>
#include <map>
#include <vector>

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

TREParser::TREParser(const std::string& text) : Scan(text) {}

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
    RE_Node_t* result;
    switch (Scan.Token()) {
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
    return result;
}

// Every primary but a group.
RE_Node_t* TREParser::ParsePrimary() {
    RE_Node_t* p;
    switch (Scan.Token()) {
        case tkChar:
            p = Tree.MakeLeaf(Scan.CharCode(), Scan.CharCode());
            break;
        case tkLBracket:
        case tkNegLBracket:
            p = Scan.Token() == tkLBracket ? ParseCharClass(Tree) : ParseNegCharClass();
            if (Scan.Token() != tkRBracket) Error(msg::RightBracketNeeded);
            break;
        case tkDot:
            p = Tree.MakeAnyCharNode();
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
    if (Scan.Token() == tkCharRange) return tree.MakeLeaf(Scan.CharCode(), Scan.CharCodeHigh());
    return tree.MakeLeaf(Scan.CharCode(), Scan.CharCode());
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
