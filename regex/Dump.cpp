// Text dumps of tokens and parse trees.
#include "regex/Dump.h"

#include <cstdio>

#include "regex/ParseTree.h"
#include "regex/Scanner.h"

std::string FormatCode(uint16_t code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", code);
    return buffer;
}

std::string FormatRange(uint16_t low, uint16_t high) { return FormatCode(low) + "-" + FormatCode(high); }

void DumpTokens(const std::string& pattern, std::string& out) {
    TREScanner scanner(pattern);
    RE_Token_t token;
    do {
        token = scanner.GetToken();
        out += TokenName(token);
        out += ' ';
        out += token == tkCharRange ? FormatRange(scanner.CharCode(), scanner.CharCodeHigh())
                                    : FormatCode(scanner.CharCode());
        out += ' ' + std::to_string(scanner.Position()) + '\n';
    } while (token != tkEnd);
}

namespace {

void AppendNode(const RE_Node_t* node, std::string& out) {
    if (node == nullptr) {
        out += "null";
        return;
    }
    switch (node->Kind) {
        case nkCharRange: out += FormatRange(node->Low, node->High); break;
        case nkLineHead: out += '^' + FormatCode(node->Low); break;
        case nkLineTail: out += '$' + FormatCode(node->Low); break;
        case nkConcat:
        case nkUnion:
            out += node->Kind == nkConcat ? "cat(" : "alt(";
            AppendNode(node->Left, out);
            out += ',';
            AppendNode(node->Right, out);
            out += ')';
            break;
        case nkStar:
            out += "star(";
            AppendNode(node->Left, out);
            out += ')';
            break;
        case nkEmpty: out += "empty"; break;
        case nkNone: out += "none"; break;
        default: out += "kind" + std::to_string(node->Kind); break;
    }
}

}  // namespace

std::string DumpNode(const RE_Node_t* node) {
    std::string out;
    AppendNode(node, out);
    return out;
}

std::string DumpTree(const TREParseTree& tree) {
    std::string out = "top: " + DumpNode(tree.TopNode) + "\nleaves:";
    for (const auto& leaf : tree.LeafList()) out += ' ' + FormatRange(leaf->Low, leaf->High);
    return out + '\n';
}
