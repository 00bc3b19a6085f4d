// The named character classes; see CharClasses.h.
#include "regex/CharClasses.h"

#include <map>

namespace {

using Ranges = std::vector<TCodeRange>;

const Ranges Digits = {{'0', '9'}};
const Ranges Upper = {{'A', 'Z'}, {0x8260, 0x8279}, {0x839F, 0x83B6}, {0x8440, 0x8460}};
const Ranges Lower = {{'a', 'z'}, {0x8281, 0x829A}, {0x83BF, 0x83D6}, {0x8470, 0x8491}};
// Letters that have no case: kana, kanji and the marks that belong to words.
const Ranges Caseless = {
    {0xA6, 0xDF},      // half-width katakana
    {0x8152, 0x8155},  // ヽヾゝゞ
    {0x8158, 0x815B},  // 々〆〇ー
    {0x829F, 0x82F1},  // hiragana
    {0x8340, 0x8396},  // katakana
    {0x889F, 0x9FFC},  // kanji, level 1 and the start of 2
    {0xE040, 0xEAA4},  // kanji, level 2
    {0xED40, 0xEEEC},  // vendor kanji
    {0xFA5C, 0xFC4B},  // vendor kanji
};
const Ranges FullWidthDigits = {{0x824F, 0x8258}};
const Ranges Spaces = {{'\t', '\r'}, {' ', ' '}, {0x8140, 0x8140}};
const Ranges Blanks = {{'\t', '\t'}, {' ', ' '}, {0x8140, 0x8140}};
const Ranges Controls = {{0x01, 0x1F}, {0x7F, 0x7F}};
// ASCII punctuation, the half-width 。「」、・ and the full-width symbols of the first rows
// (the marks that are letters of words left out).
const Ranges Punctuation = {{'!', '/'},       {':', '@'},       {'[', '`'},       {'{', '~'},
                            {0xA1, 0xA5},     {0x8141, 0x8151}, {0x8156, 0x8157}, {0x815C, 0x81AC},
                            {0x81B8, 0x81BF}, {0x81C8, 0x81CE}, {0x81DA, 0x81E8}, {0x81F0, 0x81F7},
                            {0x81FC, 0x81FC}, {0x8740, 0x879C}};
const Ranges HexDigits = {{'0', '9'}, {'A', 'F'}, {'a', 'f'}};
// Every code a text can hold but the controls: what "." matches less the controls.
const Ranges Printable = {{' ', '~'}, {0xA1, 0xDF}, {0x8140, 0xFCFC}};

// The union of several lists, in ascending order, touching ranges merged.
Ranges Merge(std::initializer_list<const Ranges*> lists) {
    std::map<uint16_t, uint16_t> byLow;
    for (const Ranges* list : lists)
        for (const TCodeRange& r : *list) {
            auto [it, added] = byLow.emplace(r.Low, r.High);
            if (!added && it->second < r.High) it->second = r.High;
        }
    Ranges merged;
    for (const auto& [low, high] : byLow) {
        if (!merged.empty() && low <= merged.back().High + 1) {
            if (high > merged.back().High) merged.back().High = high;
        } else {
            merged.push_back({low, high});
        }
    }
    return merged;
}

// The codes of from that are not in minus (both ascending).
Ranges Without(const Ranges& from, const Ranges& minus) {
    Ranges result;
    for (TCodeRange r : from) {
        int32_t low = r.Low;
        for (const TCodeRange& m : minus) {
            if (m.High < low || m.Low > r.High) continue;
            if (m.Low > low) result.push_back({static_cast<uint16_t>(low), uint16_t(m.Low - 1)});
            low = m.High + 1;
        }
        if (low <= r.High) result.push_back({static_cast<uint16_t>(low), r.High});
    }
    return result;
}

}  // namespace

const std::vector<TCodeRange>& WordCharRanges() {
    static const Ranges underscore = {{'_', '_'}};
    // -w's word characters: the Latin letters of both widths, not the Greek and Cyrillic ones.
    static const Ranges latin = {{'A', 'Z'}, {'a', 'z'}, {0x8260, 0x8279}, {0x8281, 0x829A}};
    static const Ranges word = Merge({&Digits, &latin, &Caseless, &FullWidthDigits, &underscore});
    return word;
}

const std::vector<TCodeRange>& SpaceCharRanges() {
    return Spaces;
}

bool NamedClassRanges(const std::string& name, std::vector<TCodeRange>& ranges) {
    static const Ranges alpha = Merge({&Upper, &Lower, &Caseless});
    static const Ranges alnum = Merge({&alpha, &Digits, &FullWidthDigits});
    static const Ranges graph = Without(Printable, Spaces);
    if (name == "alpha")
        ranges = alpha;
    else if (name == "digit")
        ranges = Digits;
    else if (name == "alnum")
        ranges = alnum;
    else if (name == "upper")
        ranges = Upper;
    else if (name == "lower")
        ranges = Lower;
    else if (name == "space")
        ranges = Spaces;
    else if (name == "blank")
        ranges = Blanks;
    else if (name == "punct")
        ranges = Merge({&Punctuation});
    else if (name == "cntrl")
        ranges = Controls;
    else if (name == "print")
        ranges = Printable;
    else if (name == "graph")
        ranges = graph;
    else if (name == "xdigit")
        ranges = HexDigits;
    else
        return false;
    return true;
}
