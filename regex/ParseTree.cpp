// The parse tree's node store, leaf interning and overlap splitting.
#include "regex/ParseTree.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "regex/Limits.h"
#include "regex/Messages.h"

// How many live leaves cover each code, over the whole 16-bit code space: a segment tree with
// range add and range maximum (Update and Query recurse 16 levels at most, whatever the input).
// A leaf whose range has a maximum of 1 is covered by itself alone and overlaps no other leaf.
class TLeafCoverage {
  public:
    void Add(const RE_Node_t& leaf, int32_t delta) {
        Update(1, 0, 0xFFFF, leaf.Low, leaf.High, delta);
    }
    bool OverlapsAnother(const RE_Node_t& leaf) const {
        return Query(1, 0, 0xFFFF, leaf.Low, leaf.High) > 1;
    }

  private:
    static constexpr size_t Size = size_t{2} << 16;

    // Node k covers codes from..to; MaxOf[k] is the highest count within them, Pending[k] the
    // part of it added to the whole span at once (not pushed down into the children).
    void Update(size_t k, int32_t from, int32_t to, int32_t low, int32_t high, int32_t delta) {
        if (high < from || to < low) return;
        if (low <= from && to <= high) {
            MaxOf[k] += delta;
            Pending[k] += delta;
            return;
        }
        int32_t mid = (from + to) / 2;
        Update(2 * k, from, mid, low, high, delta);
        Update(2 * k + 1, mid + 1, to, low, high, delta);
        MaxOf[k] = Pending[k] + std::max(MaxOf[2 * k], MaxOf[2 * k + 1]);
    }
    // Counts are never negative, so a span outside the range may answer 0.
    int32_t Query(size_t k, int32_t from, int32_t to, int32_t low, int32_t high) const {
        if (high < from || to < low) return 0;
        if (low <= from && to <= high) return MaxOf[k];
        int32_t mid = (from + to) / 2;
        return Pending[k] + std::max(Query(2 * k, from, mid, low, high),
                                     Query(2 * k + 1, mid + 1, to, low, high));
    }

    std::vector<int32_t> MaxOf = std::vector<int32_t>(Size);
    std::vector<int32_t> Pending = std::vector<int32_t>(Size);
};

namespace {

uint32_t RangeKey(uint16_t low, uint16_t high) {
    return uint32_t{high} << 16 | low;
}

// Below this many leaves a plain scan is cheaper than building the coverage.
constexpr size_t CoverageFrom = 64;

}  // namespace

RE_Node_t* TREParseTree::NewNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right,
                                 uint16_t low, uint16_t high) {
    RE_Node_t& node = Storage.emplace_back();
    node.Kind = kind;
    node.Left = left;
    node.Right = right;
    node.Low = low;
    node.High = high;
    node.Serial = static_cast<uint32_t>(Storage.size() - 1);
    return &node;
}

RE_Node_t* TREParseTree::AppendNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right,
                                    uint16_t low, uint16_t high) {
    RE_Node_t* node = NewNode(kind, left, right, low, high);
    Nodes.push_back(node);
    return node;
}

RE_Node_t* TREParseTree::MakeInternalNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right) {
    return AppendNode(kind, left, right, 0, 0);
}

RE_Node_t* TREParseTree::MakeLeaf(uint16_t low, uint16_t high) {
    auto found = LeafIndex.find(RangeKey(low, high));
    if (found != LeafIndex.end()) return found->second;
    RE_Node_t* leaf = NewNode(nkCharRange, nullptr, nullptr, low, high);
    Leaves.push_back(leaf);
    LeafIndex.emplace(RangeKey(low, high), leaf);
    if (Coverage != nullptr) Coverage->Add(*leaf, 1);
    return leaf;
}

RE_Node_t* TREParseTree::MakeLeafIfValid(int32_t low, int32_t high) {
    if (high < low || low < 0 || high > 0xFFFF) return nullptr;
    return MakeLeaf(static_cast<uint16_t>(low), static_cast<uint16_t>(high));
}

RE_Node_t* TREParseTree::MakeLineHeadNode(uint16_t code) {
    return AppendNode(nkLineHead, nullptr, nullptr, code, code);
}

RE_Node_t* TREParseTree::MakeLineTailNode(uint16_t code) {
    return AppendNode(nkLineTail, nullptr, nullptr, code, code);
}

RE_Node_t* TREParseTree::MakeAnyCharNode() {
    RE_Node_t* vtToFf = MakeLeaf(11, 12);
    RE_Node_t* sohToTab = MakeLeaf(1, 9);
    RE_Node_t* low = MakeInternalNode(nkUnion, sohToTab, vtToFf);
    RE_Node_t* rest = MakeLeaf(14, 0xFCFC);
    return MakeInternalNode(nkUnion, low, rest);
}

void TREParseTree::Unlist(RE_Node_t* leaf) {
    LeafIndex.erase(RangeKey(leaf->Low, leaf->High));
    if (Coverage != nullptr) Coverage->Add(*leaf, -1);
}

void TREParseTree::ConvertLeafToUnion(RE_Node_t* leaf, RE_Node_t* left, RE_Node_t* right) {
    if (left == nullptr || right == nullptr) throw Exception(msg::ParseTreeFatal);
    auto it = std::find(Leaves.begin(), Leaves.end(), leaf);
    if (it == Leaves.end()) throw Exception(msg::ParseTreeFatal);
    Unlist(leaf);
    Leaves.erase(it);
    leaf->Kind = nkUnion;
    leaf->Left = left;
    leaf->Right = right;
    Nodes.push_back(leaf);
}

bool TREParseTree::SplitOverlap(RE_Node_t* first, RE_Node_t* second) {
    RE_Node_t* a = second->Low < first->Low ? second : first;
    RE_Node_t* b = a == first ? second : first;
    if (b->Low > a->High) return false;
    if (a->Low == b->Low && a->High == b->High) return false;

    const int32_t aLow = a->Low, aHigh = a->High, bLow = b->Low, bHigh = b->High;
    const int32_t m1 = std::min(aHigh, bHigh), m2 = std::max(aHigh, bHigh);
    // Pieces are requested in this order, so new ones join LeafList as P1, P2, P3.
    RE_Node_t* p1 = MakeLeafIfValid(aLow, bLow - 1);  // below B
    RE_Node_t* p2 = MakeLeafIfValid(bLow, m1);        // the common part
    RE_Node_t* p3 = MakeLeafIfValid(m1 + 1, m2);      // above the common part

    if (p1 == nullptr) {
        // Same start: the longer one becomes union(P2, P3); P2 is the shorter leaf itself.
        RE_Node_t* longer = aHigh == m2 ? a : b;
        ConvertLeafToUnion(longer, p2, p3);
    } else if (p3 == nullptr) {
        // Same end: P2 is B.
        ConvertLeafToUnion(a, p1, p2);
    } else if (aHigh == m2) {
        // A contains B: P2 is B.
        RE_Node_t* lower = MakeInternalNode(nkUnion, p1, p2);
        ConvertLeafToUnion(a, lower, p3);
    } else {
        // Crossing: P2 is a new leaf shared by both.
        ConvertLeafToUnion(a, p1, p2);
        ConvertLeafToUnion(b, p2, p3);
    }
    return true;
}

bool TREParseTree::MakeLeavesDisjoint() {
    // Every leaf before index i is disjoint from every leaf after it; after a split the scan
    // restarts at i against the list as it now stands (converted leaves left, pieces appended).
    // So when the coverage says that leaf i overlaps nothing, the scan from it would find
    // nothing either, and is skipped.
    std::optional<TLeafCoverage> coverage;
    if (Leaves.size() >= CoverageFrom) {
        coverage.emplace();
        for (const RE_Node_t* leaf : Leaves) coverage->Add(*leaf, 1);
    }
    Coverage = coverage ? &*coverage : nullptr;
    struct CoverageScope {
        TLeafCoverage*& Slot;
        ~CoverageScope() { Slot = nullptr; }
    } scope{Coverage};

    uint64_t steps = 0;
    size_t i = 0;
    while (i < Leaves.size()) {
        if (Coverage != nullptr && !Coverage->OverlapsAnother(*Leaves[i])) {
            ++i;
            continue;
        }
        bool changed = false;
        for (size_t j = i + 1; j < Leaves.size(); ++j) {
            if (++steps > relimits::MaxLeafSplitSteps) return false;
            if (SplitOverlap(Leaves[j], Leaves[i])) {
                steps += Leaves.size();  // finding and removing the converted leaves
                changed = true;
                break;
            }
        }
        if (!changed) ++i;
    }
    return true;
}

void TREParseTree::Clear() {
    Nodes.clear();
    Leaves.clear();
    LeafIndex.clear();
    Storage.clear();
    TopNode = nullptr;
}

void TREParseTree::Validate(bool leavesDisjoint) const {
    auto fail = [](const std::string& what) { throw std::logic_error("parse tree: " + what); };
    std::unordered_map<const RE_Node_t*, size_t> index;  // node -> its place in Storage
    for (size_t n = 0; n < Storage.size(); ++n) {
        const RE_Node_t& node = Storage[n];
        index.emplace(&node, n);
        const std::string which = "node " + std::to_string(n) + ": ";
        if (node.Serial != n) fail(which + "not numbered in the order of making");
        const bool left = node.Left != nullptr, right = node.Right != nullptr;
        switch (node.Kind) {
            case nkCharRange:
                if (left || right) fail(which + "a leaf has children");
                if (node.Low > node.High) fail(which + "a leaf's range is empty");
                break;
            case nkLineHead:
            case nkLineTail:
                if (left || right || node.Low != node.High) fail(which + "an anchor is no code");
                break;
            case nkConcat:
            case nkUnion:
                if (!left || !right) fail(which + "a concatenation or union lacks a child");
                break;
            case nkStar:
                if (!left || right) fail(which + "a star has not one child");
                break;
            case nkEmpty:
            case nkNone:
                if (left || right) fail(which + "an empty node has children");
                break;
            default:
                fail(which + "a kind that does not exist");
        }
    }
    std::unordered_map<uint32_t, const RE_Node_t*> ranges;
    std::vector<bool> listedLeaf(Storage.size());
    for (const RE_Node_t* leaf : Leaves) {
        if (index.count(leaf) == 0 || leaf->Kind != nkCharRange)
            fail("the leaf list holds what is no leaf of the tree");
        if (!ranges.emplace(static_cast<uint32_t>(leaf->High) << 16 | leaf->Low, leaf).second)
            fail("two leaves have the same range");
        listedLeaf[index[leaf]] = true;
    }
    for (const RE_Node_t* node : Nodes)
        if (index.count(node) == 0 || node->Kind == nkCharRange)
            fail("the node list holds a leaf or what is no node of the tree");
    // Below TopNode: a DAG of this tree's nodes (colour 1 on the path, 2 done).
    std::vector<uint8_t> colour(Storage.size());
    std::vector<std::pair<const RE_Node_t*, bool>> stack;
    if (TopNode != nullptr) stack.emplace_back(TopNode, false);
    while (!stack.empty()) {
        auto [node, leaving] = stack.back();
        stack.pop_back();
        auto place = index.find(node);
        if (place == index.end()) fail("a node below the top is no node of the tree");
        uint8_t& mark = colour[place->second];
        if (leaving) {
            mark = 2;
            continue;
        }
        if (mark == 1) fail("a node is below itself");
        if (mark == 2) continue;
        mark = 1;
        if (node->Kind == nkCharRange && !listedLeaf[place->second])
            fail("a leaf below the top is not in the leaf list");
        stack.emplace_back(node, true);
        if (node->Right != nullptr) stack.emplace_back(node->Right, false);
        if (node->Left != nullptr) stack.emplace_back(node->Left, false);
    }
    if (!leavesDisjoint) return;
    std::vector<std::pair<uint16_t, uint16_t>> sorted;
    for (const RE_Node_t* leaf : Leaves) sorted.emplace_back(leaf->Low, leaf->High);
    std::sort(sorted.begin(), sorted.end());
    for (size_t k = 1; k < sorted.size(); ++k)
        if (sorted[k].first <= sorted[k - 1].second) fail("two leaves share a code");
}
