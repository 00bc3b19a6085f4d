// TREParser turns one pattern into a parse tree by recursive descent over the scanner's tokens:
//
//   alternation := sequence ("|" sequence)*          left-grouped: a|b|c = union(union(a,b),c)
//   sequence    := (nothing, before "|" ")" or the end) | postfix+    left-grouped concat
//   postfix     := primary ("*" | "+" | "?")?        x+ = concat(x, star(x)), x shared
//   primary     := char | "(" alternation ")" | "[" class "]" | "[^" class "]" | "." | "^" | "$"
//
// A negated class is the any-character set minus its members, worked out in two scratch trees
// and copied into ParseTree in the complement's leaf order. A negated class that leaves no
// character at all becomes an nkNone node: the pattern is valid and never matches there.
// Syntax errors raise ERegExpParser at the scanner's Position.
#pragma once

#include <string>

#include "regex/ParseTree.h"
#include "regex/Scanner.h"

class TREParser {
  public:
    explicit TREParser(const std::string& text);

    // Parses the whole pattern; afterwards ParseTree().TopNode is the root and its leaves are
    // disjoint. Call once.
    void Run();

    TREParseTree& ParseTree() { return Tree; }
    const TREParseTree& ParseTree() const { return Tree; }
    TREScanner& Scanner() { return Scan; }

  private:
    RE_Node_t* ParseAlternation();
    RE_Node_t* ParseSequence();
    RE_Node_t* ParsePostfix();
    RE_Node_t* ParsePrimary();
    RE_Node_t* ParseCharClass(TREParseTree& tree);
    RE_Node_t* ParseNegCharClass();
    RE_Node_t* ClassMemberLeaf(TREParseTree& tree);
    static void SubtractFromComplement(TREParseTree& complement, const RE_Node_t& member);
    [[noreturn]] void Error(const char* message);

    TREScanner Scan;
    TREParseTree Tree;
};
