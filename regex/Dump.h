// Stable text forms of each stage of the engine, for the sjre inspector and for golden tests.
// Codes print as 4 upper-case hex digits, ranges as LLLL-HHHH.
// Tested by regex_front_test and regex_automata_test.
#pragma once

#include <cstdint>
#include <string>

class TREParseTree;
class TRE_NFA;
class TRE_DFA;
struct RE_Node_t;

std::string FormatCode(uint16_t code);
std::string FormatRange(uint16_t low, uint16_t high);

// One line per token up to and including tkEnd: "<kind> CCCC <Position>", for a range
// "tkCharRange LLLL-HHHH <Position>". The lines go to out as they are scanned, so on a syntax
// error (ERegExpParser, raised on) out holds the tokens read before it.
void DumpTokens(const std::string& pattern, std::string& out);

// "top: <expr>" and "leaves: <range> ..." (LeafList order). <expr> is a leaf LLLL-HHHH, ^CCCC,
// $CCCC, cat(X,Y), alt(X,Y), star(X), empty or none; a shared node prints at every place.
std::string DumpTree(const TREParseTree& tree);
std::string DumpNode(const RE_Node_t* node);

// One line per NFA state in number order: "<n>:" then " LLLL-HHHH><t>" or " eps><t>" per
// transition in list order.
std::string DumpNfa(const TRE_NFA& nfa);

// One line per DFA state in StateList order: "<i>:" or "<i> A:" (accepting) then
// " LLLL-HHHH><j>" per transition (j the target's index), and a last line "literal: no" or
// "literal: yes "<text>"" with bytes outside 0x20..0x7E, '"' and '\' written as \xHH.
std::string DumpDfa(const TRE_DFA& dfa);
