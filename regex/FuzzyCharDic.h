// The built-in fuzzy character dictionary: full- and half-width Latin letters, digits and
// symbols, kanji, circled and Roman numerals, hiragana, katakana and half-width katakana,
// small kana, and syllables written with a separate sound mark. Group order matters: the
// preprocessor takes the first group with a matching entry, so a syllable spelled with a sound
// mark (groups 74-96) is matched whole before the plain kana groups are tried.
#pragma once

#include "regex/Dictionary.h"

inline constexpr int BuiltInFuzzyCharGroupCount = 145;

// One comma list per group, CP932, in group order.
extern const char* const BuiltInFuzzyCharTexts[BuiltInFuzzyCharGroupCount];

// Built from the texts once, when the program starts; read-only afterwards and released when
// the program ends. Grep components refer to it and never own it.
extern const TDictionary& BuiltInFuzzyCharDic;

// Splits the texts into a dictionary (what the start-up does; exposed for the tests).
TDictionary BuildFuzzyCharDic(const char* const* texts, int count);
