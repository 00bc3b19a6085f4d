// Building the built-in fuzzy character dictionary at program start.
#include "regex/FuzzyCharDic.h"

#include "platform/CommaText.h"
#include "platform/Cp932.h"

TDictionary BuildFuzzyCharDic(const char* const* utf8Texts, int count) {
    TDictionary dictionary;
    dictionary.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) dictionary.push_back(SplitCommaText(Utf8ToCp932(utf8Texts[i])));
    return dictionary;
}

namespace {

// A function's static: built the first time a grep component asks for it, whatever the order
// in which the program's static objects are made. The texts it reads are constant data.
const TDictionary& TheBuiltInFuzzyCharDic() {
    static const TDictionary dictionary =
        BuildFuzzyCharDic(BuiltInFuzzyCharSource, BuiltInFuzzyCharGroupCount);
    return dictionary;
}

}  // namespace

const TDictionary& BuiltInFuzzyCharDic = TheBuiltInFuzzyCharDic();
