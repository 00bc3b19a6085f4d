// The options a pattern is compiled under: they change what the typed text means, so they are
// read by the scanner and the parser rather than spelled into the text by the caller (a rewrite
// would move every error position away from what was typed). Covered by
// tests/regex_options_test.cpp.
#pragma once

#include <cstdint>

// Whose syntax the text is written in: this engine's own (every operator unescaped, "{" a
// character, escapes decoded inside brackets), grep's extended one (-E: the own syntax with
// intervals, named classes, \w \W \s \S, and brackets as POSIX has them) or grep's basic one
// (-G: the operators | + ? ( ) { } written with a backslash, plain otherwise).
enum class TRegExpSyntax : uint8_t { Own, Extended, Basic };

struct TRegExpOptions {
    TRegExpSyntax Syntax = TRegExpSyntax::Own;
    // Every character is itself: no metacharacter, no escape (a raw line feed still separates
    // two patterns).
    bool Literal = false;
    // Letters match in either case: ASCII, full-width Latin, Greek and Cyrillic, in classes too.
    bool IgnoreCase = false;
    // A match is a whole line: the patterns are taken as if written "^(...)$", and a "^" the
    // pattern starts with or a "$" it ends with is the same anchor, not a character.
    bool WholeLine = false;

    bool operator==(const TRegExpOptions&) const = default;
};
