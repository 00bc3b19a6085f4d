// TREParseTree is the node store of one parsed pattern. Besides making nodes it
//  - interns character-range leaves: at most one live leaf per range, so equal ranges anywhere
//    in the pattern are the same node;
//  - supplies the subtree for "." (the any-character set 1..9, 11..12, 14..0xFCFC), whose
//    ranges are also where a negated class is complemented;
//  - splits overlapping leaves (MakeLeavesDisjoint) so that afterwards any two leaves are
//    either the same node or share no code.
// The structure below TopNode is a DAG: leaves are shared, and "+" shares its operand. Nodes
// never move once made (references stay valid for the tree's life) and a leaf can turn into a
// union in place, so every reference to it then sees the union.
//
// Validate checks these invariants (tests, the compile fuzz target).
//
// Interning looks leaves up by range in a hash index, and the overlap pass skips, through a
// coverage count of the code space, every leaf that overlaps no other; the lists keep exactly
// the order a plain scan would give, so trees and automata do not depend on these shortcuts.
// Tested by regex_front_test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

enum RE_NodeKind_t : uint8_t {
    nkCharRange = 0,  // one character in Low..High (a leaf)
    nkLineHead = 1,   // a "^"; Low = High = the token's code
    nkLineTail = 2,   // a "$"; Low = High = the token's code
    nkConcat = 3,     // Left then Right
    nkUnion = 4,      // Left or Right
    nkStar = 5,       // zero or more Left
    nkEmpty = 6,      // the empty string
    nkNone = 7,       // no string at all: a negated class that leaves no character
};

struct RE_Node_t {
    RE_NodeKind_t Kind = nkEmpty;
    RE_Node_t* Left = nullptr;
    RE_Node_t* Right = nullptr;
    uint16_t Low = 0;
    uint16_t High = 0;
    // The node's number in its tree, in the order of making (0, 1, 2, ...): walks keep what
    // they learn about each node in a plain array indexed by it.
    uint32_t Serial = 0;
};

class TLeafCoverage;

class TREParseTree {
  public:
    using NodeList_t = std::vector<RE_Node_t*>;

    TREParseTree() = default;
    virtual ~TREParseTree() = default;
    TREParseTree(const TREParseTree&) = delete;
    TREParseTree& operator=(const TREParseTree&) = delete;

    // nkConcat, nkUnion, nkStar (right empty), nkEmpty and nkNone (both empty).
    RE_Node_t* MakeInternalNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right);
    // The live leaf with exactly this range, or a new one appended to LeafList.
    RE_Node_t* MakeLeaf(uint16_t low, uint16_t high);
    // Null when high < low (bounds are wide, so -1 and 0x10000 count as empty), else MakeLeaf.
    RE_Node_t* MakeLeafIfValid(int32_t low, int32_t high);
    // Never interned: two "^" are two nodes, and neither is a leaf.
    RE_Node_t* MakeLineHeadNode(uint16_t code);
    RE_Node_t* MakeLineTailNode(uint16_t code);
    // The subtree for ".": leaves made in the order [11..12], [1..9], [14..0xFCFC].
    virtual RE_Node_t* MakeAnyCharNode();
    // Turns a leaf into union(left, right) in place and moves it from LeafList to NodeList.
    // An empty left or right raises the consistency error.
    void ConvertLeafToUnion(RE_Node_t* leaf, RE_Node_t* left, RE_Node_t* right);
    // Splits one overlapping pair of leaves; true when the tree changed.
    bool SplitOverlap(RE_Node_t* first, RE_Node_t* second);
    // Splits until no two leaves share a code. False when relimits::MaxLeafSplitSteps ran out
    // first: the pattern is then too complex to compile, and the tree is only partly split.
    bool MakeLeavesDisjoint();
    // Releases every node; TopNode becomes empty.
    void Clear();

    // Checks the tree's stated invariants and throws std::logic_error naming the first one
    // broken: each node has the children its kind takes (a leaf's range not empty, an anchor
    // one code); every node below TopNode is a node of this tree, and none is below itself;
    // LeafList holds only leaves, each range once, NodeList no leaf, every leaf below TopNode is
    // listed; nodes are numbered in the order of making; with leavesDisjoint (after
    // MakeLeavesDisjoint) no two leaves share a code. For tests and the compile fuzz target.
    void Validate(bool leavesDisjoint = true) const;

    const NodeList_t& LeafList() const { return Leaves; }
    const NodeList_t& NodeList() const { return Nodes; }
    // Every node made since the last Clear, live leaves and converted or removed ones included;
    // Serial is below it.
    size_t NodeCount() const { return Storage.size(); }

    RE_Node_t* TopNode = nullptr;

  private:
    RE_Node_t* NewNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right, uint16_t low,
                       uint16_t high);
    RE_Node_t* AppendNode(RE_NodeKind_t kind, RE_Node_t* left, RE_Node_t* right, uint16_t low,
                          uint16_t high);
    // Upkeep of the index and the coverage when a leaf leaves LeafList.
    void Unlist(RE_Node_t* leaf);

    std::deque<RE_Node_t> Storage;  // owns every node; a deque never moves what it holds
    NodeList_t Nodes;
    NodeList_t Leaves;
    std::unordered_map<uint32_t, RE_Node_t*> LeafIndex;  // live leaves by (High << 16 | Low)
    TLeafCoverage* Coverage = nullptr;  // set while MakeLeavesDisjoint runs on many leaves
};
