// Text dumps of tokens and parse trees.
#include "regex/Dump.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "regex/Dfa.h"
#include "regex/Nfa.h"
#include "regex/ParseTree.h"
#include "regex/Scanner.h"

std::string FormatCode(uint16_t code) {
    char buffer[8];
    // The buffer holds the four digits and the terminator, since a uint16_t never needs more than
    // FFFF; for example, 0x41 becomes "0041".
    std::snprintf(buffer, sizeof buffer, "%04X", code);
    return buffer;
}

std::string FormatRange(uint16_t low, uint16_t high) {
    return FormatCode(low) + "-" + FormatCode(high);
}

void DumpTokens(const std::string& pattern, std::string& out) {
    TREScanner scanner(pattern);
    RE_Token_t token;
    // The loop is a do-while, so the tkEnd token itself gets a line before the loop stops.
    do {
        token = scanner.GetToken();
        out += TokenName(token);
        out += ' ';
        // Only a range token has a high code, so other tokens print CharCode alone.
        out += token == tkCharRange ? FormatRange(scanner.CharCode(), scanner.CharCodeHigh())
                                    : FormatCode(scanner.CharCode());
        out += ' ' + std::to_string(scanner.Position()) + '\n';
    } while (token != tkEnd);
}

// The text form of a node, written with an explicit stack of what is still to be printed (a
// node, or a fixed piece of text such as "," and ")"), so that a deep tree needs no machine stack.
std::string DumpNode(const RE_Node_t* node) {
    struct Item {
        const RE_Node_t* Node;
        const char* Text;  // printed instead when Node is null
    };
    std::string out;
    // The root starts as the only item, so a null tree prints "null".
    std::vector<Item> pending{{node, "null"}};
    while (!pending.empty()) {
        // The item is copied before pop_back, because a reference into the vector would dangle
        // once the back element is removed.
        const Item item = pending.back();
        pending.pop_back();
        const RE_Node_t* n = item.Node;
        if (n == nullptr) {
            out += item.Text;
            continue;
        }
        switch (n->Kind) {
            case nkCharRange:
                out += FormatRange(n->Low, n->High);
                break;
            case nkLineHead:
                out += '^' + FormatCode(n->Low);
                break;
            case nkLineTail:
                out += '$' + FormatCode(n->Low);
                break;
            case nkConcat:
            case nkUnion:
                out += n->Kind == nkConcat ? "cat(" : "alt(";
                // These are pushed in reverse because the stack is last-in, first-out: Left prints
                // first, then ",", Right and ")". For a concatenation of leaves A and B this gives
                // "cat(A,B)".
                pending.push_back({nullptr, ")"});
                pending.push_back({n->Right, "null"});
                pending.push_back({nullptr, ","});
                pending.push_back({n->Left, "null"});
                break;
            case nkStar:
                out += "star(";
                pending.push_back({nullptr, ")"});
                // A null body prints "null", which keeps the parentheses balanced.
                pending.push_back({n->Left, "null"});
                break;
            case nkEmpty:
                out += "empty";
                break;
            case nkNone:
                out += "none";
                break;
            default:
                // An unrecognised kind prints its number, so the dump still shows that the node
                // exists.
                out += "kind" + std::to_string(n->Kind);
                break;
        }
    }
    return out;
}

std::string DumpTree(const TREParseTree& tree) {
    std::string out = "top: " + DumpNode(tree.TopNode) + "\nleaves:";
    for (const auto& leaf : tree.LeafList()) out += ' ' + FormatRange(leaf->Low, leaf->High);
    return out + '\n';
}

std::string DumpNfa(const TRE_NFA& nfa) {
    std::string out;
    for (int32_t n = 0; n < nfa.StateCount(); ++n) {
        out += std::to_string(n) + ':';
        for (const RE_NFATransition_t& t : nfa.Transitions(n)) {
            out += t.Epsilon ? std::string(" eps") : ' ' + FormatRange(t.Low, t.High);
            out += '>' + std::to_string(t.ToState);
        }
        out += '\n';
    }
    return out;
}

std::string DumpDfa(const TRE_DFA& dfa) {
    // The map turns each target pointer into its StateList position. If a target is not in
    // StateList, index.at throws std::out_of_range rather than printing a wrong number.
    std::unordered_map<const RE_DFAState_t*, size_t> index;
    for (size_t i = 0; i < dfa.StateList.size(); ++i) index[dfa.StateList[i].get()] = i;
    std::string out;
    for (size_t i = 0; i < dfa.StateList.size(); ++i) {
        const RE_DFAState_t& state = *dfa.StateList[i];
        out += std::to_string(i) + (state.Accepting ? " A:" : ":");
        for (const RE_DFATransition_t& t : state.Transitions) {
            out += ' ' + FormatRange(t.Low, t.High) + '>' + std::to_string(index.at(t.ToState));
        }
        out += '\n';
    }
    // A non-literal DFA ends with a single line and prints no text.
    if (!dfa.IsLiteral) return out + "literal: no\n";
    out += "literal: yes \"";
    for (unsigned char b : dfa.LiteralText) {
        // Printable ASCII passes through unchanged, except the quote and the backslash, which
        // would make the quoted text ambiguous; for example, a backslash prints as \x5C.
        if (b >= 0x20 && b <= 0x7E && b != '"' && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out + "\"\n";
}
