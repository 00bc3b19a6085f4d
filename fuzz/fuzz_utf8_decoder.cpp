// Fuzz target: the UTF-8 decoder over random bytes cut into random blocks, against two
// properties that printing and matching rely on: the text decodes the same whatever the blocks,
// and each line's decoded characters map back onto its own bytes (every decoded character
// offset lands on a character start inside the line, in order, the line's end on its end).
//
// Input: a byte that seeds the block sizes, then the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "grep/Utf8Decoder.h"
#include "platform/Cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    unsigned seed = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string whole;
    TUtf8Decoder().Decode(text, true, whole);

    TUtf8Decoder decoder;
    std::string pieces;
    for (size_t at = 0; at < text.size();) {
        seed = seed * 1103515245u + 12345u;
        const size_t step = 1 + (seed >> 16) % 7;
        const size_t n = std::min(step, text.size() - at);
        decoder.Decode(std::string_view(text).substr(at, n), false, pieces);
        at += n;
    }
    decoder.Decode({}, true, pieces);
    FUZZ_CHECK(pieces == whole);

    // Line by line (LF only, enough for the property), after the mark the decoder drops.
    std::string_view rest = text;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    std::string_view decodedRest = whole;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const size_t decodedEnd = std::min(decodedRest.find('\n'), decodedRest.size());
        const std::string_view line = rest.substr(0, end);
        const std::string_view decodedLine = decodedRest.substr(0, decodedEnd);
        size_t previous = 0;
        for (size_t offset = 0; offset <= decodedLine.size();) {
            const size_t mapped = Utf8OffsetOfDecoded(line, decodedLine, offset);
            FUZZ_CHECK(mapped <= line.size());
            FUZZ_CHECK(mapped >= previous);
            previous = mapped;
            if (offset == decodedLine.size()) {
                FUZZ_CHECK(mapped == line.size());
                break;
            }
            const auto b = static_cast<unsigned char>(decodedLine[offset]);
            offset += IsDBCSLeadByte(b) && offset + 1 < decodedLine.size() ? 2 : 1;
        }
        rest.remove_prefix(std::min(rest.size(), end + 1));
        decodedRest.remove_prefix(std::min(decodedRest.size(), decodedEnd + 1));
    }
    return 0;
}
