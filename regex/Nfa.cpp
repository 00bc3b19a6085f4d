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

int32_t TRE_NFA::PatternEndPos() const {
    return Parser.Scanner().Position();
}

int32_t TRE_NFA::NewState() {
    FirstTransition.push_back(-1);
    return static_cast<int32_t>(FirstTransition.size() - 1);
}

void TRE_NFA::AddToFront(int32_t from, const RE_NFATransition_t& transition) {
    int32_t& first = FirstTransition[static_cast<size_t>(from)];
    AllTransitions.push_back(transition);
    AllTransitions.back().Next = first;
    first = static_cast<int32_t>(AllTransitions.size() - 1);
}

void TRE_NFA::AddTransition(int32_t from, int32_t to, uint16_t low, uint16_t high) {
    AddToFront(from, RE_NFATransition_t{low, high, false, to});
}

void TRE_NFA::AddEpsilon(int32_t from, int32_t to) {
    AddToFront(from, RE_NFATransition_t{0, 0, true, to});
}

// Thompson's construction as a loop over a stack of work items. An item is a node to convert
// between two states, or the two closing epsilons of a star whose body is done. A node's
// children are pushed right first, so the left one and everything it leads to is done before
// the right one starts: states and transitions are made in the order of a depth-first,
// left-to-right recursive walk.
void TRE_NFA::GenerateStateList(const RE_Node_t* node, int32_t entry, int32_t exit) {
    struct Work {
        const RE_Node_t* Node;
        int32_t Entry, Exit;
        int32_t StarExit = -1;  // >= 0: close the star whose loop is Entry and body end Exit
    };
    std::vector<Work> pending{{node, entry, exit}};
    while (!pending.empty()) {
        const Work work = pending.back();
        pending.pop_back();
        const int32_t e = work.Entry, x = work.Exit;
        if (work.StarExit >= 0) {
            AddEpsilon(x, e);              // the body's end returns to the loop
            AddEpsilon(e, work.StarExit);  // the loop leaves to the star's exit
            continue;
        }
        const RE_Node_t* n = work.Node;
        if (n == nullptr) throw Exception(msg::NfaCannotHappen);
        switch (n->Kind) {
            case nkCharRange:
                AddTransition(e, x, n->Low, n->High);
                break;
            case nkLineHead:
                if (e == EntryState) {
                    AddTransition(e, x, LineHeadCode, LineHeadCode);
                } else {
                    AddTransition(e, x, n->Low, n->High);
                }
                break;
            case nkLineTail:
                if (x == ExitState) {
                    AddTransition(e, x, LineTailCode, LineTailCode);
                } else {
                    AddTransition(e, x, n->Low, n->High);
                }
                break;
            case nkConcat: {
                int32_t middle = NewState();
                pending.push_back({n->Right, middle, x});
                pending.push_back({n->Left, e, middle});
                break;
            }
            case nkUnion:
                pending.push_back({n->Right, e, x});
                pending.push_back({n->Left, e, x});
                break;
            case nkStar: {
                int32_t loop = NewState();
                int32_t bodyEnd = NewState();
                AddEpsilon(e, loop);
                pending.push_back({nullptr, loop, bodyEnd, x});
                pending.push_back({n->Left, loop, bodyEnd});
                break;
            }
            case nkEmpty:
                AddEpsilon(e, x);
                break;
            case nkNone:
                break;  // matches no character: no path from entry to exit
            default:
                throw Exception(msg::NfaCannotHappen);
        }
    }
}
