// The shape of a dictionary of equivalent spellings: an ordered list of groups, each an
// ordered list of entries (CP932 strings of one or more characters) that stand for each other.
// Tested by regex_preprocessor_test.
#pragma once

#include <string>
#include <vector>

using TDicGroup = std::vector<std::string>;
using TDictionary = std::vector<TDicGroup>;
