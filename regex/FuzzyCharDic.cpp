// Building the built-in fuzzy character dictionary at program start.
#include "regex/FuzzyCharDic.h"

#include "platform/CommaText.h"

TDictionary BuildFuzzyCharDic(const char* const* texts, int count) {
    TDictionary dictionary;
    dictionary.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) dictionary.push_back(SplitCommaText(texts[i]));
    return dictionary;
}

namespace {

// A static object: built during start-up, destroyed at program end. The texts it reads are
// constant data, initialised before any code runs.
const TDictionary TheBuiltInFuzzyCharDic =
    BuildFuzzyCharDic(BuiltInFuzzyCharTexts, BuiltInFuzzyCharGroupCount);

}  // namespace

const TDictionary& BuiltInFuzzyCharDic = TheBuiltInFuzzyCharDic;
