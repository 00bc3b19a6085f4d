// What a command-line tool prints when the pattern it was given cannot be used: the message as
// UTF-8 text, and for an error inside the pattern its place - the 1-based character position
// in the pattern as it was typed, the pattern, and a caret under that character (a full-width
// character takes two columns), e.g.
//
//     sjgrep: 正規表現のエラー: 右(閉じ)括弧が必要です (character 6 of the pattern)
//       ((((a
//            ^
//
// Positions come from ERegExpParser::TypedPos, which the component has already carried back
// through the dictionary passes to the text as assigned. A pattern that is not valid UTF-8
// (without --bytes) is told apart from one with a character that CP932 cannot hold.
// Tested by pattern_error_test.
#pragma once

#include <string>

class Exception;

// The lines for standard error. typed: the pattern as the tool received it (UTF-8, or raw CP932
// when rawCp932); error: what assigning it raised (an ERegExpParser, or the conversion's
// error).
std::string FormatPatternError(const std::string& tool, const std::string& typed, bool rawCp932,
                               const Exception& error);

// Writes FormatPatternError to standard error.
void ReportPatternError(const std::string& tool, const std::string& typed, bool rawCp932,
                        const Exception& error);
