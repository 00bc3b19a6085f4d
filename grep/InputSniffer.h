// Classifies an input from the first block the search reads, before any line of it is reported:
// binary or text, and CP932 or UTF-8.
//
// Binary: the block holds a NUL byte (the rule of the common greps; a NUL later in the file does
// not make it binary, it reads as a blank as always).
// Encoding, with --encoding=auto: UTF-8 when the block starts with the UTF-8 byte order mark, or
// when it is valid UTF-8 by the conversion's rule (TUtf8Detector) and holds at least one
// multi-byte sequence (a kana, a kanji, but also é or ©), a sequence cut off by the block's end
// counting as valid; CP932 otherwise. The block is the search input's head (SearchInput.h), one
// read of at most SniffBytes (32 KiB): a regular file gives that many when it has them, a pipe what
// its writer has written so far. sjgrep itself decides from a byte order mark at the start, or else
// from the bytes from the first non-ASCII one on (SearchInput.h): ASCII reads the same either way.
// --encoding=cp932 and --encoding=utf-8 force the answer. Tested in tests/utf8_input_test.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// --encoding: decided per input, or one of the encodings named.
enum class TEncodingChoice { Auto, Cp932, Utf8, Utf16, Utf16Le, Utf16Be, EucJp, Iso2022Jp };

struct TInputKind {
    bool Binary = false;
    bool Utf8 = false;
};

inline constexpr size_t SniffBytes = 32 * 1024;  // TSearchInput::HeadSize

TInputKind SniffInput(std::string_view firstBlock, TEncodingChoice choice);

// Whether bytes from a file's start, or from its first non-ASCII byte on, are taken for UTF-8:
// a byte order mark, or valid UTF-8 holding a multi-byte sequence (one cut off at the end
// counting as valid).
bool LooksUtf8(std::string_view bytes);
// Whether bytes end in a multi-byte sequence cut off by a read while nothing before it decides:
// the decision waits for the bytes that complete it.
bool Utf8DecisionWaits(std::string_view bytes);
// Whether bytes start with the UTF-8 byte order mark.
bool StartsWithByteOrderMark(std::string_view bytes);

// "auto", "cp932", "utf-8", "utf-16", "utf-16le", "utf-16be", "euc-jp", "iso-2022-jp" (also
// "utf8", "sjis", "shift_jis", "windows-31j", "eucjp", "jis", any case); false for anything
// else.
bool ParseEncodingChoice(const std::string& text, TEncodingChoice& choice);
