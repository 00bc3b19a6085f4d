// The binary and encoding decision for one input (see InputSniffer.h).
#include "grep/InputSniffer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "grep/Utf8Detector.h"

TInputKind SniffInput(std::string_view firstBlock, TEncodingChoice choice) {
    // Only the first SniffBytes of the block count, so a NUL byte after them never makes the input
    // binary; a shorter block is looked at whole.
    const std::string_view head = firstBlock.substr(0, std::min(firstBlock.size(), SniffBytes));
    TInputKind kind;
    kind.Binary = std::memchr(head.data(), '\0', head.size()) != nullptr;
    switch (choice) {
        case TEncodingChoice::Cp932:
            kind.Utf8 = false;
            break;
        case TEncodingChoice::Utf8:
            kind.Utf8 = true;
            break;
        case TEncodingChoice::Utf16:
        case TEncodingChoice::Utf16Le:
        case TEncodingChoice::Utf16Be:
        case TEncodingChoice::EucJp:
        case TEncodingChoice::Iso2022Jp:
            // These five choices have their bytes converted before searching, so a NUL byte found
            // in the raw head does not mark the input binary.
            kind.Utf8 = false;  // turned into UTF-8 on the way (Transcoder.h)
            kind.Binary = false;
            break;
        case TEncodingChoice::Auto:
            // Auto judges only the same capped head, with a fresh detector.
            kind.Utf8 = LooksUtf8(head);
            break;
    }
    return kind;
}

bool LooksUtf8(std::string_view bytes) {
    // A new detector per call keeps no state between calls, so the answer rests on these bytes
    // alone.
    TUtf8Detector detector;
    detector.Feed(bytes);
    return detector.IsUtf8Beginning();
}

bool Utf8DecisionWaits(std::string_view bytes) {
    TUtf8Detector detector;
    detector.Feed(bytes);
    return detector.WaitsForCutSequence();
}

bool ParseEncodingChoice(const std::string& text, TEncodingChoice& choice) {
    std::string lower = text;
    // The cast to unsigned char keeps tolower's argument non-negative for bytes above 0x7F; the
    // caller's text is left as it was.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "auto") {
        choice = TEncodingChoice::Auto;
    } else if (lower == "cp932" || lower == "sjis" || lower == "shift_jis" ||
               lower == "windows-31j") {
        choice = TEncodingChoice::Cp932;
    } else if (lower == "utf-8" || lower == "utf8") {
        choice = TEncodingChoice::Utf8;
    } else if (lower == "utf-16" || lower == "utf16") {
        choice = TEncodingChoice::Utf16;
    } else if (lower == "utf-16le" || lower == "utf16le") {
        choice = TEncodingChoice::Utf16Le;
    } else if (lower == "utf-16be" || lower == "utf16be") {
        choice = TEncodingChoice::Utf16Be;
    } else if (lower == "euc-jp" || lower == "eucjp") {
        choice = TEncodingChoice::EucJp;
    } else if (lower == "iso-2022-jp" || lower == "jis") {
        choice = TEncodingChoice::Iso2022Jp;
    } else {
        // On unknown text choice is left unchanged.
        return false;
    }
    return true;
}

bool StartsWithByteOrderMark(std::string_view bytes) {
    // With fewer than three bytes, substr yields a shorter view, so the comparison is false.
    return bytes.substr(0, 3) == "\xEF\xBB\xBF";
}
