// Decoding a UTF-8 input for the search while keeping its own bytes (see Utf8Source.h).
#include "grep/Utf8Source.h"

#include <algorithm>
#include <cstring>

TUtf8Source::TUtf8Source(TRawRead readRaw, std::string firstBlock, size_t keepLines)
    : ReadRaw(std::move(readRaw)), FirstBlock(std::move(firstBlock)), KeepLines(keepLines) {
    Lines.push_back({0, 0});
}

TUtf8Source::TUtf8Source(TRawRead readRaw, std::string firstBlock, size_t keepLines, TTakeOver from)
    : TUtf8Source(std::move(readRaw), std::move(firstBlock), keepLines) {
    MarkChecked = true;
    FirstLineNo = from.LineNo;
    AfterCr = from.AfterCr;
    // The line's first bytes were handed out as they are: kept as its own bytes, and counted
    // as decoded text handed out.
    Kept = std::move(from.LineSoFar);
    KeptOffset = from.LineStart;
    DecodedTotal = HandedOut = Kept.size();
}

size_t TUtf8Source::Read(char* buffer, size_t count) {
    LargestRead = std::max(LargestRead, count);
    while (DecodedUsed == Decoded.size() && !AtEnd) {
        Decoded.clear();
        DecodedUsed = 0;
        std::string raw;
        if (!FirstTaken) {
            raw = std::move(FirstBlock);
            FirstTaken = true;
        } else {
            ReadOnce(raw, count);
        }
        // The byte order mark is told only from whole three bytes.
        while (!MarkChecked && raw.size() < 3 && !AtEnd) ReadOnce(raw, 3);
        if (!MarkChecked) {
            MarkChecked = true;
            if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                Decoder.Decode(std::string_view(raw).substr(0, 3), false, Decoded);
                raw.erase(0, 3);
                KeptOffset = 3;  // the mark is no byte of the first line's own text
            }
        }
        Take(raw, AtEnd);
    }
    const size_t n = std::min(count, Decoded.size() - DecodedUsed);
    std::memcpy(buffer, Decoded.data() + DecodedUsed, n);
    DecodedUsed += n;
    HandedOut += n;
    Trim();
    return n;
}

void TUtf8Source::ReadOnce(std::string& raw, size_t count) {
    const size_t before = raw.size();
    raw.resize(before + count);
    const size_t got = ReadRaw(raw.data() + before, count);
    raw.resize(before + got);
    if (got == 0) AtEnd = true;
}

// Decodes raw line piece by line piece, so that each line's decoded start is known.
void TUtf8Source::Take(std::string_view raw, bool atEnd) {
    if (!KeepOwnBytes) {
        // No line's start is needed: the bytes are decoded in one go.
        const size_t decodedBefore = Decoded.size();
        Decoder.Decode(raw, atEnd, Decoded);
        DecodedTotal += Decoded.size() - decodedBefore;
        return;
    }
    const size_t keptBase = Kept.size();
    Kept.append(raw);
    const char* const data = raw.data();
    const size_t size = raw.size();
    size_t pieceStart = 0;
    size_t i = 0;
    if (AfterCr && size > 0) {
        AfterCr = false;
        if (data[0] == '\n') {  // CR LF across reads: the line after it starts one byte later
            Lines.back().RawStart += 1;
            i = 1;
        }
    }
    // Line ends are found with memchr; a CR is rare, so where the next one is is kept.
    const char* nextCr = static_cast<const char*>(std::memchr(data + i, '\r', size - i));
    while (i < size) {
        const char* lf = static_cast<const char*>(std::memchr(data + i, '\n', size - i));
        if (nextCr != nullptr && nextCr < data + i)
            nextCr = static_cast<const char*>(std::memchr(data + i, '\r', size - i));
        const char* end = lf == nullptr ? nextCr : nextCr == nullptr ? lf : std::min(lf, nextCr);
        if (end == nullptr) break;
        size_t at = static_cast<size_t>(end - data) + 1;  // after the line end
        if (*end == '\r') {
            if (at < size && data[at] == '\n') {
                ++at;  // CR LF
            } else if (at == size) {
                AfterCr = true;  // an LF may begin the next read
            }
        }
        const size_t decodedBefore = Decoded.size();
        Decoder.Decode(raw.substr(pieceStart, at - pieceStart), false, Decoded);
        DecodedTotal += Decoded.size() - decodedBefore;
        pieceStart = i = at;
        Lines.push_back({keptBase + at, DecodedTotal});
    }
    const size_t decodedBefore = Decoded.size();
    Decoder.Decode(raw.substr(pieceStart), atEnd, Decoded);
    DecodedTotal += Decoded.size() - decodedBefore;
}

void TUtf8Source::Trim() {
    const uint64_t retain = RetainFactor * LargestRead;
    const uint64_t floor = HandedOut > retain ? HandedOut - retain : 0;
    size_t drop = 0;
    // Lines.size() - drop - 1 complete lines stay behind the line being read.
    while (drop + 1 + KeepLines < Lines.size() && Lines[drop + 1].DecodedStart <= floor) ++drop;
    if (drop == 0) return;
    const size_t cut = Lines[drop].RawStart;
    Lines.erase(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(drop));
    FirstLineNo += drop;
    // Move the bytes only once a good share of Kept is dead, not at every read.
    if (cut > Kept.size() / 2) {
        Kept.erase(0, cut);
        KeptOffset += cut;
        for (TLine& line : Lines) line.RawStart -= cut;
    }
}

void TUtf8Source::ForgetOwnBytes() {
    KeepOwnBytes = false;
    Kept.clear();
    Kept.shrink_to_fit();
    Lines.clear();
}

std::optional<std::string_view> TUtf8Source::OriginalLine(uint64_t lineNo) const {
    if (lineNo < FirstLineNo || lineNo - FirstLineNo >= Lines.size()) return std::nullopt;
    const size_t index = static_cast<size_t>(lineNo - FirstLineNo);
    const size_t start = Lines[index].RawStart;
    size_t end = index + 1 < Lines.size() ? Lines[index + 1].RawStart : Kept.size();
    end = std::max(start, end);
    std::string_view text = std::string_view(Kept).substr(start, end - start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::optional<uint64_t> TUtf8Source::OwnOffset(uint64_t lineNo, size_t at) const {
    if (lineNo < FirstLineNo || lineNo - FirstLineNo >= Lines.size()) return std::nullopt;
    return KeptOffset + Lines[static_cast<size_t>(lineNo - FirstLineNo)].RawStart + at;
}
