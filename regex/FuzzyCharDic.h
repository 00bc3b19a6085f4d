// The built-in fuzzy character dictionary: full- and half-width Latin letters, digits and
// symbols, kanji, circled and Roman numerals, hiragana, katakana and half-width katakana,
// small kana, and syllables written with a separate sound mark. Its groups are kept readable in
// regex/FuzzyChars.txt (UTF-8, one group a line), which the build turns into the texts below.
// Group order matters: the preprocessor takes the first group with a matching entry, so a
// syllable spelled with a sound mark is matched whole before the plain kana groups are tried.
// Covered by tests/regex_preprocessor_test.cpp (the source and the table agree).
#pragma once

#include "regex/Dictionary.h"

// One comma list per group, UTF-8, in group order (generated into FuzzyCharTexts.cpp).
extern const char* const BuiltInFuzzyCharSource[];
extern const int BuiltInFuzzyCharGroupCount;

// Built from the texts once, when the program starts; read-only afterwards and released when
// the program ends. Grep components refer to it and never own it.
extern const TDictionary& BuiltInFuzzyCharDic;

// Splits UTF-8 comma lists into a dictionary of CP932 entries (what the start-up does; exposed
// for the tests). Raises EConvertError for a character CP932 cannot hold.
TDictionary BuildFuzzyCharDic(const char* const* utf8Texts, int count);
