// TREParser turns one pattern into a parse tree, reading the scanner's tokens once from left to
// right by this grammar:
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
//
// grep's syntaxes (CompileOptions.h) add to the grammar: postfix operators may follow each other,
// "{n,m}" repeats its operand (n copies, then m - n nested optional ones, or a star for "{n,}"),
// \w \W \s \S are classes (CharClasses.h) and so is "[:name:]" inside brackets.
//
// A raw line feed at the top level separates two patterns, like "|"; inside a group it is a
// missing ")". The compile options (CompileOptions.h) are applied here, on the tree: a letter's
// leaf becomes the union of both cases, and whole-line matching puts a "^" before and a "$"
// after the whole alternation, turning the user's own "^" at a start and "$" at an end into the
// empty string (the anchors they were meant as).
//
// The grammar nests through "(" only, so the parser keeps one frame per open group on an
// explicit stack instead of recursing: a nesting depth of 100,000 costs memory, not the
// machine's stack. Nodes are made in the order a recursive descent would make them. A tree of
// more than relimits::MaxTreeNodes nodes raises ERegExpTooLarge "正規表現が長すぎます" where
// the limit is crossed; one whose walk would visit more than relimits::MaxTreeVisits nodes, or
// whose leaves take too long to split, raises "正規表現が複雑すぎます" at the pattern's end.
// Tested by regex_front_test.
#pragma once

#include <cstdint>
#include <string>

#include "regex/ParseTree.h"
#include "regex/RegExpError.h"
#include "regex/Scanner.h"

class TREParser {
  public:
    explicit TREParser(const std::string& text, const TRegExpOptions& options = TRegExpOptions());

    // Parses the whole pattern; afterwards ParseTree().TopNode is the root and its leaves are
    // disjoint. Call once.
    void Run();

    TREParseTree& ParseTree() { return Tree; }
    const TREParseTree& ParseTree() const { return Tree; }
    TREScanner& Scanner() { return Scan; }
    const TREScanner& Scanner() const { return Scan; }

  private:
    struct Group;

    RE_Node_t* ParseAlternation();
    void EndSequence(Group& group);
    RE_Node_t* ParsePostfix(RE_Node_t* e);
    RE_Node_t* ParsePrimary();
    RE_Node_t* ParseCharClass(TREParseTree& tree);
    RE_Node_t* ParseNegCharClass();
    RE_Node_t* ClassMemberLeaf(TREParseTree& tree);
    RE_Node_t* CharLeaf(TREParseTree& tree, uint16_t low, uint16_t high);
    RE_Node_t* NamedClass(TREParseTree& tree);
    RE_Node_t* ClassEscape();
    RE_Node_t* Repeat(RE_Node_t* e, uint16_t low, uint16_t high);
    RE_Node_t* WholeLine(RE_Node_t* top);
    void CheckTreeSize(const TREParseTree& tree);
    uint64_t CountVisits(const RE_Node_t* top) const;
    [[noreturn]] void Error(const char* message);
    [[noreturn]] void LimitError(const char* message, int32_t position, TRegExpLimit limit);

    TREScanner Scan;
    TREParseTree Tree;
};
