// Recursive-descent parser.
#include "regex/Parser.h"

#include "regex/Messages.h"
#include "regex/RegExpError.h"

TREParser::TREParser(const std::string& text) : Scan(text) {}

void TREParser::Error(const char* message) {
    throw ERegExpParser(message, Scan.Position());
}

void TREParser::Run() {
    Tree.Clear();
    Scan.GetToken();
    Tree.TopNode = ParseAlternation();
    if (Scan.Token() != tkEnd) Error(msg::ExtraCharacters);
    Tree.MakeLeavesDisjoint();
}

RE_Node_t* TREParser::ParseAlternation() {
    RE_Node_t* p = ParseSequence();
    while (Scan.Token() == tkUnion) {
        Scan.GetToken();
        RE_Node_t* q = ParseSequence();
        p = Tree.MakeInternalNode(nkUnion, p, q);
    }
    return p;
}

namespace {

bool EndsSequence(RE_Token_t token) {
    return token == tkUnion || token == tkRPar || token == tkEnd;
}

}  // namespace

RE_Node_t* TREParser::ParseSequence() {
    if (EndsSequence(Scan.Token())) return Tree.MakeInternalNode(nkEmpty, nullptr, nullptr);
    RE_Node_t* p = ParsePostfix();
    while (!EndsSequence(Scan.Token())) {
        RE_Node_t* q = ParsePostfix();
        p = Tree.MakeInternalNode(nkConcat, p, q);
    }
    return p;
}

RE_Node_t* TREParser::ParsePostfix() {
    RE_Node_t* e = ParsePrimary();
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

RE_Node_t* TREParser::ParsePrimary() {
    RE_Node_t* p;
    switch (Scan.Token()) {
        case tkChar:
            p = Tree.MakeLeaf(Scan.CharCode(), Scan.CharCode());
            break;
        case tkLPar:
            Scan.GetToken();
            p = ParseAlternation();
            if (Scan.Token() != tkRPar) Error(msg::RightParenNeeded);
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
        Scan.GetToken();
    }
    return p;
}

void TREParser::SubtractFromComplement(TREParseTree& complement, const RE_Node_t& member) {
    size_t i = 0;
    while (i < complement.LeafList().size()) {
        const RE_Node_t& piece = *complement.LeafList()[i];
        if (piece.Low > member.High || member.Low > piece.High) {
            ++i;
            continue;
        }
        const int32_t low = piece.Low, high = piece.High;
        // Wide bounds: no piece below code 0 or above 0xFFFF.
        complement.MakeLeafIfValid(low, int32_t{member.Low} - 1);
        complement.MakeLeafIfValid(int32_t{member.High} + 1, high);
        complement.RemoveLeaf(i);  // the next leaf has moved up to index i
    }
}

RE_Node_t* TREParser::ParseNegCharClass() {
    // Both scratch trees go when this rule ends, normally or by an error.
    TREParseTree members;
    TREParseTree complement;
    members.TopNode = ParseCharClass(members);
    members.MakeLeavesDisjoint();
    complement.MakeAnyCharNode();
    for (const auto& member : members.LeafList()) SubtractFromComplement(complement, *member);

    const auto& pieces = complement.LeafList();
    if (pieces.empty()) return Tree.MakeInternalNode(nkNone, nullptr, nullptr);
    RE_Node_t* r = Tree.MakeLeaf(pieces[0]->Low, pieces[0]->High);
    for (size_t k = 1; k < pieces.size(); ++k) {
        r = Tree.MakeInternalNode(nkUnion, r, Tree.MakeLeaf(pieces[k]->Low, pieces[k]->High));
    }
    return r;
}
