// The parse tree's node store, leaf interning and overlap splitting.
#include "regex/ParseTree.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "regex/Messages.h"

RE_Node_t* TREParseTree::AppendNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right,
                                    uint16_t low, uint16_t high) {
    auto node = std::make_unique<RE_Node_t>();
    node->Kind = kind;
    node->Left = left;
    node->Right = right;
    node->Low = low;
    node->High = high;
    Nodes.push_back(std::move(node));
    return Nodes.back().get();
}

RE_Node_t* TREParseTree::MakeInternalNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right) {
    return AppendNode(kind, left, right, 0, 0);
}

RE_Node_t* TREParseTree::MakeLeaf(uint16_t low, uint16_t high) {
    for (const auto& leaf : Leaves) {
        if (leaf->Low == low && leaf->High == high) return leaf.get();
    }
    auto node = std::make_unique<RE_Node_t>();
    node->Kind = nkCharRange;
    node->Low = low;
    node->High = high;
    Leaves.push_back(std::move(node));
    return Leaves.back().get();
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

void TREParseTree::ConvertLeafToUnion(RE_Node_t* leaf, RE_Node_t* left, RE_Node_t* right) {
    if (left == nullptr || right == nullptr) throw Exception(msg::ParseTreeFatal);
    leaf->Kind = nkUnion;
    leaf->Left = left;
    leaf->Right = right;
    auto it =
        std::find_if(Leaves.begin(), Leaves.end(), [&](const auto& p) { return p.get() == leaf; });
    if (it == Leaves.end()) throw Exception(msg::ParseTreeFatal);
    Nodes.push_back(std::move(*it));
    Leaves.erase(it);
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

void TREParseTree::MakeLeavesDisjoint() {
    // Every leaf before index i is disjoint from every leaf after it; after a split the scan
    // restarts at i against the list as it now stands (converted leaves left, pieces appended).
    size_t i = 0;
    while (i < Leaves.size()) {
        bool changed = false;
        for (size_t j = i + 1; j < Leaves.size(); ++j) {
            if (SplitOverlap(Leaves[j].get(), Leaves[i].get())) {
                changed = true;
                break;
            }
        }
        if (!changed) ++i;
    }
}

void TREParseTree::Clear() {
    Nodes.clear();
    Leaves.clear();
    TopNode = nullptr;
}

void TREParseTree::RemoveLeaf(size_t index) {
    Leaves.erase(Leaves.begin() + static_cast<std::ptrdiff_t>(index));
}
