// NFA construction.
#include "regex/Nfa.h"

#include "platform/Exceptions.h"
#include "regex/Messages.h"
#include "regex/ParseTree.h"
#include "regex/Parser.h"

TRE_NFA::TRE_NFA(const TREParser& parser, uint16_t lineHeadCode, uint16_t lineTailCode)
    : LineHeadCode(lineHeadCode), LineTailCode(lineTailCode), Parser(parser) {}

void TRE_NFA::Run() {
    EntryState = NewState();
    ExitState = NewState();
    GenerateStateList(Parser.ParseTree().TopNode, EntryState, ExitState);
}

int32_t TRE_NFA::NewState() {
    States.emplace_back();
    return static_cast<int32_t>(States.size() - 1);
}

void TRE_NFA::AddToFront(int32_t from, const RE_NFATransition_t& transition) {
    auto& list = States[static_cast<size_t>(from)];
    list.insert(list.begin(), transition);  // lists hold a handful of transitions at most
}

void TRE_NFA::AddTransition(int32_t from, int32_t to, uint16_t low, uint16_t high) {
    AddToFront(from, RE_NFATransition_t{low, high, false, to});
}

void TRE_NFA::AddEpsilon(int32_t from, int32_t to) {
    AddToFront(from, RE_NFATransition_t{0, 0, true, to});
}

void TRE_NFA::GenerateStateList(const RE_Node_t* node, int32_t entry, int32_t exit) {
    if (node == nullptr) throw Exception(msg::NfaCannotHappen);
    switch (node->Kind) {
        case nkCharRange:
            AddTransition(entry, exit, node->Low, node->High);
            break;
        case nkLineHead:
            if (entry == EntryState) {
                AddTransition(entry, exit, LineHeadCode, LineHeadCode);
            } else {
                AddTransition(entry, exit, node->Low, node->High);
            }
            break;
        case nkLineTail:
            if (exit == ExitState) {
                AddTransition(entry, exit, LineTailCode, LineTailCode);
            } else {
                AddTransition(entry, exit, node->Low, node->High);
            }
            break;
        case nkConcat: {
            int32_t middle = NewState();
            GenerateStateList(node->Left, entry, middle);
            GenerateStateList(node->Right, middle, exit);
            break;
        }
        case nkUnion:
            GenerateStateList(node->Left, entry, exit);
            GenerateStateList(node->Right, entry, exit);
            break;
        case nkStar: {
            int32_t loop = NewState();
            int32_t bodyEnd = NewState();
            AddEpsilon(entry, loop);
            GenerateStateList(node->Left, loop, bodyEnd);
            AddEpsilon(bodyEnd, loop);
            AddEpsilon(loop, exit);
            break;
        }
        case nkEmpty:
            AddEpsilon(entry, exit);
            break;
        case nkNone:
            break;  // matches no character: no path from entry to exit
        default:
            throw Exception(msg::NfaCannotHappen);
    }
}
